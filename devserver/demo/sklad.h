#pragma once
// The demo service's warehouse: the shops' products with units, folders, barcodes and prices
// in two currencies, every product call of the program, and the product folders. The warehouse
// lives beside the shared world and is kept with it (installDemoSklad registers it).
#include "shared/models/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace devserver {

class DemoKit;
class DemoWorld;
struct DemoWarehouse;
struct Request;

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
// The shop of the product the path's "{productId}" names; none for no such product.
std::optional<qint64> demoProductShop(const DemoWarehouse& warehouse, const Request& request);
// A product's price changes, newest first, narrowed to a price type, a currency and a unit where
// given, as the price history answers them; and its facets, every currency and unit the
// product's changes are in.
// Answers {"items": [...], "facets": {...}}.
Json demoPriceHistory(const DemoWorld& world, const DemoWarehouse& warehouse, qint64 productId, const QString& type,
                      std::optional<qint64> currencyId, std::optional<qint64> unitId);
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
// the unit row received (the base unit without one), in currencyId; the change goes into the
// product's price history as made by `by` at `at`.
void demoReceiveCost(DemoWarehouse& warehouse, qint64 shopId, qint64 productId, std::optional<qint64> productUnitId,
                     qint64 currencyId, double unitPrice, const QString& by, qint64 at);
// Takes a sold quantity, in base units, off the product's stock when it keeps one. Every caller
// also keeps the record that moved it, which its stock source below gives back.
void demoTakeFromStock(DemoWarehouse& warehouse, qint64 shopId, qint64 productId, double baseQuantity);
// A seed's records move the seeded stock only while the warehouse is the seeded one: a
// warehouse read back from a saved world already holds what they moved.
bool demoSeededStock(const DemoWorld& world);

// A later change of a movement's record: its cost or its quantity, from what to what.
struct DemoStockEdit {
    QString field;  // "cost" or "quantity"
    QString oldValue;
    QString newValue;
    qint64 at = 0;
};
// One movement of a product's stock as a record of another demo gives it: a goods receipt's
// line, a sale's line, a return's line. Its quantity is in base units, above 0 coming in.
struct DemoStockMovement {
    qint64 id = 0;       // unique among all the product's movements
    QString tab;         // "purchase" (receipts, supplier returns, write-offs) or "sale"
    QString sourceType;  // "supplier_delivery", "opening_stock", "sale", "customer_return", ...
    double quantity = 0;
    bool cancelled = false;           // shown, but no longer in the stock
    qint64 at = 0;                    // seconds since the epoch
    std::optional<double> unitPrice;  // per base unit, in the product's currency; none: not in it
    std::optional<double> profit;
    QString note;
    QString clientName;
    QString clientPhone;
    QList<DemoStockEdit> edits;
};
// A demo's records of one product as movements, in the request's language ("ru" or "uz").
using DemoStockSource =
    std::function<void(qint64 shopId, qint64 productId, const QString& language, QList<DemoStockMovement>& out)>;
// Registered once by each demo whose records move stock; the warehouse keeps them across its
// restores.
void demoAddStockSource(DemoWarehouse& warehouse, DemoStockSource source);
QList<DemoStockMovement> demoStockMovements(const DemoWarehouse& warehouse, qint64 shopId, qint64 productId,
                                            const QString& language);

}  // namespace devserver
