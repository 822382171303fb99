/*
 * Sends the auth requests and maps their answers to the structs of the models. Each method builds
 * its body up front, wraps the HTTP call in a lambda and hands it to api_.call() with a parser,
 * which yields either the parsed value or a failure. Nothing is stored here: tokens go back to the
 * caller, who has to keep them. Phone numbers pass through phoneForTransport() in every body that
 * carries one. Requests go out with auth switched off, except the acceptance of the terms.
 */
#include "features/auth/data/auth_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/state/container.h"
#include "shared/format/phone.h"

#include <QtCore/QSysInfo>

#include <stdexcept>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// For calls made before there is a session; a fresh copy each time, so legalDocumentFile() can
// change its own.
RequestOptions publicOptions() {
    RequestOptions o;
    o.auth = false;
    return o;
}

std::string s(const QString& text) { return text.toStdString(); }

// Appended to the two sign-in bodies.
void addDeviceInfo(Json& body) {
    body["device_name"] = s(AuthRepository::deviceName());
    body["device_type"] = "desktop";
    body["platform"] = "windows";
}

// For endpoints where reaching the parser is already the success; whatever the body holds is
// dropped.
Unit ignoreBody(const Json&) { return Unit{}; }

// The path is taken by value because the coroutine may resume after the caller's string is gone;
// api is a reference and must outlive the task.
QCoro::Task<ApiResult<LegalDocument>> document(ApiClient& api, QString path) {
    auto request = [path](RequestClient& c) { return c.get(path, {}, publicOptions()); };
    co_return co_await api.call(request, &LegalDocument::fromJson);
}

}  // namespace

// Never empty: a machine without a host name is reported under a fixed name.
QString AuthRepository::deviceName() {
    const QString host = QSysInfo::machineHostName();
    return host.isEmpty() ? u"Windows PC"_s : host;
}

QCoro::Task<ApiResult<SignInResponse>> AuthRepository::login(QString phone, QString password) {
    Json body = {{"phone_number", s(phone::phoneForTransport(phone))}, {"password", s(password)}, {"fcm_token", ""}};
    addDeviceInfo(body);
    // The lambda keeps its own copy of the body, so every request it builds carries the same
    // content.
    auto request = [body](RequestClient& c) { return c.post(u"api/mobile/login"_s, body, {}, publicOptions()); };
    co_return co_await api_.call(request, &SignInResponse::fromJson);
}

// Like login(), with the one-time code in place of the password and the same kind of answer.
QCoro::Task<ApiResult<SignInResponse>> AuthRepository::otpLogin(QString phone, QString otp) {
    Json body = {{"phone_number", s(phone::phoneForTransport(phone))}, {"otp", s(otp)}, {"fcm_token", ""}};
    addDeviceInfo(body);
    auto request = [body](RequestClient& c) { return c.post(u"api/mobile/otp/login"_s, body, {}, publicOptions()); };
    co_return co_await api_.call(request, &SignInResponse::fromJson);
}

QCoro::Task<ApiResult<Unit>> AuthRepository::generateOtp(QString phone) {
    const Json body = {{"phone_number", s(phone::phoneForTransport(phone))}};
    auto request = [body](RequestClient& c) { return c.post(u"api/mobile/otp/generate"_s, body, {}, publicOptions()); };
    co_return co_await api_.call(request, &ignoreBody);
}

QCoro::Task<ApiResult<RegisterResult>> AuthRepository::registerUser(QString name, QString phone, QString password,
                                                                    std::optional<qint64> countryId,
                                                                    QString referralCode) {
    Json body = {{"name", s(name)}};
    // Left out when unknown or not positive; the built-in default country has id 0, so choosing it
    // sends no country id.
    if (countryId && *countryId > 0) body["country_id"] = *countryId;
    body["phone_number"] = s(phone::phoneForTransport(phone));
    body["password"] = s(password);
    // The same text twice: comparing what the user typed in two fields has to happen before this
    // call.
    body["password_confirmation"] = s(password);
    body["referal_code"] = s(referralCode);
    auto request = [body](RequestClient& c) { return c.post(u"api/mobile/register"_s, body, {}, publicOptions()); };
    co_return co_await api_.call(request, &RegisterResult::fromJson);
}

// Trades the token of a RegisterResult for a sign-in answer, so registration ends with the same
// data as login().
QCoro::Task<ApiResult<SignInResponse>> AuthRepository::completeRegistration(QString registrationToken) {
    const Json body = {{"registration_token", s(registrationToken)}};
    auto request = [body](RequestClient& c) {
        return c.post(u"api/mobile/register/complete"_s, body, {}, publicOptions());
    };
    co_return co_await api_.call(request, &SignInResponse::fromJson);
}

