/*
 * Keeps the published session in step with the local store. Signing in and signing out both change
 * the store first and then publish what Session::fromStore reads back. A rejected token reported
 * by the API client takes a queued path into the same logout.
 */
#include "core/session/session.h"

#include "core/network/api_client_provider.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/storage/local_storage_provider.h"

#include <QtCore/QCoreApplication>

Session Session::fromStore(const LocalStorage& store) {
    Session s;
    s.isLoggedIn = !store.token().isEmpty();
    s.id = store.getID();
    s.name = store.getUserName();
    s.phone = store.getPhoneNumber();
    s.userType = store.getUserType();
    return s;
}

Session SessionController::build(Ref ref) {
    LocalStorage& store = ref.read(localStorageProvider);
    ApiClient& api = ref.read(apiClientProvider);
    // Weak, so the handler kept by the API client does not keep this notifier alive.
    std::weak_ptr<NotifierBase> weak = weak_from_this();
    const LocalStorage* storePtr = &store;
    api.setOnUnauthorized([weak, storePtr] {
        // Posted, never run inside the failing call: the caller is still unwinding its reply.
        const QString rejected = storePtr->token();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, rejected] {
                if (auto self = std::static_pointer_cast<SessionController>(weak.lock()))
                    self->onUnauthorized(rejected);
            },
            Qt::QueuedConnection);
    });
    return Session::fromStore(store);
}

void SessionController::onUnauthorized(const QString& rejectedToken) {
    if (!guard().alive()) return;
    // Several requests can be rejected for one token; once the first sign-out is published, the
    // rest stop here.
    if (!state().isLoggedIn || rejectedToken.isEmpty()) return;
    if (ref().read(localStorageProvider).token() != rejectedToken) return;
    spawn(logout());
}

QCoro::Task<void> SessionController::activate(StoredSession session, Step beforeActivate) {
    const StateGuard keep = guard();
    LocalStorage& store = ref().read(localStorageProvider);
    co_await store.setSession(std::move(session));
    if (beforeActivate) {
        QCoro::Task<void> step = beforeActivate();
        co_await std::move(step);
    }
    // Read back from the store, not from the argument, so a change made to it during
    // beforeActivate is published too.
    if (keep.alive()) setState(Session::fromStore(store));
}

QCoro::Task<void> SessionController::logout() {
    if (logoutInFlight_) {
        // Copied, because the running call resets logoutInFlight_ before it signals done.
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
    // Signalled last, so waiting callers resume after the signed-out state is published.
    done.set(true);
}

const NotifierProvider<SessionController> sessionProvider;

// With a token, an id of 0 or less is torn; without one, any leftover user field is. Token "t"
// with id 0 is cleared, and so is a name "N" alone, but a store with neither token nor user fields
// is left untouched.
QCoro::Task<void> dropTornSession(LocalStorage& store) {
    const bool hasUser = store.getID() > 0;
    const bool torn = store.token().isEmpty() ? hasUser || !store.getUserName().isEmpty() ||
                                                    !store.getPhoneNumber().isEmpty() || !store.getUserType().isEmpty()
                                              : !hasUser;
    if (torn) co_await store.clearSession();
}
