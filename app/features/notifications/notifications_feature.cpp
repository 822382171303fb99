#include "features/notifications/notifications_feature.h"

#include "features/notifications/notification_watcher.h"

using namespace Qt::StringLiterals;

Feature notificationsFeature() {
    Feature f{.name = u"notifications"_s};
    f.keepAlive << keepAlive(notificationWatcherProvider);
    return f;
}
