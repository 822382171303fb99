#pragma once
// The demo service's statistics, worked out from the shared world's ledger: the debt and
// repayment chart (a year as "MM-yyyy" months, a month as "dd-MM" days, a week as ISO days),
// the sums and balances (the open debt is the debtors' own), the debtor and creditor lists with their filters and sorts,
// the client summary, the settlements of a period with the one before, and the supplier balances
// of the supplier book with their recalculation. The instalment clients are the instalments'
// own; the summary's instalment totals are read from their book. Three switches, posted to the switch route, make the service lack the client summary or
// the instalment clients (404) or fail the chart (500) until they are posted back.
#include "devserver/demo/kirim.h"
#include "devserver/demo/world.h"

#include <QtCore/QString>

#include <memory>

namespace devserver {

class DemoKit;
class DemoSupplierBook;
struct DemoInstalmentBook;

// The shop's live debts and repayments in one currency made on the days from first to last (an
// invalid day leaves that side open): the figures of the statistics and of the client feed.
struct DemoLedgerSums {
    DemoCents debts = 0;
    DemoCents repayments = 0;
};
DemoLedgerSums demoLedgerSums(const DemoWorld& w, qint64 shopId, qint64 currency, QDate first, QDate last);

// {"client_summary": bool, "installment_clients": bool, "chart_fails": bool}, each optional;
// answers the switches as they now stand.
inline const QString demoStatisticsSwitchRoute = QStringLiteral("api/mobile/demo/statistics-switches");

// After the instalments: while switched off, its answer stands in front of theirs.
void installDemoStatistics(DemoKit& kit, std::shared_ptr<DemoSupplierBook> suppliers,
                           std::shared_ptr<const DemoInstalmentBook> instalments = nullptr);

// {"kirims": bool}: while false the goods-receipt statistics answer 404, as a service without
// them does; answers the switch as it now stands.
inline const QString demoProductStatisticsSwitchRoute = QStringLiteral("api/mobile/demo/product-statistics-switches");

// The products tab (product_statistics.cpp): stock and sales from the warehouse and the ledger's
// sales, goods received from the posted receipts, and the filters' options.
void installDemoProductStatistics(DemoKit& kit, std::shared_ptr<DemoWarehouse> warehouse,
                                  std::shared_ptr<DemoSupplierBook> suppliers, DemoKirimReceipts receipts);

}  // namespace devserver
