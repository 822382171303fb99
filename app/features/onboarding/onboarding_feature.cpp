/*
 * Bundles the onboarding routes, public ones before signed-in ones, as one feature's top-level
 * routes.
 */
#include "features/onboarding/onboarding_feature.h"

#include "features/onboarding/onboarding_routes.h"

using namespace Qt::StringLiterals;

Feature onboardingFeature() {
    Feature f{.name = u"onboarding"_s};
    f.topLevelRoutes << onboardingPublicRoutes() << onboardingSignedInRoutes();
    return f;
}
