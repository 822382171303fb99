#include "features/debtors/debtors_feature.h"

#include "features/debtors/debtors_routes.h"

using namespace Qt::StringLiterals;

Feature debtorsFeature() {
    Feature f{.name = u"debtors"_s};
    f.navigationRoutes << homeRoute();
    return f;
}
