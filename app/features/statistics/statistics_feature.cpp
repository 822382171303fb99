#include "features/statistics/statistics_feature.h"

#include "features/statistics/statistics_routes.h"

using namespace Qt::StringLiterals;

Feature statisticsFeature() {
    Feature f{.name = u"statistics"_s};
    f.navigationRoutes << stats::statisticsRoutes();
    return f;
}
