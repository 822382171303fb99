#pragma once
// The lock state and the settings the lock section shows. Locked lives in memory only: a
// restart starts unlocked, and the gate locks again after its first frame.
#include "core/state/notifier.h"

#include <QtCore/QString>

struct AppLockSettings {
    bool enabled = false;  // switched on and a PIN stored
    int idleMinutes = 5;

    bool operator==(const AppLockSettings&) const = default;
};

// State: locked.
class AppLockController : public Notifier<bool> {
public:
    // Locks when someone is signed in and the lock is in force; else nothing.
    void lockIfEnabled();
    // Unlocks and answers true when the PIN is the stored one; else false, still locked.
    bool tryUnlock(const QString& pin);
    void unlock();

protected:
    bool build(Ref ref) override;
};

class AppLockSettingsController : public Notifier<AppLockSettings> {
public:
    QCoro::Task<void> savePin(QString pin);
    QCoro::Task<void> setIdleMinutes(int minutes);
    // Removes the PIN, switches the lock off and unlocks.
    QCoro::Task<void> disable();

protected:
    // Read again after an account switch (it watches the user id).
    AppLockSettings build(Ref ref) override;

private:
    void reread();
};

extern const NotifierProvider<AppLockController> appLockProvider;
extern const NotifierProvider<AppLockSettingsController> appLockSettingsProvider;
