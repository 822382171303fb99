#pragma once
// "users/info": who a token belongs to. The signed-in user's answer is loaded once per
// session by userInfoProvider and read by whoever needs a field of it (the onboarding gate,
// the terms gate); each reader parses its own fields from the body as the service sent it.
#include "core/network/api_result.h"
#include "core/state/provider.h"
#include "shared/models/json.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>

class ApiClient;

struct UserInfo {
    // The whole answer; an empty object for nobody signed in.
    std::shared_ptr<const Json> body;

    const Json& json() const;
    // The body's "data" object; an empty object when the body or its "data" is none.
    const Json& data() const;

    static UserInfo fromJson(const Json& body);
    bool operator==(const UserInfo& other) const;
};

class UserInfoRepository {
public:
    explicit UserInfoRepository(ApiClient& api) : api_(api) {}

    // The signed-in user's, with the token in force (the GET retry applies).
    QCoro::Task<ApiResult<UserInfo>> current();
    // Another account's, with its own token: the active token does not go along, a 401 does
    // not end the active session, and nothing is retried.
    QCoro::Task<ApiResult<UserInfo>> forToken(QString token);

private:
    ApiClient& api_;
};

extern const ServiceProvider<UserInfoRepository> userInfoRepositoryProvider;
// The signed-in user's answer, loaded again when the session changes; empty while signed out.
extern const FutureProvider<UserInfo> userInfoProvider;
