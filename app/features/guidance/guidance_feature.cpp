/*
 * Builds the feature from its name and the routes of guidanceRoutes().
 */
#include "features/guidance/guidance_feature.h"

#include "features/guidance/guidance_routes.h"

using namespace Qt::StringLiterals;

Feature guidanceFeature() {
    Feature f{.name = u"guidance"_s};
    f.shellRoutes << guidanceRoutes();
    return f;
}
