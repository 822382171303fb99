#pragma once
// One product's units with their exact ratios to the base unit and its stored prices per unit,
// currency and price type; the lookups that pick the sale unit, currency, price and cost; and
// the exact arithmetic on ratio and price texts (unbounded integers, never binary doubles,
// except the derived cost). Invalid input gives none, never a failure.
#include "features/sklad/data/sklad_models.h"

#include <QtCore/QMap>
#include <QtCore/QString>

#include <optional>

struct ProductTradeCatalog {
    bool unitsCurrenciesV1 = false;
    QList<ProductUnitOption> units;
    QList<ProductPriceOption> prices;
    QMap<qint64, QString> currencies;

    // The data object of the catalog calls; strict like the product reader.
    static ProductTradeCatalog fromJson(const Json& data);

    std::optional<QString> priceFor(qint64 productUnitId, qint64 currencyId, QStringView priceType) const;
    std::optional<ProductUnitOption> defaultSaleUnit() const;
    std::optional<ProductUnitOption> saleUnitFor(const SkladProduct& product) const;
    std::optional<qint64> defaultSaleCurrencyId() const;
    std::optional<qint64> saleCurrencyFor(const SkladProduct& product) const;
    std::optional<QString> salePriceFor(const SkladProduct& product) const;
    std::optional<QString> costFor(const SkladProduct& product) const;
    std::optional<ProductUnitOption> baseOf(const SkladProduct& product) const;

    bool operator==(const ProductTradeCatalog&) const = default;
};

struct UnitRatio {
    QString numerator;
    QString denominator;
    bool operator==(const UnitRatio&) const = default;
};

bool isPositiveUnitDecimal(QStringView text);
// base / unit in lowest terms, each part at most fifteen nines.
std::optional<UnitRatio> unitRatioFromDecimals(QStringView baseAmount, QStringView unitAmount);
// basePrice × numerator / denominator, rounded half up to at most 2 decimals.
std::optional<QString> unitPriceFromBase(const std::optional<QString>& basePrice, QStringView numerator,
                                         QStringView denominator);
// numerator / denominator when it is exact within 6 decimals.
std::optional<QString> exactUnitRatio(QStringView numerator, QStringView denominator);
// "1 quti = 12 dona", or "3 dona = 1 quti" when the ratio is not exact in decimals.
std::optional<QString> unitConversionLabel(QStringView baseLabel, QStringView denominator, QStringView numerator,
                                           QStringView unitLabel);
// "1,50" and "1.5" are the same amount; "02" and "2" are not, nor "1e3" and "1000".
bool sameTradeAmount(const std::optional<QString>& a, const std::optional<QString>& b);
bool isPieceUnitName(QStringView name);
bool isBoxUnitName(QStringView name);

// A pair of units of which one is a piece and the other a box of pieces.
struct PackagingConversion {
    bool firstIsPiece = false;

    static std::optional<PackagingConversion> forUnits(QStringView nameA, std::optional<qint64> idA, QStringView nameB,
                                                       std::optional<qint64> idB);
    // Pieces in one box as an integer text.
    std::optional<QString> count(QStringView numerator, QStringView denominator) const;
};
