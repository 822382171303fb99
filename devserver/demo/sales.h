#pragma once
// The demo service's sales sheets (the calculator's sheets, and the lines a sale is written to
// before checkout), the calculator's product suggestions and the clients' purchase statistics,
// over the demo warehouse. Sheets start afresh with the service: empty, or with the demo's three
// (one sold, one in two currencies, one fresh) when seededSheets is set.
#include <memory>

namespace devserver {

class DemoKit;
struct DemoWarehouse;

void installDemoSales(DemoKit& kit, std::shared_ptr<DemoWarehouse> warehouse, bool seededSheets = false);

}  // namespace devserver
