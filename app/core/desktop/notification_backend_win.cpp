#include "core/desktop/notification_backend.h"

#include "core/desktop/tray_icon.h"

#include <QtCore/QObject>

// Windows shows the tray icon's balloon messages as toast notifications.
std::unique_ptr<NotificationBackend> makePlatformNotificationBackend(TrayIcon* tray) {
    if (!tray) return std::make_unique<FallbackNotificationBackend>(nullptr, nullptr);
    return std::make_unique<TrayNotificationBackend>(*tray);
}
