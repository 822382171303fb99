/*
 * Maps the two statistics paths to functions that create a new page from the container on each
 * call; the route match is unused, as neither path has parameters.
 */
#include "features/statistics/statistics_routes.h"

#include "features/statistics/presentation/statistics_page.h"
#include "features/statistics/presentation/transaction_chart_page.h"
#include "router/route.h"

namespace stats {

QList<RouteDef> statisticsRoutes() {
    return {{QStringView(StatisticsPaths::statistics).toString(),
             [](ProviderContainer& c, const RouteMatch&) -> QWidget* { return new StatisticsPage(c); }},
            {QStringView(StatisticsPaths::transactions).toString(),
             [](ProviderContainer& c, const RouteMatch&) -> QWidget* { return new TransactionChartPage(c); }}};
}

}  // namespace stats
