/*
 * Keeps the location and the restart flag in local storage and hands the location back once. An
 * update calls markPending before the restart; the next start calls take, which uses up the flag.
 */
#include "core/update/resume_location.h"

#include "core/state/spawn.h"
#include "core/storage/local_storage.h"

namespace ResumeLocation {

namespace {
QString resumeKey(const char* k) { return QString::fromLatin1(k); }
}  // namespace

QCoro::Task<void> remember(LocalStorage& storage, QString location) {
    // Most navigations repeat the stored value: no disk write for those.
    if (storage.read<QString>(resumeKey(lastLocationKey)) == location) co_return;
    co_await storage.write(resumeKey(lastLocationKey), std::move(location));
}

QCoro::Task<void> markPending(LocalStorage& storage) { co_await storage.write(resumeKey(pendingKey), true); }

QCoro::Task<void> clearPending(LocalStorage& storage) { co_await storage.remove(resumeKey(pendingKey)); }

std::optional<QString> take(LocalStorage& storage) {
    // A missing flag and a stored false both count as not pending.
    if (storage.read<bool>(resumeKey(pendingKey)) != true) return std::nullopt;
    // Cleared before the location is checked, so a missing or empty location uses up the flag too.
    spawn(clearPending(storage));
    std::optional<QString> last = storage.read<QString>(resumeKey(lastLocationKey));
    if (!last || last->isEmpty()) return std::nullopt;
    return last;
}

}  // namespace ResumeLocation
