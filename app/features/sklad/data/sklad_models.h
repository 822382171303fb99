#pragma once
// The warehouse's records of what the service says about a shop's products. The readers are
// strict: a value of the wrong JSON kind throws ParseError, so the whole reply fails; values of
// the right kind that do not parse read as none.
#include "shared/models/json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace skladjson {
// A number, or a text that reads whole as a finite double ("12.5", " 7 "); none otherwise.
std::optional<double> decimal(const Json& o, const char* key);
// The value's text form: a text as it is, a number as sent; none for absent or null.
std::optional<QString> text(const Json& o, const char* key);
// True only for JSON true.
bool flag(const Json& o, const char* key);
}  // namespace skladjson

struct ProductUnitOption {
    qint64 id = 0;
    qint64 unitId = 0;
    qint64 version = 1;
    QString baseUnitsNumerator;  // exact decimal text; "null" when the service sent none
    QString baseUnitsDenominator;
    QString name;
    std::optional<QString> shortName;
    bool isActive = true;
    bool isSystem = false;

    // The short name trimmed when it is not empty, else the name.
    QString label() const;
    static ProductUnitOption fromJson(const Json& o);
    bool operator==(const ProductUnitOption&) const = default;
};

struct ProductPriceOption {
    qint64 productUnitId = 0;
    qint64 currencyId = 0;
    QString priceType;  // "sale" or "cost"
    QString amount;     // exact decimal text

    static ProductPriceOption fromJson(const Json& o);
    bool operator==(const ProductPriceOption&) const = default;
};

struct ProductLastSupplier {
    QString name;
    static ProductLastSupplier fromJson(const Json& o);
    bool operator==(const ProductLastSupplier&) const = default;
};

// What a list read with the trade catalog included says about the shop's catalog.
struct TradeCatalogMeta {
    bool unitsCurrenciesV1 = false;
    QMap<qint64, QString> currencies;  // id -> code

    // None when v is not an object.
    static std::optional<TradeCatalogMeta> fromJson(const Json& v);
    bool operator==(const TradeCatalogMeta&) const = default;
};

struct SkladProduct {
    qint64 id = 0;
    QList<ProductUnitOption> units;
    QList<ProductPriceOption> prices;
    std::optional<QString> code;
    std::optional<QString> barcode;
    std::optional<QString> name;
    std::optional<double> price;
    std::optional<double> creditPrice;
    std::optional<double> effectiveCreditPrice;
    double quantity = 0;
    bool hasQuantity = false;
    std::optional<qint64> unitId;
    std::optional<QString> unitName;
    std::optional<QString> unitShortName;
    std::optional<qint64> currencyId;
    std::optional<QString> currencyCode;
    std::optional<qint64> supplierId;
    std::optional<QString> rawImageUrl;
    std::optional<QString> enhancedImageUrl;
    std::optional<QString> rawThumbnailUrl;
    std::optional<QString> enhancedThumbnailUrl;
    std::optional<TradeCatalogMeta> tradeCatalog;
    std::optional<QDateTime> lastEnhancedAt;
    bool isVisibleToClients = false;
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<double> lastPurchasePrice;
    std::optional<ProductLastSupplier> lastSupplier;
    QList<qint64> folderIds;
    std::optional<double> wholesalePrice;
    bool showQuantityToClients = false;
    bool showWholesaleToClients = false;
    std::optional<double> clientWholesaleMinQuantity;
    // The object the record was read from; shared, never changed.
    std::shared_ptr<const Json> raw;

    // The title trimmed when not blank, else the name, else "—".
    QString displayName() const;
    // The picture in use and the thumbnail a list shows (none without a picture).
    std::optional<QString> imageUrl() const;
    std::optional<QString> thumbnailUrl() const;
    // The unit's short name, else its name, else empty.
    QString unitLabel() const;
    bool rawHas(const char* key) const;

    struct Changes {
        std::optional<QList<qint64>> folderIds;
        std::optional<bool> isVisibleToClients;
        std::optional<std::optional<double>> lastPurchasePrice;
        std::optional<bool> showQuantityToClients;
        std::optional<bool> showWholesaleToClients;
        // Returns the new value, so that the field can be set to none.
        std::function<std::optional<double>()> clientWholesaleMinQuantity;
    };
    SkladProduct copyWith(const Changes& changes) const;
    // This record (a write reply) with the folders and the last purchase price of older where
    // the reply left them out.
    SkladProduct keepingLocalFrom(const SkladProduct& older) const;

    static SkladProduct fromJson(const Json& o, std::optional<TradeCatalogMeta> tradeCatalog = std::nullopt);
    // Equal by what was read; the raw object is not compared.
    bool operator==(const SkladProduct& o) const;
};
Q_DECLARE_METATYPE(SkladProduct)

struct SkladProductPage {
    QList<SkladProduct> items;
    int currentPage = 1;
    int lastPage = 1;
    qint64 total = 0;
    std::optional<TradeCatalogMeta> tradeCatalog;

    // The body of the list call; requestedPage fills a missing "meta".
    static SkladProductPage fromJson(const Json& body, int requestedPage);
    bool operator==(const SkladProductPage&) const = default;
};

struct ProductDetailsChange {
    std::optional<QString> name;
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<QString> code;
    std::optional<double> price;
    std::optional<double> creditPrice;
    std::optional<double> wholesalePrice;
    bool clearCreditPrice = false;
    bool clearWholesalePrice = false;
};

// Entries whose own records belong to the product card are kept as the objects sent.
using SkladJsonEntries = QList<std::shared_ptr<const Json>>;

struct PriceHistoryPage {
    SkladJsonEntries items;
    int lastPage = 1;
    std::shared_ptr<const Json> facets;  // an object, empty when absent

    static PriceHistoryPage fromJson(const Json& body, int requestedPage);
};

struct StockMovementPage {
    SkladJsonEntries items;
    int lastPage = 1;
    std::optional<double> currentStock;

    static StockMovementPage fromJson(const Json& body, int requestedPage);
};

// What the client display dialog changed; only these keys are sent.
struct ClientDisplayChange {
    std::optional<bool> showQuantity;
    std::optional<bool> showWholesale;
    // Set when the minimum changed; an empty inner value clears it.
    std::optional<std::optional<double>> wholesaleMinimum;

    bool empty() const { return !showQuantity && !showWholesale && !wholesaleMinimum; }
};

// One line of the goods-receipt cart.
struct SkladKirimItem {
    SkladProduct product;
    double quantity = 1;
    QString cost;  // as typed: spaces and "," allowed

    // A new line whose cost starts from the product's last purchase price.
    static SkladKirimItem of(const SkladProduct& product, double quantity);
    bool operator==(const SkladKirimItem&) const = default;
};

// The last purchase price as a cost text: "" for none, zero or less; 12000.0 -> "12000";
// 12.5 -> "12.5".
QString skladCostText(std::optional<double> lastPurchasePrice);
// "—" for none; else the money text and the code.
QString skladMoney(std::optional<double> amount, const std::optional<QString>& currencyCode);
// A price or quantity as typed (format::readTypedAmount with the catalog's 6 fraction and 14
// whole digits); none for an empty text and for a refused one ("1e5", 40 digits).
std::optional<double> parseSkladDecimal(QStringView text);
// What warehouse number fields let the user type.
inline constexpr QStringView skladDecimalChars = u"[0-9.,]";
