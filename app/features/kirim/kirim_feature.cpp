#include "features/kirim/kirim_feature.h"

#include "features/kirim/kirim_draft_watcher.h"
#include "features/kirim/kirim_routes.h"
#include "features/kirim/kirim_sklad_hooks.h"
#include "features/sklad/sklad_hooks.h"

using namespace Qt::StringLiterals;

Feature kirimFeature() {
    Feature f{.name = u"kirim"_s};
    f.shellRoutes << kirimRoutes();
    f.setUp = [](FeatureSetup& s) { registerKirimSkladHooks(s.shared<SkladHooks>()); };
    f.keepAlive << keepAlive(kirimDraftWatcherProvider);
    return f;
}
