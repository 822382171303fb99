#pragma once
// Where the report pages are: "/sales-history" (sales of this month) and "/operation-reports"
// opened on the tab, return direction and period its query asks for.
#include "router/route.h"

#include <QtCore/QList>

class QUrlQuery;

namespace opreports {

struct OperationReportPageArgs;

struct OperationReportPaths {
    static constexpr auto salesHistory = u"/sales-history";
    static constexpr auto operationReports = u"/operation-reports";
};

// The kind from "type" else "tab", the tab from "tab" else "type", the period by its name else
// this month.
OperationReportPageArgs operationReportArgs(const QUrlQuery& query);
OperationReportPageArgs salesHistoryArgs();

QList<RouteDef> operationReportsRoutes();

}  // namespace opreports
