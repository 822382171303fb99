#pragma once
// The demo service's warehouse: the shops' products with units, folders, barcodes and prices
// in two currencies, every product call of the program, and the product folders. The warehouse
// lives beside the shared world and starts afresh with the service.
#include <memory>

namespace devserver {

class DemoKit;
struct DemoWarehouse;

// The seeded warehouse: some hundreds of products in the owned shop, a few dozen in the other.
std::shared_ptr<DemoWarehouse> makeDemoWarehouse();
// The owned shop's products replaced by this many generated ones (the point-of-sale benchmark).
void seedDemoProducts(DemoWarehouse& warehouse, int count);
void installDemoSklad(DemoKit& kit, std::shared_ptr<DemoWarehouse> warehouse);

}  // namespace devserver
