#include "features/client_profile/client_profile_feature.h"

#include "features/client_profile/client_profile_routes.h"

using namespace Qt::StringLiterals;

Feature clientProfileFeature() {
    Feature f{.name = u"client_profile"_s};
    f.navigationRoutes << RouteDef{clientProfilePattern.toString(), clientProfilePageBuilder()};
    return f;
}
