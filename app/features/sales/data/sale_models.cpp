/*
 * Holds the arithmetic and conversions of a sale: spreading a discount over lines, turning the
 * cart into a sheet, totalling by currency, reading the payment and building a proforma receipt.
 * The cart becomes a CartSheet whose lines and items describe the same rows in the same order, and
 * such items feed the totals per currency and the receipt. A total and the typed amount then
 * become a CurrencyCheckout, which keeps the paid amount as two-decimal text. Input that can't be
 * used gives an empty optional, not an exception.
 */
#include "features/sales/data/sale_models.h"

#include "core/shop/strict_json.h"
#include "features/sales/presentation/sales_common.h"
#include "shared/format/amount_input.h"
#include "shared/format/number_text.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

#include <algorithm>
#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace sales {

// An empty list means there is nothing to change, while no value means the discount can't be
// applied. Percent goes first: when it is set, the amount is not looked at.
std::optional<LinePrices> discountedLinePrices(const QList<SaleDiscountLine>& lines, std::optional<double> amount,
                                               std::optional<double> percent) {
    QList<SaleDiscountLine> eligible;
    // Lines without a positive price and quantity get no new price and do not count towards the
    // base.
    for (const SaleDiscountLine& l : lines)
        if (l.price > 0 && l.quantity > 0) eligible << l;
    LinePrices out;
    if (eligible.isEmpty()) return out;

    if (percent) {
        if (!std::isfinite(*percent) || *percent < 0 || *percent > 100) return std::nullopt;
        for (const SaleDiscountLine& l : eligible) {
            // Kept to the line's decimals so the text sent stays short ("0.99", not 0.99000000000000001).
            const double price = roundTo(l.price * (100 - *percent) / 100, l.decimals());
            // One line that rounds down to nothing rejects the whole discount. This is also what
            // stops 100 percent, which passes the range check above.
            if (price <= 0) return std::nullopt;
            out.push_back({l.key, price});
        }
        return out;
    }
    if (!amount) return out;

    double base = 0;
    for (const SaleDiscountLine& l : eligible) base += l.baseSubtotal();
    // The amount must stay below the base, so at least something is left to pay.
    if (!std::isfinite(*amount) || *amount < 0 || *amount >= base) return std::nullopt;
    // A zero discount returns the prices as they are, without rounding them.
    if (*amount == 0) {
        for (const SaleDiscountLine& l : eligible) out.push_back({l.key, l.price});
        return out;
    }
    // The wanted total is fixed in cents first, and the line prices are then fitted to it.
    const double target = std::round((base - *amount) * 100) / 100;
    const double factor = target / base;
    double running = 0;
    for (qsizetype i = 0; i < eligible.size(); ++i) {
        const SaleDiscountLine& l = eligible.at(i);
        const bool last = i == eligible.size() - 1;
        // The last line takes what the others leave, so their rounding does not add up. With three
        // lines of 10, quantity 1 and two decimals, a discount of 1 gives target 29: the first two
        // become 9.67, running is 19.34 and the last is 9.66.
        const double price =
            last ? roundTo((target - running) / l.quantity, l.decimals()) : roundTo(l.price * factor, l.decimals());
        if (price <= 0) return std::nullopt;
        // Adds the rounded subtotal, not the exact share, so the last line makes up for what was
        // really charged.
        running += round2(price * l.quantity);
        out.push_back({l.key, price});
    }
    return out;
}

QString twoDecimalText(double x) {
    // Room for the largest double in fixed form: 309 digits, a sign, the point and two decimals.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 2);
    if (r.ec != std::errc()) return u"0.00"_s;
    QString text = QString::fromLatin1(buf, r.ptr - buf);
    // A tiny negative such as -0.001 rounds to "-0.00", and the sign is dropped.
    if (text == u"-0.00") text.remove(0, 1);
    return text;
}

namespace {
// A whole number without a fraction, else two decimals: how a line without texts reads.
QString sheetAmountText(double v) {
    // The size limit keeps the cast to qint64 in range and sends infinity to the other branch.
    if (std::floor(v) == v && std::abs(v) < 1e15) return QString::number(qint64(v));
    return QString::number(v, 'f', 2);
}
}  // namespace

