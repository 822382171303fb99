/*
 * Runs the sign-in and account calls against the auth repository and turns an answer with a token
 * into the active session. signIn passes a successful login to completeLogin, which checks the
 * token, awaits the sign-in guard and hands the session one StoredSession with the optional hook.
 * The remaining calls start no session: they reshape the repository's result into an
 * AuthWriteOutcome or pass it on as it is, and a caller holding a SignInResponse still has to run
 * completeLogin. The providers at the end replace a failed load of countries or legal documents
 * with a usable value, so their readers get no error.
 */
#include "features/auth/auth_controller.h"

#include "core/network/api_client_provider.h"
#include "core/session/session.h"
#include "core/state/container.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "features/auth/data/auth_repository.h"

#include <type_traits>

using namespace Qt::StringLiterals;

QCoro::Task<std::optional<QString>> AuthController::signIn(QString phone, QString password) {
    ProviderContainer* container = &container_;
    AuthRepository& repository = container->read(authRepositoryProvider);
    // Taken before the request, so that alive() can tell afterwards whether the session went away
    // during the wait.
    const StateGuard keep = container->notifier(sessionProvider).hold();
    ApiResult<SignInResponse> result = co_await repository.login(phone, password);
    // Comes before the alive check because it touches nothing but the local result.
    if (result.isFailure()) co_return std::optional<QString>(result.failure().message);
    // The session is gone with its container, and so is this controller.
    if (!keep.alive()) co_return std::optional<QString>(ApiFailure::genericMessage());
    // completeLogin is a member and reads container_, so it must not be reached once keep is dead.
    co_return co_await completeLogin(result.takeData(), {});
}

QCoro::Task<std::optional<QString>> AuthController::completeLogin(SignInResponse response,
                                                                  BeforeActivate beforeActivate) {
    // An absent token and an empty one are refused alike, before the guard, the hook or the store
    // is touched.
    if (!response.token || response.token->isEmpty()) co_return std::optional<QString>(ApiFailure::genericMessage());
    ProviderContainer* container = &container_;
    SessionController& session = container->notifier(sessionProvider);
    const StateGuard keep = session.hold();
    // Named values first: g++ 12 destroys the temporaries of a conditional inside a co_await
    // expression twice.
    const std::optional<AuthUser> user = response.user;
    // Missing fields become neutral values: an answer without a user gives id 0 and an empty name
    // and phone. Of several user types the first counts, so ["seller","OWNER"] is stored as
    // "seller".
    StoredSession stored;
    stored.token = *response.token;
    stored.id = user ? user->id.value_or(0) : 0;
    stored.name = user ? user->name.value_or(QString()) : QString();
    stored.phone = user ? user->phone.value_or(QString()) : QString();
    stored.userType = response.userTypes.value(0);
    // An empty function tests false, so the default provider skips this step. The guard stays in
    // scope until its task ends, which a coroutine lambda with captures needs, since its captures
    // live in the function object.
    if (const SignInGuard guard = container->read(signInGuardProvider)) {
        QCoro::Task<void> before = guard(*container, stored.id);
        co_await std::move(before);
        // The guard may take a while; session is a reference and must not be used if its owner
        // went away meanwhile.
        if (!keep.alive()) co_return std::optional<QString>(ApiFailure::genericMessage());
    }
    SessionController::Step step;
    // The step owns the hook and a copy of the user, so it depends on no local of this coroutine.
    // Without a hook it stays empty.
    if (beforeActivate) step = [hook = std::move(beforeActivate), user] { return hook(user); };
    co_await session.activate(std::move(stored), std::move(step));
    co_return std::nullopt;
}

namespace {

// Value is named by the caller and Data is deduced. With Unit the payload is dropped and success
// is reported as a bare done; the branch is chosen at compile time, so Data need not convert to
// Unit.
template <class Value, class Data>
AuthWriteOutcome<Value> authWritten(ApiResult<Data> sent) {
    if (sent.isFailure()) return AuthWriteOutcome<Value>::failed(AuthWriteResult::failed, sent.failure());
    if constexpr (std::is_same_v<Value, Unit>)
        return AuthWriteOutcome<Value>::of(AuthWriteResult::done);
    else
        return AuthWriteOutcome<Value>::of(AuthWriteResult::done, sent.takeData());
}

}  // namespace

// The repository is read before the wait and no member is touched after it. The strings are taken
// by value, so they live in the coroutine until the call ends; the calls below follow the same
// pattern.
QCoro::Task<AuthWriteOutcome<SignInResponse>> AuthController::otpLogin(QString phone, QString code) {
    auto sending = container_.read(authRepositoryProvider).otpLogin(phone, code);
    co_return authWritten<SignInResponse>(co_await std::move(sending));
}

QCoro::Task<AuthWriteOutcome<>> AuthController::sendOtp(QString phone) {
    auto sending = container_.read(authRepositoryProvider).generateOtp(phone);
    co_return authWritten<Unit>(co_await std::move(sending));
}

QCoro::Task<ApiResult<ReferralInfo>> AuthController::checkReferral(QString code) {
    auto asking = container_.read(authRepositoryProvider).checkReferral(code);
    co_return co_await std::move(asking);
}

