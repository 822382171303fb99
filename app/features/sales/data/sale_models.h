#pragma once
// The sales sheets a sale is written to before checkout, what the checkout receives, and the
// spreading of a sale discount over line prices.
#include "features/sales/data/pos_cart.h"
#include "shared/models/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>
#include <utility>

namespace sales {

struct SalesCalcList {
    qint64 id = 0;

    static SalesCalcList fromJson(const Json& data);
    bool operator==(const SalesCalcList&) const = default;
};

struct SalesCalcItem {
    qint64 id = 0;
    QString expression;
    std::optional<QString> label;
    double result = 0;
    qint64 position = 0;
    std::optional<qint64> productId;
    std::optional<qint64> productUnitId;
    std::optional<qint64> unitId;
    std::optional<qint64> unitVersion;
    std::optional<qint64> currencyId;
    std::optional<qint64> baseUnitId;
    std::optional<QString> unitNameSnapshot;
    std::optional<QString> conversionNumerator;
    std::optional<QString> conversionDenominator;
    std::optional<QString> quantity;
    std::optional<QString> enteredQuantity;
    std::optional<QString> baseQuantity;
    std::optional<QString> unitPrice;

    bool isUnitLine() const { return productUnitId.has_value(); }
    static SalesCalcItem fromJson(const Json& o);
    bool operator==(const SalesCalcItem&) const = default;
};

// What a sale hands to the checkout dialog.
struct SalesCalcSaveDebtArgs {
    std::optional<qint64> listId;
    QList<SalesCalcItem> items;
    double total = 0;
    std::optional<qint64> clientId;
    std::optional<QString> clientName;
    std::optional<QString> clientPhone;

    bool operator==(const SalesCalcSaveDebtArgs&) const = default;
};

struct SaleDiscountLine {
    PosLineKey key;
    double price = 0;  // undiscounted unit price
    double quantity = 0;
    bool precise = false;  // a structured line: prices keep 6 decimals, else 2

    double baseSubtotal() const { return round2(price * quantity); }
    int decimals() const { return precise ? 6 : 2; }
};

using LinePrices = QList<std::pair<PosLineKey, double>>;

// New unit prices for the eligible lines (price and quantity above 0), in line order; none when
// the percent or amount is out of range or a line's price would round to 0 or less. Percent wins
// when both are given. Prices are rounded to each line's decimals, so their texts stay short.
std::optional<LinePrices> discountedLinePrices(const QList<SaleDiscountLine>& lines, std::optional<double> amount,
                                               std::optional<double> percent);

}  // namespace sales
