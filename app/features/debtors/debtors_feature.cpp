/*
 * Puts the debtors feature together: its home route, and a set-up step that registers the debtor
 * lists' reloads with the shared LedgerReloads.
 */
#include "features/debtors/debtors_feature.h"

#include "core/shop/ledger_reloads.h"
#include "features/debtors/debtors_controller.h"
#include "features/debtors/debtors_routes.h"

using namespace Qt::StringLiterals;

Feature debtorsFeature() {
    Feature f{.name = u"debtors"_s};
    f.navigationRoutes << homeRoute();
    f.setUp = [](FeatureSetup& s) { addDebtorsLedgerReloads(s.shared<LedgerReloads>()); };
    return f;
}
