#pragma once
// The demo service's transactions feed, from the shared world: the clients' debts (a sale's debt
// with its profit; its id opens the sale's receipt) and repayments; the suppliers' goods received
// and payments from the supplier book; no employee records yet. A feed lists at most its newest
// 2,000 movements, so the shop of ten thousand clients pages through exactly that many; its totals
// are of every movement of the period, the clients' the same sums as the statistics'. A switch, posted to the switch route, fails every
// further page (500) until it is posted back.
#include <QtCore/QString>

#include <memory>

namespace devserver {

class DemoKit;
class DemoSupplierBook;

inline constexpr int demoFeedMostRows = 2000;

// {"further_pages_fail": bool}; answers the switch as it now stands.
inline const QString demoFeedSwitchRoute = QStringLiteral("api/mobile/demo/transactions-feed-switches");

void installDemoTransactionsFeed(DemoKit& kit, std::shared_ptr<DemoSupplierBook> suppliers);

}  // namespace devserver
