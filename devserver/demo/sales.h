#pragma once
// The demo service's sales sheets (the calculator's sheets, and the lines a sale is written to
// before checkout), the calculator's product suggestions and the clients' purchase statistics,
// over the demo warehouse. Sheets are kept with the world; a first start has none, or the demo's
// three (one sold, one in two currencies, one fresh) when seededSheets is set. A sale's debt answers
// with its receipt's QR link and Telegram delivery, and its waybill as a PDF or a picture.
#include <QtCore/QtGlobal>

#include <memory>

namespace devserver {

class DemoKit;
class DemoWorld;
struct DemoWarehouse;

// A sale's receipt goes to the client's Telegram by itself: queued when the sale is recorded (or
// sent again), sent this long after on the server's clock.
inline constexpr qint64 demoTelegramSendMs = 6000;

// The two clients of a shop whose receipts do not go out by themselves: the second client has
// never connected to the bot ("not_sent", "not_connected"), the third has, and waits for a send
// by hand ("not_sent", no reason, can be sent). 0 where the shop has too few clients.
struct DemoTelegramHoldouts {
    qint64 notConnected = 0;
    qint64 waiting = 0;
};
DemoTelegramHoldouts demoTelegramHoldouts(const DemoWorld& world, qint64 shopId);

void installDemoSales(DemoKit& kit, std::shared_ptr<DemoWarehouse> warehouse, bool seededSheets = false);

}  // namespace devserver
