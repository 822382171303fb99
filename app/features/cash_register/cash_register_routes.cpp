/*
 * Maps the cash register's four paths to functions that build their pages. Each function gets the
 * container and the match, and turns text from the address into typed constructor arguments. The
 * main page takes its state from the query, the statistics and category pages take theirs from the
 * path, and the balance chart needs nothing from the match.
 */
#include "features/cash_register/cash_register_routes.h"

#include "features/cash_register/cash_register_controller.h"
#include "features/cash_register/presentation/kassa_balance_chart_page.h"
#include "features/cash_register/presentation/kassa_category_page.h"
#include "features/cash_register/presentation/kassa_page.h"
#include "features/cash_register/presentation/kassa_statistics_page.h"

using namespace Qt::StringLiterals;

QList<RouteDef> cashRegisterRoutes() {
    return {{QString::fromUtf16(KassaRoutes::page),
             [](ProviderContainer& container, const RouteMatch& match) -> QWidget* {
                 const KassaRoutes::MainArgs args = KassaRoutes::mainArgsOf(match.query);
                 return new CashRegisterPage(container, args.initialTab, args.openAdd);
             }},
            {QString::fromUtf16(KassaRoutes::balanceChart),
             [](ProviderContainer& container, const RouteMatch&) -> QWidget* {
                 return new KassaBalanceChartPage(container);
             }},
            {QString::fromUtf16(KassaRoutes::statisticsPattern),
             [](ProviderContainer& container, const RouteMatch& match) -> QWidget* {
                 // One page class serves both kinds; the path's "kind" decides which one it shows.
                 return new KassaStatisticsPage(container, KassaRoutes::isIncomeKind(match.param(u"kind"_s)));
             }},
            {QString::fromUtf16(KassaRoutes::categoryPattern),
             [](ProviderContainer& container, const RouteMatch& match) -> QWidget* {
                 // The statistics row hands its share over; a stored location has none.
                 std::optional<KassaCategoryShare> share;
                 // QVariant::value would return a default share for a foreign or empty extra, so
                 // the check keeps "no share" apart from a share of zero.
                 if (match.extra.canConvert<KassaCategoryShare>()) share = match.extra.value<KassaCategoryShare>();
                 // An id that cannot be read becomes 0, so the page is still built.
                 return new KassaCategoryPage(container, KassaRoutes::isIncomeKind(match.param(u"kind"_s)),
                                              KassaRoutes::categoryIdOf(match.param(u"id"_s)).value_or(0),
                                              std::move(share));
             }}};
}
