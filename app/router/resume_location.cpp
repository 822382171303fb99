/*
 * Remembers the last location in local storage and hands it back at a start that was marked as
 * pending. Without the mark, take() ignores the stored location.
 */
#include "router/resume_location.h"

#include "core/state/spawn.h"
#include "core/storage/local_storage.h"

namespace ResumeLocation {

namespace {
QString key(const char* k) { return QString::fromLatin1(k); }
}  // namespace

QCoro::Task<void> remember(LocalStorage& storage, QString location) {
    // Most navigations repeat the stored value: no disk write for those.
    if (storage.read<QString>(key(lastLocationKey)) == location) co_return;
    co_await storage.write(key(lastLocationKey), std::move(location));
}

QCoro::Task<void> markPending(LocalStorage& storage) { co_await storage.write(key(pendingKey), true); }

QCoro::Task<void> clearPending(LocalStorage& storage) { co_await storage.remove(key(pendingKey)); }

std::optional<QString> take(LocalStorage& storage) {
    if (storage.read<bool>(key(pendingKey)) != true) return std::nullopt;
    // Cleared before the location is checked, so one mark serves one take() even when no usable
    // location is stored.
    spawn(clearPending(storage));
    std::optional<QString> last = storage.read<QString>(key(lastLocationKey));
    if (!last || last->isEmpty()) return std::nullopt;
    return last;
}

}  // namespace ResumeLocation
