/*
 * Bundles the sign-in routes, all of them top-level, into one named feature.
 */
#include "features/auth/auth_feature.h"

#include "features/auth/auth_routes.h"

using namespace Qt::StringLiterals;

Feature authFeature() {
    Feature f{.name = u"auth"_s};
    f.topLevelRoutes << authRoutes();
    return f;
}
