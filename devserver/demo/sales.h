#pragma once
// The demo service's sales sheets (the lines a sale is written to before checkout) and the
// clients' purchase statistics, over the demo warehouse. Sheets start afresh with the service.
#include <memory>

namespace devserver {

class DemoKit;
struct DemoWarehouse;

void installDemoSales(DemoKit& kit, std::shared_ptr<DemoWarehouse> warehouse);

}  // namespace devserver