QCoro::Task<ApiResult<ReferralInfo>> AuthRepository::checkReferral(QString code) {
    const Json body = {{"code", s(code)}};
    auto request = [body](RequestClient& c) {
        return c.post(u"api/mobile/check-referal"_s, body, {}, publicOptions());
    };
    co_return co_await api_.call(request, &ReferralInfo::fromJson);
}

// Two results to check: the call can succeed and still hold false, when the answer lacks a JSON
// true under "data", "success".
QCoro::Task<ApiResult<bool>> AuthRepository::forgotPassword(QString phone) {
    const Json body = {{"phone_number", s(phone::phoneForTransport(phone))}};
    auto request = [body](RequestClient& c) {
        return c.post(u"api/mobile/users/forgot-password"_s, body, {}, publicOptions());
    };
    co_return co_await api_.call(request, &forgotPasswordSucceeded);
}

// Unlike the phone variant, the body is not examined, so a success here says only that the call
// went through.
QCoro::Task<ApiResult<Unit>> AuthRepository::forgotPasswordEmail(QString email) {
    const Json body = {{"email", s(email)}};
    auto request = [body](RequestClient& c) {
        return c.post(u"api/mobile/users/forgot-password-email"_s, body, {}, publicOptions());
    };
    co_return co_await api_.call(request, &ignoreBody);
}

// Answers like a sign-in, so the caller can get a token along with the new password; the email
// variant returns no data.
QCoro::Task<ApiResult<SignInResponse>> AuthRepository::changePassword(QString phone, QString otp, QString newPassword) {
    const Json body = {{"phone_number", s(phone::phoneForTransport(phone))},
                       {"otp", s(otp)},
                       {"new_password", s(newPassword)},
                       {"fcm_token", ""}};
    auto request = [body](RequestClient& c) {
        return c.post(u"api/mobile/users/change-password"_s, body, {}, publicOptions());
    };
    co_return co_await api_.call(request, &SignInResponse::fromJson);
}

QCoro::Task<ApiResult<Unit>> AuthRepository::changePasswordEmail(QString email, QString otp, QString newPassword) {
    const Json body = {{"email", s(email)}, {"otp", s(otp)}, {"new_password", s(newPassword)}};
    auto request = [body](RequestClient& c) {
        return c.post(u"api/mobile/users/change-password-email"_s, body, {}, publicOptions());
    };
    co_return co_await api_.call(request, &ignoreBody);
}

QCoro::Task<ApiResult<Unit>> AuthRepository::acceptTerms(qint64 userId) {
    const Json body = {{"accepted_policy", true}, {"accepted_terms", true}};
    const QString path = u"api/mobile/users/update-terms/"_s + QString::number(userId);
    // No publicOptions() here: the request keeps the default options, as it concerns the account
    // of a known user.
    auto request = [body, path](RequestClient& c) { return c.put(path, body); };
    co_return co_await api_.call(request, &ignoreBody);
}

QCoro::Task<ApiResult<BusinessCountries>> AuthRepository::countries() {
    auto request = [](RequestClient& c) { return c.get(u"api/mobile/countries"_s, {}, publicOptions()); };
    ApiResult<BusinessCountries> r = co_await api_.call(request, &countriesFromJson);
    // A 404 becomes a success with one country, so the caller still has a choice to show; other
    // failures are passed on unchanged.
    if (r.isFailure() && r.failure().statusCode == 404) co_return BusinessCountries{BusinessCountry::defaultCountry()};
    co_return r;
}

// Not a coroutine itself: it passes on the task of document(), which holds a reference to api_, so
// the client must live until the task ends.
QCoro::Task<ApiResult<LegalDocument>> AuthRepository::getOferta() { return document(api_, u"api/mobile/get-oferta"_s); }

QCoro::Task<ApiResult<LegalDocument>> AuthRepository::getPolicy() { return document(api_, u"api/mobile/get-policy"_s); }

QCoro::Task<ApiResult<QByteArray>> AuthRepository::legalDocumentFile(QString address, CancelToken cancel) {
    RequestOptions o = publicOptions();
    // The file is fetched once, as raw bytes instead of JSON, and the caller can stop it through
    // the token.
    o.retry = false;
    o.bytes = true;
    o.cancel = std::move(cancel);
    auto request = [address, o](RequestClient& c) { return c.get(address, {}, o); };
    auto parse = [](const QByteArray& bytes) {
        // A reply that is not a PDF, such as an HTML page or an empty body, becomes a failure
        // through this throw instead of reaching the viewer as a document.
        if (!bytes.startsWith("%PDF")) throw std::runtime_error("the legal document is no PDF");
        return bytes;
    };
    co_return co_await api_.call(request, parse);
}

// The repository is built on the container's shared API client, so its requests go through the
// same client as the rest of the container's users of that provider.
const ServiceProvider<AuthRepository> authRepositoryProvider([](Ref ref) {
    return std::make_unique<AuthRepository>(ref.read(apiClientProvider));
});
