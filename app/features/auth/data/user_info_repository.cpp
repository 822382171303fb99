/*
 * Asks the service who a token belongs to and hands the JSON answer on whole. Both repository
 * calls go through one helper and differ only in their request options. The accessors give an
 * empty object where there is nothing, so readers can look up fields without a null check.
 */
#include "features/auth/data/user_info_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/session/session.h"
#include "core/state/container.h"
#include "features/auth/auth_controller.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// One lasting object, because json() and data() return references that must outlive the call.
const Json& emptyUserInfoObject() {
    static const Json empty = Json::object();
    return empty;
}

// The options are taken by value: the coroutine can still be suspended after forToken(), whose
// local they were, has returned.
QCoro::Task<ApiResult<UserInfo>> fetchUserInfo(ApiClient& api, RequestOptions options) {
    auto request = [options](RequestClient& c) { return c.get(u"api/mobile/users/info"_s, {}, options); };
    co_return co_await api.call(request, &UserInfo::fromJson);
}

}  // namespace

const Json& UserInfo::json() const { return body ? *body : emptyUserInfoObject(); }

const Json& UserInfo::data() const {
    const Json& b = json();
    if (!b.is_object()) return emptyUserInfoObject();
    const auto it = b.find("data");
    return it != b.end() && it->is_object() ? *it : emptyUserInfoObject();
}

UserInfo UserInfo::fromJson(const Json& body) { return UserInfo{std::make_shared<const Json>(body)}; }

// Compares contents, not pointers, so a missing body equals an empty object.
bool UserInfo::operator==(const UserInfo& other) const { return json() == other.json(); }

QCoro::Task<ApiResult<UserInfo>> UserInfoRepository::current() { return fetchUserInfo(api_, {}); }

QCoro::Task<ApiResult<UserInfo>> UserInfoRepository::forToken(QString token) {
    RequestOptions o;
    o.auth = false;
    o.retry = false;
    o.authorization = "Bearer " + token.toUtf8();
    return fetchUserInfo(api_, std::move(o));
}

const ServiceProvider<UserInfoRepository> userInfoRepositoryProvider([](Ref ref) {
    return std::make_unique<UserInfoRepository>(ref.read(apiClientProvider));
});

const FutureProvider<UserInfo> userInfoProvider(AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<UserInfo>> {
    const Session session = ref.watch(sessionProvider);
    // Signed out, no request is made and the empty answer counts as a success.
    if (!session.isLoggedIn) co_return UserInfo{};
    UserInfoRepository& repository = ref.read(userInfoRepositoryProvider);
    co_return co_await repository.current();
});
