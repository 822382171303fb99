#include "features/cash_register/cash_register_routes.h"

#include "features/cash_register/cash_register_controller.h"
#include "features/cash_register/presentation/kassa_page.h"
#include "router/placeholder_page.h"

using namespace Qt::StringLiterals;

namespace {
// A page not built yet: the stand-in under its real path.
RouteDef kassaStandIn(QStringView pattern, QString pageName) {
    return {pattern.toString(), [pageName](ProviderContainer&, const RouteMatch& match) -> QWidget* {
                return makePlaceholderPage(pageName, match);
            }};
}
}  // namespace

QList<RouteDef> cashRegisterRoutes() {
    return {{QString::fromUtf16(KassaRoutes::page),
             [](ProviderContainer& container, const RouteMatch& match) -> QWidget* {
                 const KassaRoutes::MainArgs args = KassaRoutes::mainArgsOf(match.query);
                 return new CashRegisterPage(container, args.initialTab, args.openAdd);
             }},
            kassaStandIn(KassaRoutes::balanceChart, u"KassaBalanceChartPage"_s),
            kassaStandIn(KassaRoutes::statisticsPattern, u"KassaStatisticsPage"_s),
            kassaStandIn(KassaRoutes::categoryPattern, u"KassaCategoryPage"_s)};
}
