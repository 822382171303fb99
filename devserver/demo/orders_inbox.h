#pragma once
// The demo service's inbox of incoming orders: what the shop's clients, other shops and guests
// of its public catalogue ordered, the count of new ones, the status changes (a fulfilment on
// credit records the buyer's debt, and makes a client of a buyer who was none), the order sheet
// of chosen orders as a workbook or a PDF, and the shop's catalogue-order settings.
#include <QtCore/QtGlobal>

namespace devserver {

class DemoKit;
class DemoLedger;

// How many orders from other shops and guests the seeded owned shop has.
inline constexpr int demoCatalogOrders = 28;
// The one page size of the incoming list.
inline constexpr int demoIncomingPerPage = 20;

// Replaces the shop's orders from other shops and guests with the seeded ones, placed in the
// last days before today (a fixed set: the same day gives the same orders).
void seedDemoCatalogOrders(DemoLedger& ledger, qint64 shopId, qint64 currencyId);

void installDemoOrdersInbox(DemoKit& kit);

}  // namespace devserver
