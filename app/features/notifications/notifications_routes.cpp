/*
 * Maps two paths to the same page class, which differ only in the index given to its constructor,
 * 0 or 1; each call of a builder makes a new widget without a parent.
 */
#include "features/notifications/notifications_routes.h"

#include "features/notifications/presentation/notifications_page.h"
#include "router/route.h"

QList<RouteDef> notificationsRoutes() {
    return {{NotificationsRoutes::list.toString(), [](ProviderContainer& c, const RouteMatch&) -> QWidget* {
                 return new notifications::NotificationsPage(c, 0);
             }}};
}

QList<RouteDef> notificationsExtraRoutes() {
    return {{NotificationsRoutes::news.toString(), [](ProviderContainer& c, const RouteMatch&) -> QWidget* {
                 return new notifications::NotificationsPage(c, 1);
             }}};
}
