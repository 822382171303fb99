#pragma once
// The auth endpoints of the service, one coroutine each. Every call but acceptTerms is made
// before sign-in: it carries no token and its 401 never signs anybody out. Phone numbers go
// out through phone::phoneForTransport.
#include "core/network/api_result.h"
#include "core/network/request_types.h"
#include "core/state/provider.h"
#include "features/auth/data/auth_models.h"

#include <QtCore/QByteArray>

#include <qcoro/qcorotask.h>

#include <optional>

class ApiClient;

class AuthRepository {
public:
    explicit AuthRepository(ApiClient& api) : api_(api) {}

    QCoro::Task<ApiResult<SignInResponse>> login(QString phone, QString password);
    QCoro::Task<ApiResult<SignInResponse>> otpLogin(QString phone, QString otp);
    QCoro::Task<ApiResult<Unit>> generateOtp(QString phone);
    // countryId is sent only when it is given and greater than 0.
    QCoro::Task<ApiResult<RegisterResult>> registerUser(QString name, QString phone, QString password,
                                                        std::optional<qint64> countryId, QString referralCode);
    QCoro::Task<ApiResult<SignInResponse>> completeRegistration(QString registrationToken);
    QCoro::Task<ApiResult<ReferralInfo>> checkReferral(QString code);
    QCoro::Task<ApiResult<bool>> forgotPassword(QString phone);
    QCoro::Task<ApiResult<Unit>> forgotPasswordEmail(QString email);
    QCoro::Task<ApiResult<SignInResponse>> changePassword(QString phone, QString otp, QString newPassword);
    QCoro::Task<ApiResult<Unit>> changePasswordEmail(QString email, QString otp, QString newPassword);
    // Authenticated: made with the token just stored.
    QCoro::Task<ApiResult<Unit>> acceptTerms(qint64 userId);
    // A 404 gives the default country alone.
    QCoro::Task<ApiResult<BusinessCountries>> countries();
    QCoro::Task<ApiResult<LegalDocument>> getOferta();
    QCoro::Task<ApiResult<LegalDocument>> getPolicy();
    // A legal document's PDF from its address, without a token; anything that is no PDF fails.
    QCoro::Task<ApiResult<QByteArray>> legalDocumentFile(QString address, CancelToken cancel);

    // The computer's host name, "Windows PC" when it cannot be had.
    static QString deviceName();

private:
    ApiClient& api_;
};

extern const ServiceProvider<AuthRepository> authRepositoryProvider;
