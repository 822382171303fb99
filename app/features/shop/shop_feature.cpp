/*
 * Gathers the shop's routes into one Feature, keeping shell and navigation routes apart.
 */
#include "features/shop/shop_feature.h"

#include "features/shop/shop_routes.h"

using namespace Qt::StringLiterals;

Feature shopFeature() {
    Feature f{.name = u"shop"_s};
    f.shellRoutes << shopShellRoutes();
    f.navigationRoutes << shopNavigationRoutes();
    return f;
}
