#pragma once
// Tolerant readers of service JSON, for every repository: a number may come as text, a flag as
// true/1/"1", a field under one of several names (the first present and not null wins), a
// missing list reads as empty. An integer stays an integer and a fraction a fraction, so a
// number's text is the one the service sent: 12 -> "12", 12.0 -> "12.0".
// Parts that want a strict reader check the kinds themselves.
#include "shared/models/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <concepts>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

namespace jsonread {

// One key ("id") or alternatives in order ({"id", "user_id"}). Lives for one call.
class Keys {
public:
    Keys(const char* key) : one_(key) {}                                                 // NOLINT: implicit on purpose
    Keys(std::string_view key) : one_(key) {}                                            // NOLINT
    Keys(std::initializer_list<std::string_view> keys) : many_(keys), single_(false) {}  // NOLINT
    const std::string_view* begin() const { return single_ ? &one_ : many_.begin(); }
    const std::string_view* end() const { return single_ ? &one_ + 1 : many_.end(); }

private:
    std::string_view one_;
    std::initializer_list<std::string_view> many_;
    bool single_ = true;
};

// The value under the first of keys that o holds and that is not null; null when o is not an
// object or holds none of them.
const Json* field(const Json& o, Keys keys);

// One value. Nothing when it does not fit.
// Every integer reader checks the range before it converts: a value outside 64 bits (1e20,
// 2^64 - 1) gives nothing, never a wrapped number. Features read integers only through these.
// Integers; floats and numeric text truncated toward zero ("12", " 12 ", "12.0", 12.7 -> 12).
std::optional<qint64> toInt(const Json& v);
// A JSON number only (text gives nothing): an integer as it is, a float truncated toward zero.
std::optional<qint64> numberToInt(const Json& v);
// An integer, or a float without a fraction (12.0); nothing for 12.5.
std::optional<qint64> toWholeInt(const Json& v);
// The value when it fits T; nothing when it is absent or does not fit.
template <std::integral T>
std::optional<T> fitting(std::optional<qint64> v) {
    if (!v || !std::in_range<T>(*v)) return std::nullopt;
    return T(*v);
}
// Numbers; numeric text (a literal: "12.5", "1e3"; not "12,5").
std::optional<double> toDouble(const Json& v);
// true/false; a number is true when not 0; the texts "1", "true", "0", "false" (any case).
std::optional<bool> toBool(const Json& v);
// A flag read strictly by kind: a boolean, or a number (true when not 0). Text does not count.
std::optional<bool> toFlag(const Json& v);
// Text as it is, a number as the service sent it, a boolean as "true"/"false"; nothing for
// null, maps and lists.
std::optional<QString> toText(const Json& v);
// The text of a number the way it was sent; empty for anything else.
QString numberText(const Json& v);

// Fields of an object, with a fallback when absent, null or unreadable.
qint64 readInt(const Json& o, Keys keys, qint64 fallback = 0);
std::optional<qint64> readOptInt(const Json& o, Keys keys);
double readDouble(const Json& o, Keys keys, double fallback = 0);
std::optional<double> readOptDouble(const Json& o, Keys keys);
bool readBool(const Json& o, Keys keys, bool fallback = false);
bool readFlag(const Json& o, Keys keys, bool fallback = false);
QString readText(const Json& o, Keys keys, const QString& fallback = QString());
std::optional<QString> readOptText(const Json& o, Keys keys);
// The list (or object) under keys, or an empty one when absent or of another kind.
const Json& readList(const Json& o, Keys keys);
const Json& readObject(const Json& o, Keys keys);

// ---- Integers whose text must be an integer literal ----
// For models whose integer fields take a number in any form but a text only when it is an
// integer: "12" and " -3 " read, "12.5" and "1e3" do not (unlike toInt).

// A decimal integer with an optional sign, blanks at either end ignored; nothing for anything
// else or outside 64 bits.
std::optional<qint64> integerTextToInt(QStringView text);
// A number truncated toward zero (range-checked), a text through integerTextToInt; nothing for
// anything else (booleans included).
std::optional<qint64> toIntLiteralText(const Json& v);

// ---- Lists and objects of another kind than expected ----

// The object elements of a list, in order; other elements are skipped, and a value that is not
// a list gives none.
QList<const Json*> objectElements(const Json& v);

// For writing a quantity or amount: a whole number goes as an integer (3, not 3.0), as the
// service and the sheets it stores expect; a fraction as it is.
Json wholeOrFractionJson(double value);

}  // namespace jsonread