// Walks the cart once and builds two records per line: a SheetLine in lines and a SalesCalcItem in
// items. They share expression, label, result and position, so a change to one of these must reach
// both.
CartSheet cartSheet(const PosCartState& cart) {
    const bool structured = cart.hasStructuredLines();
    CartSheet sheet;
    sheet.priceTier = cart.wholesale ? u"wholesale"_s : u"retail"_s;
    qint64 position = 0;
    for (const auto& [key, line] : cart.lines) {
        const QString quantityText = line.quantityText ? *line.quantityText : sheetAmountText(line.quantity);
        QString priceText;
        // The price text is taken from the typed text, then the override, then the tier price,
        // then 0. A quantity of 2 with no texts and a price of 12.5 gives "2*12.50".
        if (line.unitPriceText) {
            priceText = *line.unitPriceText;
        } else {
            std::optional<double> fallback = line.priceOverride;
            if (!fallback) fallback = line.tierPrice();
            priceText = sheetAmountText(round2(fallback.value_or(0)));
        }
        const QString expression = quantityText + u'*' + priceText;
        const QString label = line.product.label();
        const double result = line.subtotal();
        const std::optional<qint64> currency = line.effectiveCurrencyId();

        SheetLine out;
        out.expression = expression;
        out.label = label;
        out.result = result;
        out.position = position;
        // A line whose product id is not positive goes without product and quantity, leaving only
        // its expression, label and result.
        if (line.product.id > 0) {
            out.productId = line.product.id;
            out.quantityText = line.quantityText;
            out.quantity = line.quantity;
        }
        // The currency goes into the sheet line only if the cart has structured lines, while the
        // item below gets it either way.
        if (structured && currency) out.currencyId = currency;
        if (line.unitOption) {
            out.unit = SheetLine::Unit{line.unitOption->id, line.unitOption->version, line.unitPriceText};
        } else if (line.priceOverride) {
            const std::optional<double> tier = line.tierPrice();
            // A discount is reported only when the override is at or below a positive tier price;
            // a raised price carries none. Lines with a unit option never get here.
            if (tier && *tier > 0 && *line.priceOverride <= *tier) out.discountPercent = line.discountPercent();
        }
        sheet.lines << out;

        SalesCalcItem i;
        i.id = position;
        i.expression = expression;
        i.label = label;
        i.result = result;
        i.position = position;
        if (line.product.id >= 1) i.productId = line.product.id;
        if (line.unitOption) {
            i.productUnitId = line.unitOption->id;
            i.unitId = line.unitOption->unitId;
            i.unitVersion = line.unitOption->version;
            i.conversionNumerator = line.unitOption->baseUnitsNumerator;
            i.conversionDenominator = line.unitOption->baseUnitsDenominator;
        }
        i.currencyId = currency;
        // The first non-empty name wins: the unit's short name, its full name, then the product's
        // own unit label.
        for (const QString& name : {line.unitOption ? line.unitOption->shortName.value_or(QString()) : QString(),
                                    line.unitOption ? line.unitOption->name : QString(), line.product.unitLabel()})
            if (!name.isEmpty()) {
                i.unitNameSnapshot = name;
                break;
            }
        // Only the typed text is kept here, so a line without one leaves both quantities empty
        // even though the sheet line may hold the number.
        i.quantity = line.quantityText;
        i.enteredQuantity = line.quantityText;
        i.unitPrice = line.unitPriceText;
        sheet.items << i;
        ++position;
    }
    return sheet;
}

// One unit line is enough to make the whole sale structured; an empty list is not.
bool isStructuredSale(const QList<SalesCalcItem>& items) {
    for (const SalesCalcItem& item : items)
        if (item.isUnitLine()) return true;
    return false;
}

// Currencies appear in the order they are first met, and lines without one are left out. Results
// of 100 in currency 1, 5 in currency 2 and 50 in currency 1 give 150 and 5.
CurrencyTotals saleTotalsByCurrency(const QList<SalesCalcItem>& items) {
    CurrencyTotals totals;
    for (const SalesCalcItem& item : items) {
        if (!item.currencyId) continue;
        auto it =
            std::find_if(totals.begin(), totals.end(), [&](const auto& e) { return e.first == *item.currencyId; });
        if (it == totals.end())
            totals.push_back({*item.currencyId, item.result});
        else
            it->second += item.result;
    }
    return totals;
}

