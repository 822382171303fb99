#pragma once
// The demo service's warehouse: the shops' products with units, folders, barcodes and prices
// in two currencies, every product call of the program, and the product folders. The warehouse
// lives beside the shared world and is kept with it (installDemoSklad registers it).
#include "shared/models/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace devserver {

class DemoKit;
class DemoWorld;
struct DemoWarehouse;

// What the product card's demo keeps of one product's pictures.
struct DemoProductPictures {
    QString raw;
    QString enhanced;
    qint64 lastEnhancedAt = 0;  // seconds since the epoch; 0: never
};

// The seeded warehouse: some hundreds of products in the owned shop, a few dozen in the other.
std::shared_ptr<DemoWarehouse> makeDemoWarehouse();
// The owned shop's products replaced by this many generated ones (the point-of-sale benchmark).
void seedDemoProducts(DemoWarehouse& warehouse, int count);
void installDemoSklad(DemoKit& kit, std::shared_ptr<DemoWarehouse> warehouse);

// For the product card's demo (sklad_card.cpp): a product's pictures and its record as the
// service sends it; null for no such product.
DemoProductPictures* demoProductPictures(DemoWarehouse& warehouse, qint64 productId);
Json demoProductRecord(DemoWorld& world, DemoWarehouse& warehouse, qint64 productId);
// The card's pictures, AI images, price history and stock movements.
void installDemoSkladCard(DemoKit& kit, std::shared_ptr<DemoWarehouse> warehouse);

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

// A product's unit row as a sale line names it: the unit, and how many base units one holds.
struct DemoSaleUnit {
    qint64 unitId = 0;
    QString numerator;
    QString denominator;
};
// None unless the product is the shop's and has that unit row.
std::optional<DemoSaleUnit> demoSaleUnit(const DemoWarehouse& warehouse, qint64 shopId, qint64 productId,
                                         qint64 productUnitId);
// A product as the returns read it, without the cost of its whole record: its base unit's short
// name (else its name), its stock (none: not kept) and what it last cost, per base unit.
struct DemoStockItem {
    qint64 id = 0;
    QString name;
    QString unitName;
    std::optional<double> quantity;
    std::optional<double> cost;
    qint64 currencyId = 1;
};
QList<DemoStockItem> demoStockItems(const DemoWorld& world, const DemoWarehouse& warehouse, qint64 shopId);
// None unless the product is the shop's.
std::optional<DemoStockItem> demoStockItem(const DemoWorld& world, const DemoWarehouse& warehouse, qint64 shopId,
                                           qint64 productId);
// A new product of the shop with its base unit and sale price (the catalog import's
// confirmation); its id.
qint64 demoCreateProduct(DemoWarehouse& warehouse, qint64 shopId, const QString& name, const QString& barcode,
                         double price, qint64 unitId, qint64 currencyId);
// The shop's products by id and name, in the warehouse's order.
QList<QPair<qint64, QString>> demoProductNames(const DemoWarehouse& warehouse, qint64 shopId);
// A goods receipt's line: the product's cost becomes what was paid for it, unitPrice for one of
// the unit row received (the base unit without one), in currencyId.
void demoReceiveCost(DemoWarehouse& warehouse, qint64 shopId, qint64 productId, std::optional<qint64> productUnitId,
                     qint64 currencyId, double unitPrice);
// Takes a sold quantity, in base units, off the product's stock when it keeps one.
void demoTakeFromStock(DemoWarehouse& warehouse, qint64 shopId, qint64 productId, double baseQuantity);

}  // namespace devserver
