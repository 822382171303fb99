#pragma once
// The demo service's warehouse: the shops' products with units, folders, barcodes and prices
// in two currencies, every product call of the program, and the product folders. The warehouse
// lives beside the shared world and starts afresh with the service.
#include <QtCore/QList>
#include <QtCore/QString>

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

namespace devserver {

// A product of the warehouse as the sales endpoints see it: its base unit row and sale price.
struct DemoSaleProduct {
    qint64 id = 0;
    qint64 unitRowId = 0;
    qint64 unitVersion = 1;
    qint64 currencyId = 1;
    QString price;
};
QList<DemoSaleProduct> demoSaleProducts(const DemoWarehouse& warehouse, qint64 shopId);

}  // namespace devserver
