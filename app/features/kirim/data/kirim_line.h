#pragma once
// What the goods-receipt form works on: a line as the form edits it (numbers kept as typed), the
// form's arguments, the service's goods-receipt flags, the shop's dollar rate, and the product's
// unit options a line is posted in.
#include "features/kirim/data/kirim_models.h"

#include <QtCore/QMetaType>

#include <memory>

// Every field of a line but its first cost; an empty lineKey gets a new one.
struct KirimLineFields {
    std::optional<KirimProduct> product;
    QString name;
    QString quantity;
    QString cost;
    QString salePrice;
    QString code;
    QString discountPercent = QStringLiteral("0");
    std::optional<qint64> unitId;
    std::optional<QString> unitLabel;
    std::optional<qint64> currencyId;
    std::optional<QString> currencyCode;
    std::optional<qint64> saleCurrencyId;
    std::optional<QString> saleCurrencyCode;
    std::optional<ScanPackaging> packaging;
    bool asPacks = false;
    std::optional<qint64> productUnitId;
    std::optional<qint64> unitVersion;
    bool costLocked = false;
    std::optional<QString> soldQuantity;
    QString lineKey;
};

class KirimLine : public KirimLineFields {
public:
    KirimLine() : KirimLine(KirimLineFields{}) {}
    explicit KirimLine(KirimLineFields fields);

    // A warehouse product's line: its last receipt's cost and currency when it has them.
    static KirimLine fromProduct(const KirimProduct& product, double qty = 1);
    static KirimLine fromScan(const ScanResultLine& scanned);
    static KirimLine fromDraftJson(const Json& o);
    Json toDraftJson() const;

    // The typed texts read as numbers; 0 when they are none.
    double qty() const;
    double price() const;
    double discount() const;
    double subtotal() const;
    // A line of goods partly sold whose cost was edited since it was made.
    bool soldCostChanged() const;
    // The cost the line was made with.
    const QString& initialCost() const { return initialCost_; }

    bool operator==(const KirimLine&) const;

private:
    QString initialCost_;
};

// The extra of "/kirim/new".
struct KirimFormArgs {
    QList<KirimLine> lines;
    std::optional<ScanResult> scan;
    std::optional<qint64> draftId;
    std::optional<qint64> revisionGroupId;
    std::optional<MatchedSupplier> supplier;
    std::optional<QString> paymentMethod;
    std::optional<QString> paidAmount;
    QString source = QStringLiteral("manual");
    bool openingStock = false;
    bool operator==(const KirimFormArgs&) const = default;
};
Q_DECLARE_METATYPE(KirimFormArgs)

// The form's arguments of a draft kept on the service (the data object of its answer): the
// payload's lines and payment, a supplier when the draft names one by id, and a scan header of
// its supplier texts and waybill token. The draft's own source wins over fallbackSource.
KirimFormArgs kirimFormArgsOfDraft(qint64 draftId, const Json& data, const QString& fallbackSource);

// The shop's "capabilities" map; a flag is on only when its key holds the boolean true.
class KirimCapabilities {
public:
    KirimCapabilities();
    explicit KirimCapabilities(const Json& map);

    bool paidPerCurrency() const { return on("supplier_delivery_paid_per_currency"); }
    bool unitsCurrencies() const { return on("product_units_currencies_v1"); }
    bool deliveryPayment() const { return on("supplier_delivery_payment_v1"); }
    bool openingStock() const { return on("supplier_delivery_opening_stock_v1"); }
    bool saleCurrency() const { return on("supplier_delivery_sale_currency_v1"); }
    const Json& map() const { return *map_; }

    // The map under the shop answer's data.capabilities.
    static KirimCapabilities fromShopJson(const Json& body);
    bool operator==(const KirimCapabilities& o) const;

private:
    bool on(const char* key) const;
    std::shared_ptr<const Json> map_;
};

struct ShopUsdRate {
    double rate = 0;  // sums per dollar
    std::optional<QDateTime> effectiveFrom;
    bool isDefault = false;  // the service's own rate, not one the shop set

    // The first USD-to-UZS entry of the active rates decides; none when its rate is not above 0.
    static std::optional<ShopUsdRate> fromActive(const Json& body);
    bool operator==(const ShopUsdRate&) const = default;
};

namespace kirim {

// One unit a product is kept and priced in, as goods receipt reads it (the warehouse has its own).
struct ProductUnitOption {
    qint64 id = 0;
    qint64 unitId = 0;
    qint64 version = 0;
    QString name;
    std::optional<QString> shortName;
    bool isActive = true;
    bool isSystem = false;
    bool operator==(const ProductUnitOption&) const = default;
};

struct ProductTradeCatalog {
    QList<ProductUnitOption> units;

    // The data object of the product's unit-prices answer.
    static ProductTradeCatalog fromJson(const Json& data);
    // The active option of the product's unit (the first of several); for a product without a
    // unit, the one active system "dona" option when there is exactly one.
    std::optional<ProductUnitOption> saleUnitFor(const KirimProduct& product) const;
    bool operator==(const ProductTradeCatalog&) const = default;
};

}  // namespace kirim
