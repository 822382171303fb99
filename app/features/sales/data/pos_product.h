#pragma once
// Products as the point of sale reads them: the product record, its sale units and prices per
// currency (the trade catalog), what a client bought before and what the trade picker hands to
// the cart. The sales feature keeps its own copies of these types (namespace sales): they read
// the service's answers with slightly different rules than the warehouse's.
#include "shared/models/json.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <optional>

namespace sales {

// Catalog facts a product page carries for all its products.
struct TradeCatalogMeta {
    bool unitsCurrenciesV1 = false;
    QMap<qint64, QString> currencies;  // id -> code

    // None for a value that is not an object; a "capabilities" of another kind throws.
    static std::optional<TradeCatalogMeta> fromJson(const Json& value);
    bool operator==(const TradeCatalogMeta&) const = default;
};

struct ProductUnitOption {
    qint64 id = 0;  // the product-unit link, sent as product_unit_id
    qint64 unitId = 0;
    qint64 version = 0;
    QString baseUnitsNumerator;
    QString baseUnitsDenominator;
    QString name;
    std::optional<QString> shortName;
    bool isActive = true;
    bool isSystem = false;

    // The short name (untrimmed) when it is not blank, else the name.
    QString label() const;
    // Throws ParseError without a numeric id, unit_id or version.
    static ProductUnitOption fromJson(const Json& o);
    bool operator==(const ProductUnitOption&) const = default;
};

struct ProductPriceOption {
    qint64 productUnitId = 0;
    qint64 currencyId = 0;
    QString priceType;  // "sale", "credit", "wholesale"
    QString amount;     // exact decimal text

    static ProductPriceOption fromJson(const Json& o);
    bool operator==(const ProductPriceOption&) const = default;
};

struct PosProduct {
    qint64 id = 0;
    QList<ProductUnitOption> units;
    QList<ProductPriceOption> prices;
    std::optional<QString> code;
    std::optional<QString> barcode;
    std::optional<QString> name;
    std::optional<QString> title;
    std::optional<double> price;
    std::optional<double> wholesalePrice;
    double stock = 0;
    bool tracksStock = false;
    std::optional<qint64> unitId;
    std::optional<QString> unitName;
    std::optional<QString> unitShortName;
    std::optional<qint64> currencyId;
    std::optional<QString> currencyCode;
    std::optional<QString> imageUrl;
    std::optional<TradeCatalogMeta> tradeCatalog;  // the page's meta, not the product's JSON

    // The trimmed title when not empty, else the trimmed name.
    QString label() const;
    // The short unit name (untrimmed) when not blank, else the unit name, else empty.
    QString unitLabel() const;

    // Throws ParseError on a non-numeric id or a nested value of the wrong kind.
    static PosProduct fromJson(const Json& o, std::optional<TradeCatalogMeta> meta = std::nullopt);
    bool operator==(const PosProduct&) const = default;
};

struct PosProductPage {
    QList<PosProduct> items;
    int page = 1;
    int lastPage = 1;
    int total = 0;

    static PosProductPage fromJson(const Json& body, int requestedPage);
    bool operator==(const PosProductPage&) const = default;
};

struct ProductTradeSelection {
    ProductUnitOption unitOption;
    qint64 currencyId = 0;
    QString quantityText;
    QString unitPriceText;
    bool operator==(const ProductTradeSelection&) const = default;
};

struct ProductTradeCatalog {
    bool unitsCurrenciesV1 = false;
    QList<ProductUnitOption> units;
    QList<ProductPriceOption> prices;
    QMap<qint64, QString> currencies;

    std::optional<QString> priceFor(qint64 productUnitId, qint64 currencyId, QStringView priceType) const;
    // The single active system unit called "dona".
    std::optional<ProductUnitOption> defaultSaleUnit() const;
    std::optional<ProductUnitOption> saleUnitFor(const PosProduct& product) const;
    // The single currency coded UZS.
    std::optional<qint64> defaultSaleCurrencyId() const;
    std::optional<qint64> saleCurrencyFor(const PosProduct& product) const;
    std::optional<QString> salePriceFor(const PosProduct& product) const;

    // Built from a listed product's own units and prices and its page's meta; none without meta.
    static std::optional<ProductTradeCatalog> fromProduct(const PosProduct& product);
    // The data object of the unit-prices call.
    static ProductTradeCatalog fromJson(const Json& data);
    bool operator==(const ProductTradeCatalog&) const = default;
};

struct ClientProductStat {
    qint64 productId = 0;
    qint64 timesBought = 0;
    std::optional<QString> lastUnitPrice;
    std::optional<qint64> lastCurrencyId;
    std::optional<qint64> lastProductUnitId;

    bool operator==(const ClientProductStat&) const = default;
};

// An object with a "data" list, or a list; anything else gives an empty list.
QList<ClientProductStat> clientProductStatsFromJson(const Json& body);

}  // namespace sales
