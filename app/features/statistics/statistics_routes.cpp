#include "features/statistics/statistics_routes.h"

#include "features/statistics/presentation/transaction_chart_page.h"
#include "router/route.h"

namespace stats {

QList<RouteDef> statisticsRoutes() {
    return {{QStringView(StatisticsPaths::transactions).toString(),
             [](ProviderContainer& c, const RouteMatch&) -> QWidget* { return new TransactionChartPage(c); }}};
}

}  // namespace stats
