#include "features/returns/returns_feature.h"

#include "features/returns/returns_sklad_hooks.h"
#include "features/sklad/sklad_hooks.h"

using namespace Qt::StringLiterals;

Feature returnsFeature() {
    Feature f{.name = u"returns"_s};
    f.setUp = [](FeatureSetup& s) { registerReturnsSkladHooks(s.shared<SkladHooks>()); };
    return f;
}
