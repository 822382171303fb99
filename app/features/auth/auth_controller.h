#pragma once
// The sign-in flows' end: every one of them (password, one-time code, registration, password
// reset) finishes in AuthController::completeLogin, which hands the answer to the session
// (core/session) as one stored session.
#include "core/network/write_outcome.h"
#include "core/state/provider.h"
#include "features/auth/data/auth_models.h"
#include "features/auth/data/auth_repository.h"
#include "features/auth/data/user_info_repository.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ProviderContainer;

// What one auth call ended with; failed carries the service's failure.
enum class AuthWriteResult { done, failed };
template <class Value = Unit>
using AuthWriteOutcome = WriteOutcome<AuthWriteResult, Value>;

class AuthController {
public:
    // Awaited with the response's user after the token is stored and before the session
    // changes, so its requests carry the new token and nothing has reacted yet.
    using BeforeActivate = std::function<QCoro::Task<void>(std::optional<AuthUser>)>;

    explicit AuthController(ProviderContainer& container) : container_(container) {}

    // Nothing when signed in; otherwise the text to show.
    QCoro::Task<std::optional<QString>> signIn(QString phone, QString password);
    QCoro::Task<std::optional<QString>> completeLogin(SignInResponse response, BeforeActivate beforeActivate = {});

    // The steps of the pages before completeLogin: each answer as the service gave it.
    QCoro::Task<AuthWriteOutcome<SignInResponse>> otpLogin(QString phone, QString code);
    QCoro::Task<AuthWriteOutcome<>> sendOtp(QString phone);
    QCoro::Task<ApiResult<ReferralInfo>> checkReferral(QString code);
    QCoro::Task<AuthWriteOutcome<RegisterResult>> registerUser(QString name, QString phone, QString password,
                                                               std::optional<qint64> countryId, QString referral);
    QCoro::Task<AuthWriteOutcome<SignInResponse>> completeRegistration(QString registrationToken);
    QCoro::Task<AuthWriteOutcome<>> forgotPassword(QString phone);
    QCoro::Task<AuthWriteOutcome<>> forgotPasswordEmail(QString email);
    QCoro::Task<AuthWriteOutcome<SignInResponse>> changePassword(QString phone, QString code, QString password);
    QCoro::Task<AuthWriteOutcome<>> changePasswordEmail(QString email, QString code, QString password);
    // For the user signing in, before the session is active.
    QCoro::Task<AuthWriteOutcome<>> acceptTermsOf(qint64 userId);
    // For the signed-in user; the user info, which still says otherwise, reloads.
    QCoro::Task<AuthWriteOutcome<>> acceptTerms();
    QCoro::Task<ApiResult<QByteArray>> legalDocumentFile(QString address, CancelToken cancel);

private:
    ProviderContainer& container_;
};

extern const ServiceProvider<AuthController> authControllerProvider;

// Awaited by completeLogin before it stores anything, with the id of the user signing in (0
// when the answer names none). The program binds the account vault's guard here at start-up:
// it removes the saved accounts of somebody else.
using SignInGuard = std::function<QCoro::Task<void>(ProviderContainer& container, qint64 userId)>;
extern const Provider<SignInGuard> signInGuardProvider;

// The phone field's countries, loaded once per run; the default country alone on failure.
extern const FutureProvider<BusinessCountries> countriesProvider;
// The legal documents; absent when they cannot be loaded.
extern const FutureProvider<std::optional<LegalDocument>> publicOfferProvider;
extern const FutureProvider<std::optional<LegalDocument>> privacyPolicyProvider;
