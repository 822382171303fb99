/*
 * Bundles the clients route with a setup step that registers the page's reloads in the ledger
 * object the features share.
 */
#include "features/clients/clients_feature.h"

#include "core/shop/ledger_reloads.h"
#include "features/clients/clients_controller.h"
#include "features/clients/clients_routes.h"

using namespace Qt::StringLiterals;

Feature clientsFeature() {
    Feature f{.name = u"clients"_s};
    f.navigationRoutes << clientsRoute();
    f.setUp = [](FeatureSetup& s) { addClientsLedgerReloads(s.shared<LedgerReloads>()); };
    return f;
}
