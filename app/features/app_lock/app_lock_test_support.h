#pragma once
// The rig of the PIN lock tests: a run of the program over a store in a temporary folder, a
// signed-in user, and a window with the in-window layer for the pages.
#include "core/session/session.h"
#include "core/state/container.h"
#include "features/app_lock/app_lock_controller.h"
#include "features/app_lock/app_lock_storage.h"
#include "features/auth/auth_test_support.h"
#include "shared/widgets/widget_test_support.h"

namespace pintest {

struct LockRig : authtest::Rig {
    LockRig() : authtest::Rig(true) {}

    void signIn(qint64 id = 7, const QString& name = QStringLiteral("Aziz Karimov")) {
        run(store().setToken(QStringLiteral("token-") + QString::number(id)));
        run(store().setID(id));
        run(store().setUserName(name));
        container().invalidate(sessionProvider);
        (void)container().read(sessionProvider);
    }
    void setPin(const QString& pin, int idleMinutes = AppLockStorage::defaultIdleMinutes) {
        AppLockStorage storage(store());
        run(storage.savePin(pin));
        run(storage.setIdleMinutes(idleMinutes));
        container().invalidate(appLockSettingsProvider);
    }
    bool locked() { return container().read(appLockProvider); }
    AppLockController& lock() { return container().notifier(appLockProvider); }
    void settle() { tc->settle(); }
    void advance(qint64 ms) { tc->advance(ms); }
    bool runUntil(const std::function<bool()>& pred) { return tc->runUntil(pred); }
};

}  // namespace pintest
