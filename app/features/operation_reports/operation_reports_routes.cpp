/*
 * Turns the two report addresses into pages. The sales history has fixed arguments, while the
 * operation reports read theirs from the query, with defaults for what is absent or unknown.
 */
#include "features/operation_reports/operation_reports_routes.h"

#include "features/operation_reports/presentation/operation_report_page.h"

#include <QtCore/QUrlQuery>

using namespace Qt::StringLiterals;

namespace opreports {

namespace {
std::optional<QString> queryText(const QUrlQuery& query, const QString& key) {
    // Keeps an absent key apart from one present with an empty value: an empty "type" still wins
    // over "tab" below.
    if (!query.hasQueryItem(key)) return std::nullopt;
    return query.queryItemValue(key, QUrl::FullyDecoded);
}
}  // namespace

OperationReportPageArgs operationReportArgs(const QUrlQuery& query) {
    const std::optional<QString> type = queryText(query, u"type"_s);
    const std::optional<QString> tab = queryText(query, u"tab"_s);
    const std::optional<QString> kind = type ? type : tab;
    OperationReportPageArgs args;
    // The preference is the reverse of kind's. With tab=returns&type=customer_return the tab comes
    // from "tab" and the direction from "type"; with type=supplier_return alone, both come from
    // "type".
    args.tab = reportTabFromQuery(tab ? tab : type);
    // Other kinds, such as write_off, leave the return type unset.
    if (kind == u"customer_return")
        args.returnType = OperationReportType::customerReturn;
    else if (kind == u"supplier_return")
        args.returnType = OperationReportType::supplierReturn;
    args.period = feed::feedPeriodFromName(queryText(query, u"period"_s)).value_or(FeedPeriod::thisMonth);
    return args;
}

OperationReportPageArgs salesHistoryArgs() {
    return {OperationReportTab::sales, true, std::nullopt, FeedPeriod::thisMonth};
}

QList<RouteDef> operationReportsRoutes() {
    return {{QStringView(OperationReportPaths::salesHistory).toString(),
             [](ProviderContainer& c, const RouteMatch&) -> QWidget* {
                 return new OperationReportPage(c, salesHistoryArgs());
             }},
            {QStringView(OperationReportPaths::operationReports).toString(),
             [](ProviderContainer& c, const RouteMatch& m) -> QWidget* {
                 return new OperationReportPage(c, operationReportArgs(m.query));
             }}};
}

}  // namespace opreports