QCoro::Task<AuthWriteOutcome<RegisterResult>> AuthController::registerUser(QString name, QString phone,
                                                                           QString password,
                                                                           std::optional<qint64> countryId,
                                                                           QString referral) {
    auto sending = container_.read(authRepositoryProvider).registerUser(name, phone, password, countryId, referral);
    co_return authWritten<RegisterResult>(co_await std::move(sending));
}

QCoro::Task<AuthWriteOutcome<SignInResponse>> AuthController::completeRegistration(QString registrationToken) {
    auto sending = container_.read(authRepositoryProvider).completeRegistration(registrationToken);
    co_return authWritten<SignInResponse>(co_await std::move(sending));
}

QCoro::Task<AuthWriteOutcome<>> AuthController::forgotPassword(QString phone) {
    auto sending = container_.read(authRepositoryProvider).forgotPassword(phone);
    co_return authWritten<Unit>(co_await std::move(sending));
}

QCoro::Task<AuthWriteOutcome<>> AuthController::forgotPasswordEmail(QString email) {
    auto sending = container_.read(authRepositoryProvider).forgotPasswordEmail(email);
    co_return authWritten<Unit>(co_await std::move(sending));
}

// A reset by phone answers with a SignInResponse, which can go straight to completeLogin; the
// reset by email below reports just done or failed.
QCoro::Task<AuthWriteOutcome<SignInResponse>> AuthController::changePassword(QString phone, QString code,
                                                                             QString password) {
    auto sending = container_.read(authRepositoryProvider).changePassword(phone, code, password);
    co_return authWritten<SignInResponse>(co_await std::move(sending));
}

QCoro::Task<AuthWriteOutcome<>> AuthController::changePasswordEmail(QString email, QString code, QString password) {
    auto sending = container_.read(authRepositoryProvider).changePasswordEmail(email, code, password);
    co_return authWritten<Unit>(co_await std::move(sending));
}

// Takes the id from the caller and, unlike acceptTerms, invalidates nothing.
QCoro::Task<AuthWriteOutcome<>> AuthController::acceptTermsOf(qint64 userId) {
    auto sending = container_.read(authRepositoryProvider).acceptTerms(userId);
    co_return authWritten<Unit>(co_await std::move(sending));
}

QCoro::Task<AuthWriteOutcome<>> AuthController::acceptTerms() {
    ProviderContainer* container = &container_;
    const qint64 userId = container->read(localStorageProvider).getID();
    auto sending = container->read(authRepositoryProvider).acceptTerms(userId);
    const AuthWriteOutcome<> outcome = authWritten<Unit>(co_await std::move(sending));
    // A failed call leaves the loaded user info as it was.
    if (!outcome.failure) container->invalidate(userInfoProvider);
    co_return outcome;
}

QCoro::Task<ApiResult<QByteArray>> AuthController::legalDocumentFile(QString address, CancelToken cancel) {
    auto fetching = container_.read(authRepositoryProvider).legalDocumentFile(address, cancel);
    co_return co_await std::move(fetching);
}

const ServiceProvider<AuthController> authControllerProvider([](Ref ref) {
    return std::make_unique<AuthController>(ref.container());
});

// Keeps sign-in working when no guard is bound: completeLogin sees an empty function and goes on.
const Provider<SignInGuard> signInGuardProvider([](Ref) { return SignInGuard(); });

const FutureProvider<BusinessCountries> countriesProvider([](Ref ref) -> QCoro::Task<ApiResult<BusinessCountries>> {
    AuthRepository& repository = ref.read(authRepositoryProvider);
    ApiResult<BusinessCountries> r = co_await repository.countries();
    // Returned as a success, so the phone field has a country to offer even without the service.
    if (r.isFailure()) co_return BusinessCountries{BusinessCountry::defaultCountry()};
    BusinessCountries kept;
    for (const BusinessCountry& c : r.data())
        if (!c.callingCodes.isEmpty()) kept.append(c);
    // A list with nothing dialable leaves the phone field as helpless as no list at all.
    if (kept.isEmpty()) kept.append(BusinessCountry::defaultCountry());
    co_return kept;
});

namespace {
using DocumentLoad = QCoro::Task<ApiResult<LegalDocument>> (AuthRepository::*)();

// A failure becomes a successful empty optional, so a page sees a missing document and not an
// error. The member pointer lets both documents share this one path.
QCoro::Task<ApiResult<std::optional<LegalDocument>>> loadDocument(Ref ref, DocumentLoad load) {
    AuthRepository& repository = ref.read(authRepositoryProvider);
    ApiResult<LegalDocument> r = co_await (repository.*load)();
    if (r.isFailure()) co_return std::optional<LegalDocument>();
    co_return std::optional<LegalDocument>(r.takeData());
}
}  // namespace

// The lambda is no coroutine itself: it moves ref into loadDocument, whose frame then owns it for
// the whole load.
const FutureProvider<std::optional<LegalDocument>> publicOfferProvider(AutoDispose, [](Ref ref) {
    return loadDocument(std::move(ref), &AuthRepository::getOferta);
});
const FutureProvider<std::optional<LegalDocument>> privacyPolicyProvider(AutoDispose, [](Ref ref) {
    return loadDocument(std::move(ref), &AuthRepository::getPolicy);
});
