/*
 * Maps the seller-activity path to a builder that creates a new page from the provider container
 * each time the route's function runs.
 */
#include "features/seller_activity/seller_activity_routes.h"

#include "features/seller_activity/presentation/seller_activity_page.h"
#include "router/route.h"

namespace seller_activity {

QList<RouteDef> sellerActivityRoutes() {
    return {{QStringView(SellerActivityPaths::page).toString(),
             [](ProviderContainer& c, const RouteMatch&) -> QWidget* { return new SellerActivityPage(c); }}};
}

}  // namespace seller_activity
