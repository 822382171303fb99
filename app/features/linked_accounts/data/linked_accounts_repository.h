#pragma once
// The service's linked-accounts calls. Apart from the sign-in that adds an account, every call
// speaks for one account, often not the active one: it carries that account's own token, and
// the REST client neither adds the active token nor treats its 401 as the end of the active
// session. Outcomes are values (LinkedResult), never exceptions.
#include "core/network/api_result.h"
#include "core/state/provider.h"
#include "features/auth/auth_controller.h"

#include <QtCore/QString>
#include <QtGui/QImage>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class ApiClient;

enum class LinkedApiStatus { ok, offline, unauthorized, unsupported, failed };

template <class T>
struct LinkedResult {
    LinkedApiStatus status = LinkedApiStatus::failed;
    std::optional<T> data;             // only for ok, and may still be none
    std::optional<QString> message;    // the service's message, for unauthorized and failed
    std::shared_ptr<const Json> body;  // the answer's object body; null: an empty object

    bool isOk() const { return status == LinkedApiStatus::ok; }
    // The same outcome with other data.
    template <class U>
    LinkedResult<U> as(std::optional<U> other = std::nullopt) const {
        return LinkedResult<U>{status, std::move(other), message, body};
    }
};

// An account as "users/info" answers for its token.
struct SignedInUser {
    qint64 id = 0;
    QString name;
    QString phoneNumber;
    std::optional<QString> userType;  // from the top of the body, not from "data"
    std::optional<QString> image;

    // None when "data" is not an object or its id is not above 0.
    static std::optional<SignedInUser> fromBody(const Json& body);
};

// The answer of the sign-in with a link code.
struct LinkedLogin {
    SignInResponse response;
    std::optional<bool> linked;  // none: "data" has no "linked"; else true only for a JSON true
    std::optional<QString> linkError;

    static LinkedLogin fromJson(const Json& body);
};

class LinkedAccountsRepository {
public:
    explicit LinkedAccountsRepository(ApiClient& api) : api_(api) {}

    // Whether the service has linked accounts for this account; data: the answer had "data".
    QCoro::Task<LinkedResult<Unit>> summary(QString token);
    // A one-time code the primary account hands to the account being added.
    QCoro::Task<LinkedResult<QString>> mintLinkCode(QString primaryToken);
    // Signs in with a phone (the nine digits after +998), a password and a link code. A body
    // that is not an object fails with kind unknown.
    QCoro::Task<ApiResult<LinkedLogin>> loginWithLinkCode(QString installId, QString linkCode, QString password,
                                                          QString nineDigits);
    // Reports that the primary left; data: the service's new primary.
    QCoro::Task<LinkedResult<qint64>> promote(QString token, QString installId, qint64 previousPrimaryId);
    QCoro::Task<LinkedResult<Unit>> revoke(QString token, qint64 userId);
    QCoro::Task<LinkedResult<Unit>> logout(QString token);
    QCoro::Task<LinkedResult<SignedInUser>> userInfo(QString token);
    // The picture at an account's avatar address, fetched without a token; a null image when
    // the answer is no picture.
    QCoro::Task<ApiResult<QImage>> avatar(QString url);

    // What a failed call means for linked accounts.
    static LinkedResult<Unit> classify(const ApiFailure& failure);

private:
    ApiClient& api_;
};

extern const ServiceProvider<LinkedAccountsRepository> linkedAccountsRepositoryProvider;
