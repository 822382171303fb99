#include "features/auth/auth_controller.h"

#include "core/network/api_client_provider.h"
#include "core/session/session.h"
#include "core/state/container.h"
#include "core/storage/local_storage.h"
#include "features/auth/data/auth_repository.h"

using namespace Qt::StringLiterals;

QCoro::Task<std::optional<QString>> AuthController::signIn(QString phone, QString password) {
    ProviderContainer* container = &container_;
    AuthRepository& repository = container->read(authRepositoryProvider);
    const StateGuard keep = container->notifier(sessionProvider).hold();
    ApiResult<SignInResponse> result = co_await repository.login(phone, password);
    if (result.isFailure()) co_return std::optional<QString>(result.failure().message);
    // The session is gone with its container, and so is this controller.
    if (!keep.alive()) co_return std::optional<QString>(ApiFailure::genericMessage());
    co_return co_await completeLogin(result.takeData(), {});
}

QCoro::Task<std::optional<QString>> AuthController::completeLogin(SignInResponse response,
                                                                  BeforeActivate beforeActivate) {
    if (!response.token || response.token->isEmpty()) co_return std::optional<QString>(ApiFailure::genericMessage());
    ProviderContainer* container = &container_;
    SessionController& session = container->notifier(sessionProvider);
    const StateGuard keep = session.hold();
    // Named values first: g++ 12 destroys the temporaries of a conditional inside a co_await
    // expression twice.
    const std::optional<AuthUser> user = response.user;
    StoredSession stored;
    stored.token = *response.token;
    stored.id = user ? user->id.value_or(0) : 0;
    stored.name = user ? user->name.value_or(QString()) : QString();
    stored.phone = user ? user->phone.value_or(QString()) : QString();
    stored.userType = response.userTypes.value(0);
    if (const SignInGuard guard = container->read(signInGuardProvider)) {
        QCoro::Task<void> before = guard(*container, stored.id);
        co_await std::move(before);
        if (!keep.alive()) co_return std::optional<QString>(ApiFailure::genericMessage());
    }
    SessionController::Step step;
    if (beforeActivate) step = [hook = std::move(beforeActivate), user] { return hook(user); };
    co_await session.activate(std::move(stored), std::move(step));
    co_return std::nullopt;
}

const ServiceProvider<AuthController> authControllerProvider([](Ref ref) {
    return std::make_unique<AuthController>(ref.container());
});

const Provider<SignInGuard> signInGuardProvider([](Ref) { return SignInGuard(); });

const FutureProvider<BusinessCountries> countriesProvider([](Ref ref) -> QCoro::Task<ApiResult<BusinessCountries>> {
    AuthRepository& repository = ref.read(authRepositoryProvider);
    ApiResult<BusinessCountries> r = co_await repository.countries();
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

QCoro::Task<ApiResult<std::optional<LegalDocument>>> loadDocument(Ref ref, DocumentLoad load) {
    AuthRepository& repository = ref.read(authRepositoryProvider);
    ApiResult<LegalDocument> r = co_await (repository.*load)();
    if (r.isFailure()) co_return std::optional<LegalDocument>();
    co_return std::optional<LegalDocument>(r.takeData());
}
}  // namespace

const FutureProvider<std::optional<LegalDocument>> publicOfferProvider(AutoDispose, [](Ref ref) {
    return loadDocument(std::move(ref), &AuthRepository::getOferta);
});
const FutureProvider<std::optional<LegalDocument>> privacyPolicyProvider(AutoDispose, [](Ref ref) {
    return loadDocument(std::move(ref), &AuthRepository::getPolicy);
});
