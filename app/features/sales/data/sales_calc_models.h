#pragma once
// The sales calculator's sheets as the service keeps them: the sheet, its lines, the sale made
// from it, the products offered as line names, and the arithmetic of a line.
#include "core/network/api_result.h"
#include "shared/models/json.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>

#include <optional>

namespace sales {

// The sale made from a sheet, as the service marks it and as the program keeps it locally.
struct SalesCalcSoldMark {
    qint64 debtId = 0;
    QString reference;  // "#" and the debt id when the service sends none
    std::optional<qint64> clientId;
    std::optional<QString> clientName;

    // None unless the value is an object whose "debt_id" is a JSON integer.
    static std::optional<SalesCalcSoldMark> fromJson(const Json& value);
    // {"debt_id", "reference"}, then "client_id" and "client_name" when known.
    Json toJson() const;
    bool operator==(const SalesCalcSoldMark&) const = default;
};

struct SalesCalcList {
    qint64 id = 0;
    std::optional<QString> name;  // a new sheet has none
    qint64 itemsCount = 0;
    std::optional<SalesCalcSoldMark> lastSale;  // "last_sale"

    static SalesCalcList fromJson(const Json& data);
    bool operator==(const SalesCalcList&) const = default;
};

// One line of a sheet. A line with a product unit was entered in that unit (the point of sale
// writes such lines); any other line's result is the value of its expression.
struct SalesCalcItem {
    qint64 id = 0;  // negative while the line exists only here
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

// A product offered as a line's name.
struct ShopProduct {
    qint64 id = 0;
    QString name;
    std::optional<double> price;
    std::optional<QString> code;
    std::optional<QString> lastExpression;
    std::optional<double> lastResult;

    // Throws ParseError when "id" is not a number, or "name" or "last_expression" is neither
    // text nor null: one such product fails the whole answer.
    static ShopProduct fromJson(const Json& o);
    bool operator==(const ShopProduct&) const = default;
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

// The arithmetic of a free line: numbers with + - * /, "*" and "/" first, no brackets. Neither
// operation fails: what cannot be computed is 0, or has no quantity.
class ExpressionEvaluator {
public:
    // Characters other than digits, the point and the operators are skipped, and the digits
    // around them join ("12a34" is 1234); a division by zero makes the whole value 0.
    static double evaluate(QStringView expression);
    // The pieces a line of the form price or price*quantity sells (1 for a bare price); none for
    // any other form. Its parts must be plain numbers: "12000*3kg" has none.
    static std::optional<double> soldQuantity(QStringView expression);
};

// The batch that writes a calculator sheet: its lines with a non-blank expression, in order,
// positions counting only those. A free line linked to a product sends its sold quantity when
// stock is deducted; free lines name a currency (theirs, else the default) only beside unit
// lines, which always send their unit, currency, quantity and price.
Json salesCalcBatchItems(const QList<SalesCalcItem>& items, bool deductStock, std::optional<qint64> defaultCurrencyId);

// The keys of a failed answer's "errors" object, in the order sent; none when the answer has
// no such object.
std::optional<QStringList> salesCalcErrorKeys(const ApiFailure& failure);

// One line per item: "label: expression = result"; a whole result grouped by threes ("12 000"),
// another with its trailing zeros cut ("12.5"). A blank label reads "Item <n>".
QString formatItemsAsDescription(const QList<SalesCalcItem>& items);

}  // namespace sales
