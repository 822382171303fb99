#pragma once
// Where the program goes back to after it restarted itself for an update: the last location
// outside the sign-in and onboarding pages, and a flag the update sets just before it runs the
// installer. A normal start ignores the location.
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class LocalStorage;

namespace ResumeLocation {
inline constexpr const char* lastLocationKey = "app.last_location";
inline constexpr const char* pendingKey = "update.resume_pending";

QCoro::Task<void> remember(LocalStorage& storage, QString location);
QCoro::Task<void> markPending(LocalStorage& storage);
QCoro::Task<void> clearPending(LocalStorage& storage);
// When the flag is set: clears it (the write is not awaited) and gives the stored location if
// it is a non-empty text. Otherwise nothing.
std::optional<QString> take(LocalStorage& storage);
}  // namespace ResumeLocation
