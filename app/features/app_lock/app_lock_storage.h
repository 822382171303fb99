#pragma once
// The PIN lock's keys in the main store. They belong to the installation, not to an account:
// logout keeps them and an account switch neither stashes nor replaces them, so one PIN guards
// every account used on the machine. Only the PIN's salted hash is ever stored.
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

class LocalStorage;

class AppLockStorage {
public:
    static constexpr int defaultIdleMinutes = 5;

    explicit AppLockStorage(LocalStorage& store) : store_(store) {}

    // 64 lower-case hex digits: SHA-256 of the PIN's UTF-8 bytes followed by the lock's salt.
    static QString hash(const QString& pin);

    // A non-empty hash is stored and it is the PIN's.
    bool verify(const QString& pin) const;
    bool hasPin() const;
    // Switched on and a PIN stored: "enabled" without a hash counts as off.
    bool isEnabled() const;
    // 0: lock only at start.
    int idleMinutes() const;

    // The hash first, then the switch: a failed second write leaves a PIN with the lock off.
    QCoro::Task<void> savePin(QString pin);
    QCoro::Task<void> disable();
    QCoro::Task<void> setIdleMinutes(int minutes);

private:
    LocalStorage& store_;
};
