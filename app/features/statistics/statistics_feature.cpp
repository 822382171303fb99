/*
 * Describes the statistics feature: its routes are added at once, while the override that supplies
 * the employees tab's view waits in setUp until that is called with a FeatureSetup.
 */
#include "features/statistics/statistics_feature.h"

#include "features/statistics/presentation/stats_employees_tab.h"
#include "features/statistics/statistics_routes.h"
#include "features/transactions_feed/transactions_feed_feature.h"

using namespace Qt::StringLiterals;

Feature statisticsFeature() {
    Feature f{.name = u"statistics"_s};
    f.navigationRoutes << stats::statisticsRoutes();
    // The employees tab shows the transactions feed's own view of the employees' records.
    f.setUp = [](FeatureSetup& s) {
        s.add(stats::employeeFeedFactoryProvider.overrideWithValue(
            [](ProviderContainer& container, const stats::EmployeeFeedArgs& args, QWidget* parent) -> QWidget* {
                // The feed takes the currency as an int, hence the cast.
                return feed::makeEmployeeFeedView(container, args.shopId, int(args.currencyId), parent);
            }));
    };
    return f;
}