std::optional<CurrencyCheckout> CurrencyCheckout::fromInput(double total, qint64 currencyId, QStringView amountText,
                                                            QString paymentType) {
    QString compact = amountText.toString();
    compact.remove(u' ');
    std::optional<double> amount;
    // The payment type is checked first: "nasiya" pays 0 whatever was typed. Otherwise an empty
    // field, or one with only spaces, means the full total, so 24000 becomes "24000.00".
    if (paymentType == u"nasiya")
        amount = 0.0;
    else if (compact.isEmpty())
        amount = total;
    else
        amount = parseDecimalInput(amountText);
    if (!amount || !std::isfinite(*amount) || *amount < 0) return std::nullopt;
    // Written as a negated comparison so that zero and negative totals both fail.
    if (!std::isfinite(total) || !(total > 0)) return std::nullopt;
    return CurrencyCheckout{currencyId, total, std::move(paymentType), twoDecimalText(*amount)};
}

// Read back from the stored text, so the number matches the two decimals that are sent.
double CurrencyCheckout::paid() const { return format::parseNumberLiteral(amount).value_or(0); }

bool CurrencyCheckout::hasPayment() const { return paymentType != u"nasiya" && paid() > 0; }

Json CurrencyCheckout::paymentJson() const {
    return Json{
        {"currency_id", currencyId}, {"amount", amount.toStdString()}, {"payment_type", paymentType.toStdString()}};
}

// Carries the full total for the currency, unlike paymentJson, which carries the paid amount.
Json CurrencyCheckout::amountJson() const {
    return Json{{"currency_id", currencyId}, {"amount", twoDecimalText(total).toStdString()}};
}

SalePaymentSemantics salePaymentSemantics(QStringView paymentType, QStringView paidText, double total) {
    if (paymentType == u"nasiya") return {std::nullopt, true};
    // Read as every hand-typed amount: "12,50" is 12.5. A typed 0 means nothing is paid now,
    // as the payment section and the summary show it.
    std::optional<double> paid = parseDecimalInput(paidText);
    // A negative or non-finite amount is treated like unreadable text: no paid value, and the flag
    // below stays false.
    if (paid && (!std::isfinite(*paid) || *paid < 0)) paid.reset();
    // The margin of half a hundredth absorbs floating-point noise: for a total of 100, paying
    // 99.996 counts as full and 99.99 does not.
    return {paid, paid && total > *paid + 0.005};
}

ReceiptData proformaReceipt(std::optional<ReceiptClient> client, const QString& currencyCode,
                            const QMap<qint64, QString>& codes, qint64 currencyId, const QList<SalesCalcItem>& lines,
                            const QString& name, double total, std::optional<ReceiptShop> shop, const QDateTime& now) {
    ReceiptData r;
    // The proforma carries id 0, and its date comes from the caller's clock converted to local
    // time.
    r.id = 0;
    r.baseAmount = total;
    r.currencyCode = currencyCode;
    r.currencyId = currencyId;
    r.date = now.toLocalTime();
    r.shop = std::move(shop);
    r.client = std::move(client);
    r.name = name;
    for (const SalesCalcItem& line : lines) {
        ReceiptItem item;
        item.label = line.label;
        item.expression = line.expression;
        item.result = line.result;
        item.productId = line.productId;
        // Text that does not read as a number leaves the quantity empty, while the entered text is
        // still kept below.
        if (line.quantity) item.quantity = format::parseNumberLiteral(*line.quantity);
        item.currencyId = line.currencyId;
        item.productUnitId = line.productUnitId;
        item.unitNameSnapshot = line.unitNameSnapshot;
        item.enteredQuantity = line.enteredQuantity ? line.enteredQuantity : line.quantity;
        item.unitPrice = line.unitPrice;
        // A line with no currency, or one missing from codes, shows the receipt's own currency
        // code.
        item.currencyCode =
            line.currencyId && codes.contains(*line.currencyId) ? codes.value(*line.currencyId) : currencyCode;
        r.items << item;
    }
    return r;
}

}  // namespace sales
