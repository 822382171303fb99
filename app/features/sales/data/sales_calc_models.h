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

// Which side of a "a*b" line is the pieces. The calculator writes a price times a quantity
// (12000*3); the point of sale and a sale edit write the quantity first (3*12000).
enum class CalcOrder { PriceFirst, QuantityFirst };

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
    // Not on the wire: how the expression reads once its stored quantity is gone (see
    // salesCalcEditedExpression).
    CalcOrder order = CalcOrder::PriceFirst;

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
    // any other form. Its parts must be plain numbers: "12000*3kg" has none. With QuantityFirst
    // the form is quantity*price.
    static std::optional<double> soldQuantity(QStringView expression, CalcOrder order = CalcOrder::PriceFirst);
};

// The pieces a free line sells: the quantity it stores (a line the point of sale or a sale edit
// wrote), else its expression read in the line's order; none when a stored quantity is not a
// positive number.
std::optional<double> salesCalcSoldQuantity(const SalesCalcItem& item);

// A free line with a new expression. A stored quantity belonged to the old expression, so it
// goes; the line keeps reading in the order its writer used, which the stored quantity tells
// (3*11200 that stored 3 is quantity first).
SalesCalcItem salesCalcEditedExpression(SalesCalcItem item, QString expression);

// A product's last expression made to read as this calculator writes, price first: "3*11200"
// of a product priced 11200 gives "11200*3". Left as it is when the price does not tell the
// two factors apart.
QString salesCalcPriceFirst(const QString& expression, double price);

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
