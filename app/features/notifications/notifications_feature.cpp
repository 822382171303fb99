/*
 * Describes two features: one keeps the watcher, the counts and the read news alive and adds the
 * news route to the shell, the other carries only the page's navigation route, so each can be
 * placed separately.
 */
#include "features/notifications/notifications_feature.h"

#include "features/notifications/notification_watcher.h"
#include "features/notifications/notifications_controller.h"
#include "features/notifications/notifications_routes.h"

using namespace Qt::StringLiterals;

Feature notificationsFeature() {
    Feature f{.name = u"notifications"_s};
    f.keepAlive << keepAlive(notificationWatcherProvider) << keepAlive(notificationCountProvider)
                << keepAlive(readNewsProvider);
    f.shellRoutes << notificationsExtraRoutes();
    return f;
}

Feature notificationsPageFeature() {
    Feature f{.name = u"notifications_page"_s};
    f.navigationRoutes << notificationsRoutes();
    return f;
}
