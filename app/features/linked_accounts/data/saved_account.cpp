/*
 * Turns a saved account into JSON and back, and makes the two texts shown for it, the masked phone
 * and the initials. Reading goes through small helpers that fetch a field as text and fall back to
 * a default, so one bad field does not lose the account; a bad user id does. Writing keeps a fixed
 * key order, and its output reads back as an equal account.
 */
#include "features/linked_accounts/data/saved_account.h"

#include "shared/models/json_read.h"

#include <QtCore/QRegularExpression>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// The pointer leads into o and is valid only while o lives unchanged; null means the key is
// missing.
const Json* member(const Json& o, const char* key) {
    auto it = o.find(key);
    return it == o.end() ? nullptr : &*it;
}

// The value's text form; nothing when the key is missing (or holds no text form).
std::optional<QString> textOf(const Json& o, const char* key) {
    const Json* v = member(o, key);
    if (!v) return std::nullopt;
    return jsonread::toText(*v);
}

// Reads by way of text, so 7 and "7" both give 7. Missing, unreadable and overflowing values give
// 0, which the callers treat as "none".
qint64 integerOf(const Json& o, const char* key) {
    const std::optional<QString> text = textOf(o, key);
    if (!text) return 0;
    bool ok = false;
    const qint64 n = text->toLongLong(&ok, 10);
    return ok ? n : 0;
}

std::string s(const QString& text) { return text.toStdString(); }

}  // namespace

std::optional<SavedAccount> SavedAccount::fromJson(const Json& entry, const QDateTime& now) {
    if (!entry.is_object()) return std::nullopt;
    SavedAccount a;
    a.userId = integerOf(entry, "user_id");
    // Covers a missing or unreadable id as well, because integerOf() gives 0 for those.
    if (a.userId <= 0) return std::nullopt;
    a.name = textOf(entry, "name").value_or(QString());
    a.phoneMasked = textOf(entry, "phone_masked").value_or(QString());
    a.avatarUrl = textOf(entry, "avatar_url");
    a.userType = textOf(entry, "user_type");
    a.lastShopId = integerOf(entry, "last_shop_id");
    a.baseUrl = textOf(entry, "base_url").value_or(QString());
    const std::optional<QString> added = textOf(entry, "added_at");
    // A missing text leaves an invalid date, so it takes the same fallback to now as an unreadable
    // one.
    const QDateTime parsed = added ? QDateTime::fromString(*added, Qt::ISODateWithMs) : QDateTime();
    a.addedAt = parsed.isValid() ? parsed : now;
    const Json* primary = member(entry, "is_primary");
    // The type is checked before get<bool>(), which throws for a value that is not a boolean.
    a.isPrimary = primary && primary->is_boolean() && primary->get<bool>();
    return a;
}

Json SavedAccount::toJson() const {
    Json o = Json::object();
    o["user_id"] = userId;
    o["name"] = s(name);
    o["phone_masked"] = s(phoneMasked);
    // An absent value is written as null and read back as none, so it stays distinct from an empty
    // text.
    o["avatar_url"] = avatarUrl ? Json(s(*avatarUrl)) : Json(nullptr);
    o["user_type"] = userType ? Json(s(*userType)) : Json(nullptr);
    o["last_shop_id"] = lastShopId;
    o["base_url"] = s(baseUrl);
    // Local time is written without an offset, and fromJson() reads such a text as local time
    // again.
    o["added_at"] = s(addedAt.toLocalTime().toString(Qt::ISODateWithMs));
    o["is_primary"] = isPrimary;
    return o;
}

SavedAccount SavedAccount::copyWith(bool primary) const {
    SavedAccount copy = *this;
    copy.isPrimary = primary;
    return copy;
}

QString SavedAccount::maskPhone(const QString& phone) {
    QString digits;
    for (const QChar c : phone)
        if (c >= u'0' && c <= u'9') digits.append(c);
    if (digits.isEmpty()) return {};
    // For 998901234567 the parts are 90 at index 3, 45 at index 8 and 67 at index 10; the three
    // digits 123 between them are hidden.
    if (digits.size() == 12 && digits.startsWith(u"998"))
        return u"+998 "_s + digits.mid(3, 2) + u" *** "_s + digits.mid(8, 2) + u" "_s + digits.mid(10, 2);
    if (digits.size() < 5) return u"+"_s + digits;
    // Up to seven digits the head is a single digit, as four would overlap the last four: 1234567
    // gives "+1 *** 4567", 12345678 gives "+1234 *** 5678".
    const QString head = digits.size() <= 7 ? digits.left(1) : digits.left(4);
    return u"+"_s + head + u" *** "_s + digits.right(4);
}

QString SavedAccount::initials(const QString& name) {
    static const QRegularExpression spaces(u"\\s+"_s);
    // A name of spaces alone leaves no parts, so parts[0] below is reached only when there is a
    // word.
    const QStringList parts = name.trimmed().split(spaces, Qt::SkipEmptyParts);
    if (parts.isEmpty()) return u"?"_s;
    // A whole code point: an emoji or a letter outside the BMP is two UTF-16 units.
    const auto first = [](const QString& part) {
        const int len = part.size() > 1 && part[0].isHighSurrogate() && part[1].isLowSurrogate() ? 2 : 1;
        return part.left(len);
    };
    QString out = first(parts[0]);
    if (parts.size() >= 2) out += first(parts[1]);
    return out.toUpper();
}
