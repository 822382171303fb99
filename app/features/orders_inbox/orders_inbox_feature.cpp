/*
 * Describes the inbox to the router: its name and its route among the shell's routes.
 */
#include "features/orders_inbox/orders_inbox_feature.h"

#include "features/orders_inbox/orders_inbox_routes.h"

using namespace Qt::StringLiterals;

Feature ordersInboxFeature() {
    Feature f{.name = u"orders_inbox"_s};
    f.shellRoutes << ordersInboxRoutes();
    return f;
}
