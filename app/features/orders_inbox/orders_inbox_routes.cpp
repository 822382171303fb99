/*
 * Ties the inbox's path to a builder that makes a new page over the given container.
 */
#include "features/orders_inbox/orders_inbox_routes.h"

#include "features/orders_inbox/presentation/orders_inbox_page.h"

QList<RouteDef> ordersInboxRoutes() {
    return {{OrdersInboxRoutes::inbox(), [](ProviderContainer& container, const RouteMatch&) -> QWidget* {
                 return new OrdersInboxPage(container);
             }}};
}
