/*
 * Gathers the community's routes into one named feature, all as shell routes.
 */
#include "features/community/community_feature.h"

#include "features/community/community_routes.h"

using namespace Qt::StringLiterals;

Feature communityFeature() {
    Feature f{.name = u"community"_s};
    f.shellRoutes << community::communityRoutes();
    return f;
}
