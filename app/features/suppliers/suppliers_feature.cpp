/*
 * Puts the suppliers feature together: its name, its shell routes, and a setUp step that adds the
 * suppliers' reloads to the shared LedgerReloads.
 */
#include "features/suppliers/suppliers_feature.h"

#include "core/shop/ledger_reloads.h"
#include "features/suppliers/suppliers_controller.h"
#include "features/suppliers/suppliers_routes.h"

using namespace Qt::StringLiterals;

Feature suppliersFeature() {
    Feature f{.name = u"suppliers"_s};
    f.setUp = [](FeatureSetup& s) { addSuppliersLedgerReloads(s.shared<LedgerReloads>()); };
    f.shellRoutes << suppliersRoutes();
    return f;
}
