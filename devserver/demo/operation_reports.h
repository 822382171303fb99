#pragma once
// The demo service's operation reports over the shared world: the sales of a shop (the sales
// its ledger recorded, each under the debt it was recorded as, paid as its payments were made,
// the rest on credit, with the profit of its lines over their goods' cost when sold, and the
// amounts per currency, with an option of each currency and a "mixed" one) and the totals
// of the returns book's documents, beside a few of the reports' own (items in two currencies,
// items without a name, a cancelled one). The sales need "view-product-statistics" of a
// seller, each return kind its own right.
//
// Demo control: {"fails": 403 | 500 | 0} posted to the switch route makes every report answer
// fail with that status until it is posted back with 0.
#include "devserver/demo/returns.h"

#include <QtCore/QString>

namespace devserver {

class DemoKit;

inline const QString demoOperationReportsSwitchRoute = QStringLiteral("api/mobile/demo/operation-reports-switches");

void installDemoOperationReports(DemoKit& kit, DemoReturnsReads returns);

}  // namespace devserver
