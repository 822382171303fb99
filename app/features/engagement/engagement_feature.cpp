/*
 * Builds the feature's entry for the router: its name and shell routes.
 */
#include "features/engagement/engagement_feature.h"

#include "features/engagement/engagement_routes.h"

using namespace Qt::StringLiterals;

Feature engagementFeature() {
    Feature f{.name = u"engagement"_s};
    f.shellRoutes << engagement::engagementRoutes();
    return f;
}
