/*
 * Turns loosely typed JSON into the types the program wants. A read goes in two steps: field picks
 * a value by a list of alternative keys, then a converter checks its kind and gives an optional,
 * which the readers with a fallback resolve. An absent field and an unconvertible one therefore
 * end alike, in the fallback. Pointers and references handed out point into the caller's tree,
 * which must outlive them.
 */
#include "shared/models/json_read.h"

#include "shared/format/number_text.h"

#include "shared/models/json_io.h"

#include <charconv>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace jsonread {
namespace {
QString textOf(const Json& v) { return QString::fromStdString(v.get_ref<const std::string&>()); }

// Both bounds are powers of two, so exact as doubles: 2^63 itself is already out of range.
bool fitsInt64(double x) { return std::isfinite(x) && x < 9223372036854775808.0 && x >= -9223372036854775808.0; }

// Cuts toward zero: 2.9 gives 2, -2.9 gives -2. The range is checked first because converting a
// double that does not fit is undefined.
std::optional<qint64> truncated(double x) {
    if (!fitsInt64(x)) return std::nullopt;
    return qint64(x);
}

// Unsigned is asked first, since is_number_integer() is true for it too, and 18446744073709551615
// read as qint64 would wrap to -1.
std::optional<qint64> integerOf(const Json& v) {
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<qint64>::max())) return std::nullopt;
        return qint64(u);
    }
    if (v.is_number_integer()) return v.get<qint64>();
    return std::nullopt;
}
}  // namespace

// The order of keys decides, and null counts as absent: {"a":null,"b":1} asked for a, then b,
// gives 1. The search ends at the first non-null value even if its kind turns out wrong; later
// keys are not tried.
const Json* field(const Json& o, Keys keys) {
    if (!o.is_object()) return nullptr;
    for (std::string_view key : keys) {
        const auto it = o.find(key);  // no std::string made per lookup
        if (it != o.end() && !it->is_null()) return &*it;
    }
    return nullptr;
}

std::optional<qint64> numberToInt(const Json& v) {
    if (v.is_number_float()) return truncated(v.get<double>());
    return integerOf(v);
}

std::optional<qint64> toWholeInt(const Json& v) {
    if (v.is_number_float()) {
        const double x = v.get<double>();
        if (!fitsInt64(x) || std::trunc(x) != x) return std::nullopt;
        return qint64(x);
    }
    return integerOf(v);
}

std::optional<qint64> toInt(const Json& v) {
    if (v.is_number()) return numberToInt(v);
    if (v.is_string()) {
        const QString text = textOf(v);
        // Integer text is tried before the double, which is exact for all whole numbers only up to
        // 2^53: "9007199254740993" would come out one less.
        if (const auto n = integerTextToInt(text)) return n;
        if (const auto d = format::parseNumberLiteral(text)) return truncated(*d);
    }
    return std::nullopt;
}

std::optional<double> toDouble(const Json& v) {
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) return format::parseNumberLiteral(textOf(v));
    return std::nullopt;
}

// Strings are not flags here; toBool adds them.
std::optional<bool> toFlag(const Json& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0;
    return std::nullopt;
}

std::optional<bool> toBool(const Json& v) {
    if (const auto flag = toFlag(v)) return flag;
    if (v.is_string()) {
        const QString t = textOf(v).trimmed();
        if (t == u"1" || t.compare(u"true", Qt::CaseInsensitive) == 0) return true;
        if (t == u"0" || t.compare(u"false", Qt::CaseInsensitive) == 0) return false;
    }
    return std::nullopt;
}

QString numberText(const Json& v) {
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        // The longest value has 20 digits. to_chars writes no terminator, so the length comes from
        // r.ptr.
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, u);
        return QString::fromLatin1(buf, r.ptr - buf);
    }
    if (v.is_number_integer()) return format::integerText(v.get<qint64>());
    if (v.is_number_float()) return format::doubleText(v.get<double>());
    return QString();
}

std::optional<QString> toText(const Json& v) {
    if (v.is_string()) return textOf(v);
    if (v.is_number()) return numberText(v);
    if (v.is_boolean()) return v.get<bool>() ? u"true"_s : u"false"_s;
    return std::nullopt;
}

std::optional<qint64> readOptInt(const Json& o, Keys keys) {
    const Json* v = field(o, keys);
    return v ? toInt(*v) : std::nullopt;
}

qint64 readInt(const Json& o, Keys keys, qint64 fallback) { return readOptInt(o, keys).value_or(fallback); }

std::optional<double> readOptDouble(const Json& o, Keys keys) {
    const Json* v = field(o, keys);
    return v ? toDouble(*v) : std::nullopt;
}

double readDouble(const Json& o, Keys keys, double fallback) { return readOptDouble(o, keys).value_or(fallback); }

bool readBool(const Json& o, Keys keys, bool fallback) {
    const Json* v = field(o, keys);
    return v ? toBool(*v).value_or(fallback) : fallback;
}

bool readFlag(const Json& o, Keys keys, bool fallback) {
    const Json* v = field(o, keys);
    return v ? toFlag(*v).value_or(fallback) : fallback;
}

std::optional<QString> readOptText(const Json& o, Keys keys) {
    const Json* v = field(o, keys);
    return v ? toText(*v) : std::nullopt;
}

QString readText(const Json& o, Keys keys, const QString& fallback) { return readOptText(o, keys).value_or(fallback); }

// The result is part of o or one shared empty array, so it can be iterated without a check, but a
// temporary o would leave it dangling.
const Json& readList(const Json& o, Keys keys) {
    static const Json empty = Json::array();
    const Json* v = field(o, keys);
    return v && v->is_array() ? *v : empty;
}

const Json& readObject(const Json& o, Keys keys) {
    static const Json empty = Json::object();
    const Json* v = field(o, keys);
    return v && v->is_object() ? *v : empty;
}

// ---- Integers whose text must be an integer literal ----

std::optional<qint64> integerTextToInt(QStringView text) {
    const QByteArray latin = text.trimmed().toLatin1();
    // "+" may lead, but not before a "-": "+-5" is no integer.
    const char* begin = latin.constData() + (latin.startsWith('+') && !latin.startsWith("+-") ? 1 : 0);
    const char* end = latin.constData() + latin.size();
    qint64 n = 0;
    const auto r = std::from_chars(begin, end, n);
    // The whole text must be used up: "12a" and "1.5" stop early and give nothing, as do empty
    // text and overflow.
    if (r.ec == std::errc() && r.ptr == end && begin != end) return n;
    return std::nullopt;
}

// Only text is held to integer form: "1.5" gives nothing, while the number 1.5 is still cut to 1.
std::optional<qint64> toIntLiteralText(const Json& v) {
    if (v.is_number()) return numberToInt(v);
    if (v.is_string()) return integerTextToInt(textOf(v));
    return std::nullopt;
}

// ---- Lists and objects of another kind than expected ----

QList<const Json*> objectElements(const Json& v) {
    // Elements of other kinds are dropped, so positions here may differ from those in v.
    QList<const Json*> out;
    if (!v.is_array()) return out;
    for (const Json& element : v)
        if (element.is_object()) out.push_back(&element);
    return out;
}

Json wholeOrFractionJson(double value) {
    // The bound lies just under 2^53 (about 9.007e15), where doubles still hold each whole number
    // exactly. So 3.0 is written as 3, while 2.5 stays a fraction.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.0e15)
        return Json(static_cast<qint64>(value));
    return Json(value);
}

}  // namespace jsonread
