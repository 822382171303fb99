/*
 * Carries out the seller-activity calls. Each one pairs a lambda that sends the request with one
 * that parses the answer, hands both to the API client and awaits the result; the parsers look
 * only inside the answer's "data" object. The group calls and the push setting's write then pass
 * through wrapped, which sorts failures into coming soon or a message, while the push setting's
 * read returns the client's result as it is.
 */
#include "features/seller_activity/data/seller_activity_repository.h"

#include "core/network/api_client.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace seller_activity {

namespace {

// Shop 3 gives api/mobile/shops/3/seller-activity/telegram-group; linkCode appends its own segment
// to this.
QString groupPath(qint64 shopId) {
    return u"api/mobile/shops/"_s + QString::number(shopId) + u"/seller-activity/telegram-group"_s;
}

// The answer's "data" object; anything else reads as an empty one, so every field falls back.
Json dataOf(const Json& body) {
    if (body.is_object()) {
        const auto it = body.find("data");
        if (it != body.end() && it->is_object()) return *it;
    }
    return Json::object();
}

// One key serves both the body sent and the answers read, so the two directions cannot drift
// apart.
const char* pushKey = "seller_activity_push_enabled";

template <class T>
SellerActivityResult<T> wrapped(ApiResult<T> result) {
    if (result.isSuccess()) return SellerActivityResult<T>::of(result.takeData());
    const ApiFailure& failure = result.failure();
    // The code is tested before the message, so a 404 that says "Not found" is still coming soon
    // and its text is dropped.
    if (failure.statusCode == 404 || failure.statusCode == 405) return SellerActivityResult<T>::soon();
    return SellerActivityResult<T>::failed(failure.message.isEmpty() ? u"error"_s : failure.message);
}

}  // namespace

QCoro::Task<SellerActivityResult<SellerActivityGroupStatus>> SellerActivityRepository::groupStatus(qint64 shopId) {
    const QString path = groupPath(shopId);
    auto call = [path](RequestClient& c) { return c.get(path); };
    // The lambdas hold copies of the path and the bot name, so neither reaches back into the
    // repository while the request is under way.
    auto parse = [bot = defaultBot_](const Json& body) {
        return SellerActivityGroupStatus::fromJson(dataOf(body), bot);
    };
    ApiResult<SellerActivityGroupStatus> result = co_await api_.call(call, parse);
    co_return wrapped(std::move(result));
}

QCoro::Task<SellerActivityResult<SellerActivityLinkCode>> SellerActivityRepository::linkCode(qint64 shopId) {
    const QString path = groupPath(shopId) + u"/link-code"_s;
    auto call = [path](RequestClient& c) { return c.post(path); };
    auto parse = [](const Json& body) { return SellerActivityLinkCode::fromJson(dataOf(body)); };
    ApiResult<SellerActivityLinkCode> result = co_await api_.call(call, parse);
    co_return wrapped(std::move(result));
}

QCoro::Task<SellerActivityResult<SellerActivityGroupStatus>> SellerActivityRepository::unlink(qint64 shopId) {
    const QString path = groupPath(shopId);
    // Same path as groupStatus with another method. The answer is read as a status too, so one
    // without "data" gives "none" and not linked.
    auto call = [path](RequestClient& c) { return c.del(path); };
    auto parse = [bot = defaultBot_](const Json& body) {
        return SellerActivityGroupStatus::fromJson(dataOf(body), bot);
    };
    ApiResult<SellerActivityGroupStatus> result = co_await api_.call(call, parse);
    co_return wrapped(std::move(result));
}

QCoro::Task<ApiResult<std::optional<bool>>> SellerActivityRepository::getPushEnabled() {
    auto call = [](RequestClient& c) { return c.get(u"api/mobile/user-settings"_s); };
    // The return type is spelled out because nullopt and a bool would not deduce to one type.
    auto parse = [](const Json& body) -> std::optional<bool> {
        const Json data = dataOf(body);
        const auto it = data.find(pushKey);
        // Missing or mistyped stays distinct from false, so a caller can tell an unknown setting
        // from one that is switched off.
        if (it == data.end() || !it->is_boolean()) return std::nullopt;
        return it->get<bool>();
    };
    co_return co_await api_.call(call, parse);
}

QCoro::Task<SellerActivityResult<bool>> SellerActivityRepository::setPushEnabled(bool enabled) {
    Json body = Json::object();
    body[pushKey] = enabled;
    auto call = [body](RequestClient& c) { return c.patch(u"api/mobile/user-settings/seller-activity-push"_s, body); };
    auto parse = [](const Json& answer) {
        const Json data = dataOf(answer);
        const auto it = data.find(pushKey);
        // Unlike the read above, a missing or non-boolean value becomes false here, and the call
        // still counts as a success.
        return it != data.end() && it->is_boolean() && it->get<bool>();
    };
    ApiResult<bool> result = co_await api_.call(call, parse);
    co_return wrapped(std::move(result));
}

}  // namespace seller_activity
