/*
 * Turns the service's JSON into the seller-activity values, falling back to defaults where a field
 * is missing or has an unexpected type. The readers share one lookup that treats a non-object, an
 * absent key and an explicit null alike, and differ in how strictly they take the type found.
 */
#include "features/seller_activity/data/seller_activity_models.h"

#include "core/network/parse_date.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

namespace seller_activity {

namespace {

// The result points into o, so it must not outlive it.
const Json* valueOf(const Json& o, const char* key) {
    if (!o.is_object()) return nullptr;
    const auto it = o.find(key);
    return it == o.end() || it->is_null() ? nullptr : &*it;
}

// A scalar as the service wrote it; a list or an object in its JSON form.
QString anyText(const Json& v) {
    if (const std::optional<QString> text = jsonread::toText(v)) return *text;
    return QString::fromStdString(v.dump());
}

std::optional<QString> nonEmptyText(const Json& o, const char* key) {
    const Json* v = valueOf(o, key);
    if (!v) return std::nullopt;
    QString text = anyText(*v);
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// Stricter than anyText: a number or a list gives an empty string instead of being converted.
QString plainText(const Json& o, const char* key) {
    const Json* v = valueOf(o, key);
    return v && v->is_string() ? QString::fromStdString(v->get<std::string>()) : QString();
}

}  // namespace

SellerActivityGroupStatus SellerActivityGroupStatus::fromJson(const Json& o, const QString& defaultBot) {
    SellerActivityGroupStatus s;
    if (const Json* v = valueOf(o, "status")) s.status = anyText(*v);
    const Json* linked = valueOf(o, "linked");
    // Just a JSON true counts; 1 and "true" read as false, and the type test keeps get from
    // throwing on them.
    s.linked = linked && linked->is_boolean() && linked->get<bool>();
    s.chatTitle = nonEmptyText(o, "chat_title");
    if (const Json* at = valueOf(o, "linked_at")) s.linkedAt = parseDate(*at);
    s.unlinkReason = nonEmptyText(o, "unlink_reason");
    // An empty name counts as missing too.
    s.botUsername = nonEmptyText(o, "bot_username").value_or(defaultBot);
    return s;
}

SellerActivityLinkCode SellerActivityLinkCode::fromJson(const Json& o) {
    return {plainText(o, "deeplink"), plainText(o, "web_deeplink")};
}

}  // namespace seller_activity
