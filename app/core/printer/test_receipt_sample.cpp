/*
 * Fills a receipt from four fixed lines, so that the ordinary receipt builders can render it
 * without a sale. Each line's product is computed exactly as a decimal text, and those texts are
 * then summed for the receipt's base amount. Only the time, the title and the paper width text
 * come from the caller.
 */
#include "core/printer/test_receipt_sample.h"

#include "core/printer/printer_texts.h"
#include "shared/format/trade_decimal.h"

#include <gmpxx.h>

using namespace Qt::StringLiterals;

namespace TestReceiptSample {
namespace {

struct SampleLine {
    const char16_t* name;
    const char* quantity;
    const char* price;
    const char16_t* unit;
    qint64 unitId;
};

// The exact product, written with six decimals: "8" × "126000" -> "1008000.000000".
QString sampleProduct(const char* quantity, const char* price) {
    // Whole-number arithmetic keeps the product exact: 8 × 126000 × 1000000 = 1008000000000, and a
    // point before the last six digits gives "1008000.000000". Both texts must be whole numbers,
    // as a decimal point would not parse.
    const mpz_class micros = mpz_class(quantity) * mpz_class(price) * 1000000;
    std::string digits = micros.get_str(10);
    // Seven digits at least, so that one stands before the point: a product of 0 becomes "0000000"
    // and then "0.000000".
    if (digits.size() < 7) digits.insert(0, 7 - digits.size(), '0');
    digits.insert(digits.size() - 6, 1, '.');
    return QString::fromStdString(digits);
}

}  // namespace

ReceiptData build(const QDateTime& time, const QString& title, const QString& paperWidthLabel, int paperWidthMm,
                  const std::optional<QString>& paper) {
    static const SampleLine lines[] = {{u"Go'sht", "8", "126000", u"kg", 1},
                                       {u"Сут", "2", "25000", u"Dona", 2},
                                       {u"Non", "10", "1500", u"Dona", 3},
                                       {u"Қатиқ", "1", "12000", u"Dona", 4}};
    ReceiptData r;
    QList<QString> results;
    for (const SampleLine& l : lines) {
        ReceiptItem item;
        item.label = QString::fromUtf16(l.name);
        item.enteredQuantity = QString::fromLatin1(l.quantity);
        item.unitPrice = QString::fromLatin1(l.price);
        item.resultText = sampleProduct(l.quantity, l.price);
        // The number is read from the exact text, so both fields describe the same product.
        item.result = item.resultText->toDouble();
        item.unitNameSnapshot = QString::fromUtf16(l.unit);
        item.productUnitId = l.unitId;
        item.currencyId = 1;
        item.currencyCode = u"UZS"_s;
        results.push_back(*item.resultText);
        r.items.push_back(item);
    }
    // 1008000 + 50000 + 15000 + 12000 = 1085000, summed as decimals and turned into a double only
    // once, at the end.
    r.baseAmount = format::sumTradeDecimals(results).toDouble();
    ReceiptShop shop;
    shop.name = title;
    shop.phoneNumber = paperWidthLabel + u": "_s + (paper ? *paper : QString::number(paperWidthMm) + u"mm"_s);
    r.shop = shop;
    r.name = u"TEST"_s;
    r.currencyCode = u"UZS"_s;
    r.currencyId = 1;
    r.date = time;
    r.createdBy = ReceiptCreator{0, u"Bexlora"_s};
    r.qrUrl = printsites::serviceWebBase();
    return r;
}

}  // namespace TestReceiptSample
