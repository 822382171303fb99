/*
 * Registers the seller-activity routes with the router as shell routes of one named feature.
 */
#include "features/seller_activity/seller_activity_feature.h"

#include "features/seller_activity/seller_activity_routes.h"

using namespace Qt::StringLiterals;

Feature sellerActivityFeature() {
    Feature f{.name = u"seller_activity"_s};
    f.shellRoutes << seller_activity::sellerActivityRoutes();
    return f;
}
