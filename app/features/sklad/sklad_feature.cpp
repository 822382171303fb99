#include "features/sklad/sklad_feature.h"

#include "core/shop/ledger_reloads.h"
#include "features/sklad/sklad_controller.h"
#include "features/sklad/sklad_hooks.h"
#include "features/sklad/sklad_routes.h"

using namespace Qt::StringLiterals;

Feature skladFeature() {
    Feature f{.name = u"sklad"_s};
    f.shellRoutes << skladRoutes();
    // Goods receipt and returns fill the hooks in their own setUp; bound once all of them ran.
    f.setUp = [](FeatureSetup& setup) {
        addSkladLedgerReloads(setup.shared<LedgerReloads>());
        setup.finally([](FeatureSetup& s) { s.add(skladHooksProvider.overrideWithValue(s.shared<SkladHooks>())); });
    };
    return f;
}
