#pragma once
// The products tab's answers: stock and sales statistics, goods received, sales per product and
// the filters' options. Every reader here is lenient: a value of another kind takes the field's
// default, a list entry that is no object is skipped, and nothing in an answer fails it.
// Amounts are doubles: the tab only formats them.
#include "shared/models/json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace stats {

struct ProductFilterOption {
    qint64 id = 0;
    QString name;

    static ProductFilterOption fromJson(const Json& object);
    bool operator==(const ProductFilterOption&) const = default;
};

// What the service still knows of the filters it was asked with.
struct ProductFilterSelection {
    std::optional<ProductFilterOption> supplier;
    std::optional<ProductFilterOption> product;

    static ProductFilterSelection fromJson(const Json& object);
    bool operator==(const ProductFilterSelection&) const = default;
};

struct StockValue {
    double selling = 0;
    double cost = 0;
    double margin = 0;
    int productsWithoutCost = 0;
    std::optional<double> marginPercent;

    static StockValue fromJson(const Json& object);
    bool operator==(const StockValue&) const = default;
};

struct ProductStatItem {
    QString name;
    QString code;
    double quantity = 0;
    double price = 0;
    double cost = 0;
    double value = 0;
    double lossPerUnit = 0;
    double unitsSold = 0;
    double revenue = 0;
    int threshold = 0;
    std::optional<double> profit;

    static ProductStatItem fromJson(const Json& object);
    bool operator==(const ProductStatItem&) const = default;
};

struct ProductBlock {
    int count = 0;
    double amount = 0;  // "amount", else "value"
    QList<ProductStatItem> items;

    static ProductBlock fromJson(const Json& object);
    bool operator==(const ProductBlock&) const = default;
};

struct StockCoverageItem {
    QString name;
    double dailyAverage = 0;
    double estimatedDays = 0;

    static StockCoverageItem fromJson(const Json& object);
    bool operator==(const StockCoverageItem&) const = default;
};

struct StockCoverage {
    int windowDays = 30;
    QList<StockCoverageItem> items;

    static StockCoverage fromJson(const Json& object);
    bool operator==(const StockCoverage&) const = default;
};

struct SupplierStockGroup {
    std::optional<qint64> supplierId;
    std::optional<QString> supplierName;
    int products = 0;
    double value = 0;

    static SupplierStockGroup fromJson(const Json& object);
    bool operator==(const SupplierStockGroup&) const = default;
};

struct ProductStatistics {
    std::optional<StockCoverage> coverage;
    int deadDays = 30;
    StockValue stockValue;
    ProductBlock negativeMargin;
    ProductBlock deadStock;
    ProductBlock outOfStock;
    ProductBlock lowStock;
    QList<ProductStatItem> topSelling;
    QList<SupplierStockGroup> bySupplier;
    ProductFilterSelection filterSelection;

    // The answer's "data".
    static ProductStatistics fromJson(const Json& body);
    bool operator==(const ProductStatistics&) const = default;
};

struct KirimTotals {
    double amount = 0;
    int kirims = 0;  // goods receipts
    int products = 0;
    double qty = 0;

    static KirimTotals fromJson(const Json& object);
    bool operator==(const KirimTotals&) const = default;
};

struct KirimProductItem {
    QString name;
    QString code;
    double qty = 0;
    double amount = 0;
    double avgCost = 0;
    std::optional<QString> unit;  // trimmed; never empty

    static KirimProductItem fromJson(const Json& object);
    bool operator==(const KirimProductItem&) const = default;
};

struct KirimTopSupplier {
    std::optional<qint64> supplierId;
    QString name;
    double amount = 0;
    int kirims = 0;

    static KirimTopSupplier fromJson(const Json& object);
    bool operator==(const KirimTopSupplier&) const = default;
};

// One goods receipt.
struct KirimHistoryEntry {
    std::optional<qint64> deliveryGroupId;
    std::optional<qint64> invoiceId;
    std::optional<qint64> supplierId;
    QString supplierName;
    std::optional<QDateTime> date;  // local time
    int itemsCount = 0;
    double amount = 0;

    static KirimHistoryEntry fromJson(const Json& object);
    bool operator==(const KirimHistoryEntry&) const = default;
};

struct ProductKirims {
    KirimTotals totals;
    QList<KirimProductItem> items;
    QList<KirimTopSupplier> topSuppliers;
    QList<KirimHistoryEntry> history;

    // The answer's "data".
    static ProductKirims fromJson(const Json& body);
    bool operator==(const ProductKirims&) const = default;
};

struct DailySalesTotals {
    int products = 0;
    double qty = 0;
    double revenue = 0;
    std::optional<double> profit;
    std::optional<double> cost;

    static DailySalesTotals fromJson(const Json& object);
    bool operator==(const DailySalesTotals&) const = default;
};

struct DailySaleItem {
    QString name;
    QString code;
    double qty = 0;
    double revenue = 0;
    std::optional<double> profit;

    static DailySaleItem fromJson(const Json& object);
    bool operator==(const DailySaleItem&) const = default;
};

struct DailyProductSales {
    QList<DailySaleItem> items;
    DailySalesTotals totals;

    // The answer's "data".
    static DailyProductSales fromJson(const Json& body);
    bool operator==(const DailyProductSales&) const = default;
};

// The options under "data"; entries that are no object are skipped.
QList<ProductFilterOption> productFilterOptionsOf(const Json& body);

}  // namespace stats
