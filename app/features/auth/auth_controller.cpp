#include "features/auth/auth_controller.h"

#include "core/network/api_client_provider.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/storage/local_storage_provider.h"
#include "features/auth/data/auth_repository.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

Session Session::fromStore(const LocalStorage& store) {
    Session s;
    s.isLoggedIn = !store.token().isEmpty();
    s.id = store.getID();
    s.name = store.getUserName();
    s.phone = store.getPhoneNumber();
    s.userType = store.getUserType();
    return s;
}

namespace {
SessionController::BeforeStore& beforeStoreHook() {
    static SessionController::BeforeStore hook;
    return hook;
}
}  // namespace

void SessionController::setBeforeStore(BeforeStore hook) { beforeStoreHook() = std::move(hook); }

Session SessionController::build(Ref ref) {
    LocalStorage& store = ref.read(localStorageProvider);
    ApiClient& api = ref.read(apiClientProvider);
    std::weak_ptr<NotifierBase> weak = weak_from_this();
    const LocalStorage* storePtr = &store;
    api.setOnUnauthorized([weak, storePtr] {
        // Posted, never run inside the failing call: the caller is still unwinding its reply.
        const QString rejected = storePtr->token();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, rejected] {
                if (auto self = std::static_pointer_cast<SessionController>(weak.lock())) self->onUnauthorized(rejected);
            },
            Qt::QueuedConnection);
    });
    return Session::fromStore(store);
}

void SessionController::onUnauthorized(const QString& rejectedToken) {
    if (!guard().alive()) return;
    if (!state().isLoggedIn || rejectedToken.isEmpty()) return;
    if (ref().read(localStorageProvider).token() != rejectedToken) return;
    spawn(logout());
}

QCoro::Task<std::optional<QString>> SessionController::signIn(QString phone, QString password) {
    const StateGuard keep = guard();
    AuthRepository& repository = ref().read(authRepositoryProvider);
    ApiResult<SignInResponse> result = co_await repository.login(phone, password);
    if (result.isFailure()) co_return std::optional<QString>(result.failure().message);
    if (!keep.alive()) co_return std::optional<QString>(ApiFailure::genericMessage());
    co_return co_await completeLogin(result.takeData(), {});
}

QCoro::Task<std::optional<QString>> SessionController::completeLogin(SignInResponse response,
                                                                     BeforeActivate beforeActivate) {
    if (!response.token || response.token->isEmpty()) co_return std::optional<QString>(ApiFailure::genericMessage());
    const StateGuard keep = guard();
    LocalStorage& store = ref().read(localStorageProvider);
    // Named values first: g++ 12 destroys the temporaries of a conditional inside a co_await
    // expression twice.
    const AuthUser user = response.user.value_or(AuthUser{});
    const QString token = *response.token;
    const std::optional<qint64> id = user.id;
    const QString name = user.name.value_or(QString());
    const QString phone = user.phone.value_or(QString());
    const QString userType = response.userTypes.value(0);
    if (const BeforeStore& hook = beforeStoreHook()) {
        QCoro::Task<void> before = hook(ref().container(), id.value_or(0));
        co_await std::move(before);
    }
    co_await store.setToken(token);
    co_await store.setID(id);
    co_await store.setUserName(name);
    co_await store.setPhoneNumber(phone);
    co_await store.setUserType(userType);
    if (beforeActivate) {
        QCoro::Task<void> hook = beforeActivate(response.user);
        co_await std::move(hook);
    }
    if (keep.alive()) setState(Session::fromStore(store));
    co_return std::nullopt;
}

QCoro::Task<void> SessionController::logout() {
    if (logoutInFlight_) {
        const OneShot<bool> running = *logoutInFlight_;
        co_await running;
        co_return;
    }
    const StateGuard keep = guard();
    OneShot<bool> done;
    logoutInFlight_ = done;
    LocalStorage& store = ref().read(localStorageProvider);
    co_await store.logout();
    // The guard keeps this object alive; the state is set only while it is in its container.
    logoutInFlight_.reset();
    if (keep.alive()) setState(Session::fromStore(store));
    done.set(true);
}

const NotifierProvider<SessionController> sessionProvider;

const ServiceProvider<AuthRepository> authRepositoryProvider(
    [](Ref ref) { return std::make_unique<AuthRepository>(ref.read(apiClientProvider)); });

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

const FutureProvider<std::optional<LegalDocument>> publicOfferProvider(
    AutoDispose, [](Ref ref) { return loadDocument(std::move(ref), &AuthRepository::getOferta); });
const FutureProvider<std::optional<LegalDocument>> privacyPolicyProvider(
    AutoDispose, [](Ref ref) { return loadDocument(std::move(ref), &AuthRepository::getPolicy); });
