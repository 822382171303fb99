/*
 * Assembles the client profile feature: one navigation route that opens the profile page, and a
 * setup step that adds the profile's reloads to the shared LedgerReloads.
 */
#include "features/client_profile/client_profile_feature.h"

#include "core/shop/ledger_reloads.h"
#include "features/client_profile/client_profile_controller.h"
#include "features/client_profile/client_profile_routes.h"

using namespace Qt::StringLiterals;

Feature clientProfileFeature() {
    Feature f{.name = u"client_profile"_s};
    f.navigationRoutes << RouteDef{clientProfilePattern.toString(), clientProfilePageBuilder()};
    f.setUp = [](FeatureSetup& s) { addClientProfileLedgerReloads(s.shared<LedgerReloads>()); };
    return f;
}
