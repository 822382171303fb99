/*
 * Turns the service's JSON into the community's types and the profile form back into JSON. Each
 * fromJson first checks that it was given an object, then reads the fields; nested readers run
 * inside outer ones, so one bad message or row throws and the whole page is lost. The shop context
 * is the exception: past its outer object, bad content gives no location instead of an error. The
 * readers share no changing state.
 */
#include "features/community/data/community_models.h"

#include "core/network/parse_date.h"
#include "core/network/parse_error.h"
#include "core/shop/strict_json.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

#include <cmath>

namespace community {

namespace {

// Being [[noreturn]], it lets callers use the value right after their check. fail("id", "a
// number") throws with the text "id" must be a number.
[[noreturn]] void fail(const char* key, const char* what) {
    throw ParseError(std::string("\"") + key + "\" must be " + what);
}

// The shared static empty object keeps the returned reference valid. A message with no author thus
// reads on, with authorId 0 and no name.
const Json& objectOrEmpty(const Json& o, const char* key) {
    static const Json empty = Json::object();
    const Json* v = strictjson::object(o, key);
    return v ? *v : empty;
}

qint64 integer(const Json& o, const char* key, qint64 fallback = 0) {
    return strictjson::truncated(o, key).value_or(fallback);
}

std::optional<QString> text(const Json& o, const char* key) { return strictjson::text(o, key); }

bool flag(const Json& o, const char* key) {
    const Json* v = strictjson::find(o, key);
    return v && v->is_boolean() && v->get<bool>();
}

// Absent and null read as "", which parses to nothing.
std::optional<QDateTime> dateTime(const Json& o, const char* key) {
    const Json* v = strictjson::find(o, key);
    if (!v) return std::nullopt;
    const QString textForm =
        v->is_string() ? QString::fromStdString(v->get<std::string>()) : QString::fromStdString(v->dump());
    std::optional<QDateTime> at = parseDate(QStringView(textForm));
    // Times are held in local time: 10:00Z becomes 15:00 on a device at UTC+5.
    if (at) at = at->toLocalTime();
    return at;
}

// Takes a value of any type: 12 gives "12" and an object its JSON text, so the content alone does
// not fail a message.
QString textForm(const Json& o, const char* key) {
    const Json* v = strictjson::find(o, key);
    if (!v) return {};
    if (v->is_string()) return QString::fromStdString(v->get<std::string>());
    return QString::fromStdString(v->dump());
}

const Json& requiredList(const Json& o, const char* key) {
    const Json* v = strictjson::find(o, key);
    if (!v || !v->is_array()) fail(key, "a list");
    return *v;
}

// Absent gives a null pointer, which callers treat as no rows; a value of another type still
// throws.
const Json* optionalList(const Json& o, const char* key) {
    const Json* v = strictjson::find(o, key);
    if (v && !v->is_array()) fail(key, "a list");
    return v;
}

}  // namespace

CommunityReplyRef CommunityReplyRef::fromJson(const Json& map) {
    strictjson::requireObject(map, "a quote");
    return {integer(map, "id"), text(map, "author_name"), text(map, "excerpt"), flag(map, "hidden")};
}

CommunityMessage CommunityMessage::fromJson(const Json& map) {
    strictjson::requireObject(map, "a message");
    const Json* id = strictjson::find(map, "id");
    // The id is demanded here because integer() would turn a missing one into 0 unnoticed.
    if (!id || !id->is_number()) fail("id", "a number");
    CommunityMessage m;
    m.id = integer(map, "id");
    m.content = textForm(map, "content");
    m.createdAt = dateTime(map, "created_at");
    const Json& author = objectOrEmpty(map, "author");
    m.authorId = integer(author, "id");
    m.authorName = text(author, "name");
    m.avatarUrl = text(author, "avatar_url");
    if (const Json* shop = strictjson::object(map, "shop")) m.shopName = text(*shop, "name");
    // A reply_to that is not an object is passed over as no quote, but an object must be a valid
    // one.
    if (const Json* reply = strictjson::find(map, "reply_to"); reply && reply->is_object())
        m.replyTo = CommunityReplyRef::fromJson(*reply);
    return m;
}

CommunityBusiness CommunityBusiness::fromJson(const Json& map) {
    strictjson::requireObject(map, "a business");
    // All five fields have the same type, so a change of their order in the struct would compile
    // and silently mix them up.
    return {text(map, "name"), text(map, "category"), text(map, "address"), text(map, "phone"),
            text(map, "description")};
}

CommunityMember CommunityMember::fromJson(const Json& map) {
    strictjson::requireObject(map, "a member");
    CommunityMember m;
    m.id = integer(map, "id");
    m.name = text(map, "name");
    m.avatarUrl = text(map, "avatar_url");
    m.businessesCount = integer(map, "businesses_count");
    if (const Json* list = optionalList(map, "businesses"))
        for (const Json& b : *list) m.businesses.push_back(CommunityBusiness::fromJson(b));
    m.isBlocked = flag(map, "is_blocked");
    return m;
}

CommunityBlockedUser CommunityBlockedUser::fromJson(const Json& map) {
    strictjson::requireObject(map, "a blocked user");
    return {integer(map, "user_id"), text(map, "name"), text(map, "avatar_url"), dateTime(map, "blocked_at")};
}

CommunityChatUnread CommunityChatUnread::fromJson(const Json& map) {
    strictjson::requireObject(map, "the unread count");
    return {integer(map, "count"), text(map, "channel"), text(map, "event")};
}

CommunityChatPage CommunityChatPage::fromJson(const Json& map) {
    strictjson::requireObject(map, "the chat page");
    // These texts are read only for their type check; the page does not keep them.
    for (const char* key : {"room_key", "channel", "event"}) (void)text(map, key);
    CommunityChatPage page;
    if (const Json* list = optionalList(map, "messages"))
        for (const Json& m : *list) page.messages.push_back(CommunityMessage::fromJson(m));
    return page;
}

CommunityPageData CommunityPageData::fromJson(const Json& body) {
    strictjson::requireObject(body, "the answer");
    CommunityPageData page;
    // Each row is copied into its own shared object, so it lives on after the body is gone.
    for (const Json& row : requiredList(body, "data"))
        page.data.push_back(std::make_shared<const Json>(strictjson::requireObject(row, "a directory row")));
    const Json* meta = strictjson::object(body, "meta");
    if (!meta) fail("meta", "an object");
    for (const char* key : {"current_page", "last_page"})
        if (const Json* v = strictjson::find(*meta, key); !v || !v->is_number()) fail(key, "a number");
    page.currentPage = integer(*meta, "current_page");
    page.lastPage = integer(*meta, "last_page");
    return page;
}

namespace {

// Goes through text so that the number 41.3 and the string " 41.3 " read alike. A missing key
// gives an empty text and null gives "null"; neither parses.
std::optional<double> contextCoordinate(const Json& data, const char* key) {
    QString t;
    if (const auto it = data.find(key); it != data.end())
        t = it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
    bool ok = false;
    const double value = t.trimmed().toDouble(&ok);
    // NaN must be stopped here: it compares false with both limits in
    // CommunityShopContext::fromJson and would pass them.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

Json blankAsNull(const QString& value) {
    const QString t = value.trimmed();
    return t.isEmpty() ? Json(nullptr) : Json(t.toStdString());
}

}  // namespace

std::optional<qint64> communityMapId(const CommunityMap& map) {
    if (!map || !map->is_object()) return std::nullopt;
    const auto id = map->find("id");
    if (id == map->end() || !id->is_number()) return std::nullopt;
    // An integer is read directly because a double cannot hold every one above 2^53; 7.9 becomes
    // 7.
    return id->is_number_integer() ? id->get<qint64>() : qint64(id->get<double>());
}

CommunityShopContext CommunityShopContext::fromJson(const Json& body) {
    strictjson::requireObject(body, "the answer");
    CommunityShopContext context;
    const auto data = body.find("data");
    if (data == body.end() || !data->is_object()) return context;
    const std::optional<double> lat = contextCoordinate(*data, "latitude");
    const std::optional<double> lng = contextCoordinate(*data, "longitude");
    if (!lat || !lng || std::abs(*lat) > 90 || std::abs(*lng) > 180) return context;
    context.location = std::pair{*lat, *lng};
    return context;
}

// Every key is written, with null for what is blank, so the body has the same shape for each
// draft.
Json CommunityProfileDraft::toJson() const {
    Json b = Json::object();
    b["name"] = blankAsNull(name);
    b["description"] = blankAsNull(description);
    b["phone"] = blankAsNull(phone);
    b["address"] = blankAsNull(address);
    b["category_id"] = categoryId ? Json(*categoryId) : Json(nullptr);
    b["is_published"] = published;
    return b;
}

}  // namespace community
