/*
 * Keeps two states: whether the app is locked, and the lock settings as last read from the store.
 * Each settings change is written through AppLockStorage and then read back, so the state shows
 * what the store holds. Disabling the lock also clears the locked state through the other
 * controller.
 */
#include "features/app_lock/app_lock_controller.h"

#include "core/session/session.h"
#include "core/state/container.h"
#include "core/storage/local_storage_provider.h"
#include "features/app_lock/app_lock_storage.h"

namespace {
AppLockSettings settingsOf(const AppLockStorage& storage) {
    return AppLockSettings{storage.isEnabled(), storage.idleMinutes()};
}
}  // namespace

bool AppLockController::build(Ref) { return false; }

void AppLockController::lockIfEnabled() {
    const Ref r = ref();
    if (!r.read(sessionProvider).isLoggedIn) return;
    // isEnabled() also needs a stored hash, so the app can't be locked here without a PIN to open
    // it.
    if (!AppLockStorage(r.read(localStorageProvider)).isEnabled()) return;
    setState(true);
}

bool AppLockController::tryUnlock(const QString& pin) {
    if (!AppLockStorage(ref().read(localStorageProvider)).verify(pin)) return false;
    setState(false);
    return true;
}

void AppLockController::unlock() { setState(false); }

AppLockSettings AppLockSettingsController::build(Ref ref) {
    (void)ref.watch(sessionProvider.select([](const Session& s) { return s.id; }));
    return settingsOf(AppLockStorage(ref.read(localStorageProvider)));
}

void AppLockSettingsController::reread() { setState(settingsOf(AppLockStorage(ref().read(localStorageProvider)))); }

QCoro::Task<void> AppLockSettingsController::savePin(QString pin) {
    // Taken before the wait: the controller may be gone when the write ends, and reread() uses its
    // ref and state. The storage object lives in the coroutine's own frame.
    const StateGuard keep = guard();
    AppLockStorage storage(ref().read(localStorageProvider));
    co_await storage.savePin(pin);
    if (keep.alive()) reread();
}

QCoro::Task<void> AppLockSettingsController::setIdleMinutes(int minutes) {
    const StateGuard keep = guard();
    AppLockStorage storage(ref().read(localStorageProvider));
    co_await storage.setIdleMinutes(minutes);
    if (keep.alive()) reread();
}

QCoro::Task<void> AppLockSettingsController::disable() {
    const StateGuard keep = guard();
    AppLockStorage storage(ref().read(localStorageProvider));
    co_await storage.disable();
    if (!keep.alive()) co_return;
    reread();
    // With the hash removed tryUnlock() can no longer succeed, so an app still locked would have
    // no PIN that opens it.
    ref().container().notifier(appLockProvider).unlock();
}

const NotifierProvider<AppLockController> appLockProvider;
const NotifierProvider<AppLockSettingsController> appLockSettingsProvider;
