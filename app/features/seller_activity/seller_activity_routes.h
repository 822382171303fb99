#pragma once
// Where the seller-activity page is, and the route that builds it.
#include <QtCore/QList>

struct RouteDef;

namespace seller_activity {

struct SellerActivityPaths {
    static constexpr auto page = u"/seller-activity";
};

QList<RouteDef> sellerActivityRoutes();

}  // namespace seller_activity
