/*
 * Sends the community's requests and reads their answers. A method builds its path, query or body,
 * wraps it in a lambda that makes the request, and hands that to api_.call together with a parser,
 * which throws when the answer has the wrong shape. Two methods differ: search can fail before
 * sending, and canManage takes its answer from the outcome of profile(). No method here sets any
 * state, so the calls need no order among themselves.
 */
#include "features/community/data/community_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/network/parse_error.h"
#include "core/shop/strict_json.h"
#include "shared/format/number_text.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace community {

namespace {

const QString chat = u"api/mobile/community/chat"_s;

QString shopProfilePath(qint64 shopId) {
    return u"api/mobile/shops/"_s + QString::number(shopId) + u"/community-profile"_s;
}

// The reference points into body, so it is valid only as long as the body is; the parsers build
// their results from it before they return.
const Json& dataObject(const Json& body) {
    strictjson::requireObject(body, "the answer");
    const Json* data = strictjson::object(body, "data");
    if (!data) throw ParseError("\"data\" is required");
    return *data;
}

// Copies the object, so the map outlives the answer it came from.
CommunityMap mapOf(const Json& value) {
    return std::make_shared<const Json>(strictjson::requireObject(value, "an object"));
}

Unit ignored(const Json&) { return {}; }

}  // namespace

ApiResult<Query> communityQuery(const CommunitySearch& s) {
    // Both coordinates or neither: a latitude alone counts as no location and is left out of the
    // query.
    const bool located = s.latitude && s.longitude;
    // Distance cannot be sorted by or limited without a point to measure from, so the search ends
    // here with no request sent.
    if ((s.sort == u"distance" || s.radiusKm) && !located)
        return ApiFailure{ApiFailureKind::validation, u"Location required"_s, {}, {}};
    // Sort and page are sent with every search; one by distance on page 2 in category 3 starts
    // sort=distance, page=2, category_id=3.
    Query q{{u"sort"_s, s.sort}, {u"page"_s, QString::number(s.page)}};
    if (s.categoryId) q.append({u"category_id"_s, QString::number(*s.categoryId)});
    if (s.radiusKm) q.append({u"radius_km"_s, format::doubleText(*s.radiusKm)});
    if (located) {
        q.append({u"latitude"_s, format::doubleText(*s.latitude)});
        q.append({u"longitude"_s, format::doubleText(*s.longitude)});
    }
    return q;
}

// The search is taken by value because a coroutine can outlast the caller's argument once it is
// suspended.
QCoro::Task<ApiResult<CommunityPageData>> CommunityRepository::search(CommunitySearch query) {
    ApiResult<Query> params = communityQuery(query);
    if (params.isFailure()) co_return params.failure();
    auto request = [q = params.takeData()](RequestClient& c) { return c.get(u"api/mobile/community"_s, q); };
    co_return co_await api_.call(request, &CommunityPageData::fromJson);
}

QCoro::Task<ApiResult<QList<CommunityMap>>> CommunityRepository::categories() {
    auto request = [](RequestClient& c) { return c.get(u"api/mobile/community/categories"_s); };
    auto parse = [](const Json& body) {
        strictjson::requireObject(body, "the answer");
        const Json* list = strictjson::find(body, "data");
        // A missing list is an error here, while blocked() takes it as an empty one.
        if (!list || !list->is_array()) throw ParseError("\"data\" must be a list");
        QList<CommunityMap> out;
        for (const Json& item : *list) out.push_back(mapOf(item));
        return out;
    };
    co_return co_await api_.call(request, parse);
}

// Asks for the shop itself, not its community profile. An answer with no usable location is still
// a success.
QCoro::Task<ApiResult<CommunityShopContext>> CommunityRepository::shopContext(qint64 shopId) {
    const QString path = u"api/mobile/shops/"_s + QString::number(shopId);
    auto request = [path](RequestClient& c) { return c.get(path); };
    co_return co_await api_.call(request, &CommunityShopContext::fromJson);
}

// Uses the profile request as a test of rights: success means yes and status 403 means no. Any
// other failure is passed on, since a broken connection says nothing about rights.
QCoro::Task<ApiResult<bool>> CommunityRepository::canManage(qint64 shopId) {
    QCoro::Task<ApiResult<CommunityMap>> pending = profile(shopId);
    const ApiResult<CommunityMap> r = co_await std::move(pending);
    if (r.isSuccess()) co_return true;
    if (r.failure().statusCode == 403) co_return false;
    co_return r.failure();
}

QCoro::Task<ApiResult<CommunityMap>> CommunityRepository::profile(qint64 shopId) {
    auto request = [path = shopProfilePath(shopId)](RequestClient& c) { return c.get(path); };
    auto parse = [](const Json& body) { return mapOf(dataObject(body)); };
    co_return co_await api_.call(request, parse);
}

QCoro::Task<ApiResult<Unit>> CommunityRepository::save(qint64 shopId, CommunityMap body) {
    // A null map goes out as an empty object, not as JSON null.
    const Json sent = body ? *body : Json::object();
    auto request = [path = shopProfilePath(shopId), sent](RequestClient& c) { return c.put(path, sent); };
    co_return co_await api_.call(request, &ignored);
}

