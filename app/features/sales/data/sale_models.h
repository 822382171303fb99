#pragma once
// The lines a cart writes to its sheet before checkout, the payments at checkout, and the
// spreading of a sale discount over line prices.
#include "core/printer/receipt_models.h"
#include "features/sales/data/pos_cart.h"
#include "features/sales/data/sales_calc_models.h"
#include "shared/models/json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <optional>
#include <utility>

namespace sales {

// One line of a sheet as the batch sync writes it. The quantity goes as its text when the
// line has one, else as a number; product, currency, unit and discount only when present.
struct SheetLine {
    struct Unit {
        qint64 productUnitId = 0;
        qint64 version = 0;
        std::optional<QString> price;  // null when the line has no price text
        bool operator==(const Unit&) const = default;
    };
    QString expression;
    QString label;
    double result = 0;
    qint64 position = 0;
    std::optional<qint64> productId;  // with the quantity
    std::optional<QString> quantityText;
    double quantity = 0;
    std::optional<qint64> currencyId;
    std::optional<Unit> unit;
    std::optional<double> discountPercent;

    bool operator==(const SheetLine&) const = default;
};

// The cart written to a sheet: the lines sent, and the items a sheet of simple lines is shown
// as without reading it back (id = position).
struct CartSheet {
    QList<SheetLine> lines;
    QList<SalesCalcItem> items;
    std::optional<QString> priceTier;
};
CartSheet cartSheet(const PosCartState& cart);

// The sheet's lines and the cart's total after the caller changed prices on the sheet.
struct SaleResync {
    QList<SalesCalcItem> items;
    double total = 0;
    bool operator==(const SaleResync&) const = default;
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

// ---- Payments at checkout ----

// A sale with at least one unit line is paid per currency; any other is one total in the
// shop's default currency.
bool isStructuredSale(const QList<SalesCalcItem>& items);

// Sum of the lines' results by currency id, in the order the currencies first occur; lines
// without a currency are left out.
using CurrencyTotals = QList<std::pair<qint64, double>>;
CurrencyTotals saleTotalsByCurrency(const QList<SalesCalcItem>& items);

// The payment of one currency of a structured sale.
struct CurrencyCheckout {
    qint64 currencyId = 0;
    double total = 0;
    QString paymentType;
    QString amount;  // paid now, exactly two decimals; "0.00" on credit

    // The typed amount is read as every hand-typed amount is (a comma is the decimal point,
    // spaces ignored); empty pays the whole total, "nasiya" pays nothing. None when the text is
    // no number, is negative, or the total is not a positive number.
    static std::optional<CurrencyCheckout> fromInput(double total, qint64 currencyId, QStringView amountText,
                                                     QString paymentType);
    double paid() const;
    bool hasPayment() const;
    // {"currency_id", "amount", "payment_type"}
    Json paymentJson() const;
    // {"currency_id", "amount": the total with two decimals}
    Json amountJson() const;

    bool operator==(const CurrencyCheckout&) const = default;
};

// A simple sale's payment as typed: paidAmount is none when nothing usable was typed (the whole
// total is paid), and isDebt says part of the total stays as the client's debt.
struct SalePaymentSemantics {
    std::optional<double> paidAmount;
    bool isDebt = false;
    bool operator==(const SalePaymentSemantics&) const = default;
};
SalePaymentSemantics salePaymentSemantics(QStringView paymentType, QStringView paidText, double total);

// The list printed before a sale is recorded: the lines as they stand, no id, no payment.
ReceiptData proformaReceipt(std::optional<ReceiptClient> client, const QString& currencyCode,
                            const QMap<qint64, QString>& codes, qint64 currencyId, const QList<SalesCalcItem>& lines,
                            const QString& name, double total, std::optional<ReceiptShop> shop, const QDateTime& now);

// x with exactly two decimals, halves of the binary value as printf rounds them ("12.50").
QString twoDecimalText(double x);

}  // namespace sales
