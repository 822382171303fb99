/*
 * Reads and writes the three keys of the PIN lock. Nothing is cached, so separate AppLockStorage
 * objects over one store agree. The lock is in force when both the switch and a hash are stored,
 * and the order of the writes relies on that.
 */
#include "features/app_lock/app_lock_storage.h"

#include "core/storage/local_storage.h"
#include "features/app_lock/sha256.h"

using namespace Qt::StringLiterals;

namespace {
const QString enabledKey = u"app_lock.enabled"_s;
const QString pinHashKey = u"app_lock.pin_hash"_s;
const QString idleMinutesKey = u"app_lock.idle_minutes"_s;

// The same in every build: a hash stored by one build verifies in the next. Not a secret key:
// it only makes a table of the 10 000 PINs' plain hashes useless.
constexpr QByteArrayView lockSalt = "bX7#lock.Pin!q2Rv";
// Another salt would make every stored PIN fail to verify; this stops a build whose salt has
// changed in length.
static_assert(lockSalt.size() == 17);
}  // namespace

QString AppLockStorage::hash(const QString& pin) {
    QByteArray input = pin.toUtf8();
    input.append(lockSalt);
    return QString::fromLatin1(pinlock::sha256(input).toHex());
}

bool AppLockStorage::verify(const QString& pin) const {
    const QString stored = store_.read<QString>(pinHashKey).value_or(QString());
    return !stored.isEmpty() && stored == hash(pin);
}

bool AppLockStorage::hasPin() const { return !store_.read<QString>(pinHashKey).value_or(QString()).isEmpty(); }

bool AppLockStorage::isEnabled() const { return store_.read<bool>(enabledKey).value_or(false) && hasPin(); }

// The default stands in for a missing key; a stored 0 is returned as 0.
int AppLockStorage::idleMinutes() const { return store_.read<int>(idleMinutesKey).value_or(defaultIdleMinutes); }

QCoro::Task<void> AppLockStorage::savePin(QString pin) {
    // Copied before the first wait, so the second write doesn't reach through this object, which
    // may be gone by then. The store itself must outlive the task.
    LocalStorage& store = store_;
    co_await store.write<QString>(pinHashKey, hash(pin));
    co_await store.write<bool>(enabledKey, true);
}

QCoro::Task<void> AppLockStorage::disable() {
    LocalStorage& store = store_;
    // The hash goes first: if the second write fails, the switch is still on but isEnabled() is
    // already false.
    co_await store.remove(pinHashKey);
    co_await store.write<bool>(enabledKey, false);
}

QCoro::Task<void> AppLockStorage::setIdleMinutes(int minutes) {
    LocalStorage& store = store_;
    co_await store.write<int>(idleMinutesKey, minutes);
}