QCoro::Task<ApiResult<Unit>> CommunityRepository::remove(qint64 shopId) {
    auto request = [path = shopProfilePath(shopId)](RequestClient& c) { return c.del(path); };
    co_return co_await api_.call(request, &ignored);
}

QCoro::Task<ApiResult<CommunityMember>> CommunityRepository::member(qint64 userId) {
    const QString path = u"api/mobile/community/members/"_s + QString::number(userId);
    auto request = [path](RequestClient& c) { return c.get(path); };
    auto parse = [](const Json& body) { return CommunityMember::fromJson(dataObject(body)); };
    co_return co_await api_.call(request, parse);
}

QCoro::Task<ApiResult<QList<CommunityBlockedUser>>> CommunityRepository::blocked() {
    auto request = [](RequestClient& c) { return c.get(chat + u"/blocks"_s); };
    auto parse = [](const Json& body) {
        strictjson::requireObject(body, "the answer");
        QList<CommunityBlockedUser> out;
        const Json* list = strictjson::find(body, "data");
        if (!list) return out;
        if (!list->is_array()) throw ParseError("\"data\" must be a list");
        for (const Json& item : *list) out.push_back(CommunityBlockedUser::fromJson(item));
        return out;
    };
    co_return co_await api_.call(request, parse);
}

QCoro::Task<ApiResult<Unit>> CommunityRepository::block(qint64 userId) {
    auto request = [path = chat + u"/blocks/"_s + QString::number(userId)](RequestClient& c) { return c.post(path); };
    co_return co_await api_.call(request, &ignored);
}

// The same path as block(); only the method, DELETE, tells them apart.
QCoro::Task<ApiResult<Unit>> CommunityRepository::unblock(qint64 userId) {
    auto request = [path = chat + u"/blocks/"_s + QString::number(userId)](RequestClient& c) { return c.del(path); };
    co_return co_await api_.call(request, &ignored);
}

QCoro::Task<ApiResult<CommunityChatUnread>> CommunityRepository::unread() {
    auto request = [](RequestClient& c) { return c.get(chat + u"/unread"_s); };
    auto parse = [](const Json& body) { return CommunityChatUnread::fromJson(dataObject(body)); };
    co_return co_await api_.call(request, parse);
}

QCoro::Task<ApiResult<Unit>> CommunityRepository::markRead(qint64 messageId) {
    const Json body{{"message_id", messageId}};
    auto request = [body](RequestClient& c) { return c.post(chat + u"/read"_s, body); };
    co_return co_await api_.call(request, &ignored);
}

QCoro::Task<ApiResult<CommunityMessage>> CommunityRepository::send(QString content, std::optional<qint64> replyToId,
                                                                   qint64 shopId) {
    Json body = Json::object();
    body["content"] = content.toStdString();
    // A shop id of 0 or less means no shop. The key is then left out, not sent as null, and so is
    // reply_to_id when nothing is quoted.
    if (shopId > 0) body["shop_id"] = shopId;
    if (replyToId) body["reply_to_id"] = *replyToId;
    auto request = [body](RequestClient& c) { return c.post(chat + u"/messages"_s, body); };
    auto parse = [](const Json& body) { return CommunityMessage::fromJson(dataObject(body)); };
    co_return co_await api_.call(request, parse);
}

// The result tells whether the message is now hidden, not whether the report was taken; a refused
// report is a failure of the call. An answer without data, or with hidden other than true, gives
// false.
QCoro::Task<ApiResult<bool>> CommunityRepository::report(qint64 messageId, QString reason) {
    const QString path = chat + u"/messages/"_s + QString::number(messageId) + u"/report"_s;
    const Json body{{"reason", reason.toStdString()}};
    auto request = [path, body](RequestClient& c) { return c.post(path, body); };
    auto parse = [](const Json& body) {
        strictjson::requireObject(body, "the answer");
        const Json* data = strictjson::find(body, "data");
        if (!data || !data->is_object()) return false;
        const Json* hidden = strictjson::find(*data, "hidden");
        return hidden && hidden->is_boolean() && hidden->get<bool>();
    };
    co_return co_await api_.call(request, parse);
}

QCoro::Task<ApiResult<CommunityChatPage>> CommunityRepository::messages(std::optional<qint64> afterId) {
    Query q;
    // Without afterId the query stays empty and after_id is not sent at all.
    if (afterId) q.append({u"after_id"_s, QString::number(*afterId)});
    auto request = [q](RequestClient& c) { return c.get(chat + u"/messages"_s, q); };
    auto parse = [](const Json& body) { return CommunityChatPage::fromJson(dataObject(body)); };
    co_return co_await api_.call(request, parse);
}

// The client comes from the container, so a test's container decides which service the repository
// talks to.
const ServiceProvider<CommunityRepository> communityRepositoryProvider([](Ref ref) {
    return std::make_unique<CommunityRepository>(ref.read(apiClientProvider));
});

}  // namespace community
