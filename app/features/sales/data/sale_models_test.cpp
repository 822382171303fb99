/*
 * Pins down the arithmetic of a sale with worked numbers: spreading a discount over line prices,
 * reading typed payments, summing by currency, describing lines and building a receipt before
 * payment. The larger topics are table-driven, with a slot ending in _data filling rows that Qt
 * Test feeds one by one to the slot of the same name without that ending. Columns are matched by
 * the text of their names, so a column and its QFETCH variable have to be renamed together. The
 * slots share no state, so their order does not matter.
 */
#include "features/sales/data/sale_models.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// A discount line without its key, so a table row can be written as three plain values;
// spreadLines supplies the keys.
struct SpreadLine {
    double price;
    double quantity;
    bool precise;
};

// Keys are product ids counted from 1 in input order, which lets a row name the lines it expects
// back: when the first of two lines is dropped, the expected keys are just 2.
QList<sales::SaleDiscountLine> spreadLines(const QList<SpreadLine>& in) {
    QList<sales::SaleDiscountLine> out;
    qint64 key = 1;
    for (const SpreadLine& l : in)
        out << sales::SaleDiscountLine{sales::PosLineKey(key++), l.price, l.quantity, l.precise};
    return out;
}

}  // namespace

// QFETCH and addColumn pass values through QVariant, which needs these as metatypes. The macro
// specialises a Qt template, so it has to stand outside any namespace.
Q_DECLARE_METATYPE(QList<SpreadLine>)
Q_DECLARE_METATYPE(std::optional<double>)

class SaleModelsTest : public QObject {
    Q_OBJECT
private slots:
    void discountSpreading_data() {
        QTest::addColumn<QList<SpreadLine>>("lines");
        QTest::addColumn<std::optional<double>>("amount");
        QTest::addColumn<std::optional<double>>("percent");
        // When true, the whole discount is expected to be turned down and the keys and prices of
        // the row are not looked at.
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QList<qint64>>("keys");
        QTest::addColumn<QList<double>>("prices");
        const std::optional<double> none;
        const QList<SpreadLine> threeTens{{10, 1, false}, {10, 1, false}, {10, 1, false}};
        // The target is 30 - 10 = 20. Each line scales to 10 * 20 / 30 = 6.67, and the last takes
        // what is left, 20 - 2 * 6.67 = 6.66, so the sum is exact.
        QTest::newRow("last line absorbs the cents") << threeTens << std::optional(10.0) << none << false
                                                     << QList<qint64>{1, 2, 3} << QList<double>{6.67, 6.67, 6.66};
        // The base is 37.5 + 14 = 51.5 and the target 46.5. The first price becomes 12.5 * 46.5 /
        // 51.5 = 11.286408, a subtotal of 33.86; the second line gets the remaining 12.64, or 6.32
        // for each of its 2.
        QTest::newRow("structured keeps 6 places")
            << QList<SpreadLine>{{12.5, 3, true}, {7, 2, false}} << std::optional(5.0) << none << false
            << QList<qint64>{1, 2} << QList<double>{11.286408, 6.32};
        QTest::newRow("amount 0 keeps prices")
            << threeTens << std::optional(0.0) << none << false << QList<qint64>{1, 2, 3} << QList<double>{10, 10, 10};
        // A discount as large as the sale would leave nothing to pay, so it is refused, while an
        // amount of 0 above is accepted.
        QTest::newRow("amount equal to the total")
            << threeTens << std::optional(30.0) << none << true << QList<qint64>{} << QList<double>{};
        QTest::newRow("negative amount") << threeTens << std::optional(-1.0) << none << true << QList<qint64>{}
                                         << QList<double>{};
        // The line priced 0 takes no share and is missing from the result, so the second line
        // carries the whole 5 and ends at 15.
        QTest::newRow("free line left out") << QList<SpreadLine>{{0, 1, false}, {20, 1, false}} << std::optional(5.0)
                                            << none << false << QList<qint64>{2} << QList<double>{15};
        // With no eligible line the answer is an empty list, not a refusal; callers have to tell
        // the two apart.
        QTest::newRow("nothing eligible") << QList<SpreadLine>{{0, 1, false}} << std::optional(5.0) << none << false
                                          << QList<qint64>{} << QList<double>{};
        // The target is 100.01 - 60 = 40.01, so the first price scales to about 0.004 and rounds
        // to 0.00. One such line refuses the discount for the other lines too.
        QTest::newRow("a line rounding to 0 refuses all")
            << QList<SpreadLine>{{0.01, 1, false}, {100, 1, false}} << std::optional(60.0) << none << true
            << QList<qint64>{} << QList<double>{};
        // Ten percent gives 0.99 and 11.25. Had the amount of 1 been used, the prices would differ
        // from these.
        QTest::newRow("percent wins over amount")
            << QList<SpreadLine>{{1.1, 1, false}, {12.5, 2, true}} << std::optional(1.0) << std::optional(10.0) << false
            << QList<qint64>{1, 2} << QList<double>{0.99, 11.25};
        QTest::newRow("percent 0") << QList<SpreadLine>{{12.345678, 1, true}} << none << std::optional(0.0) << false
                                   << QList<qint64>{1} << QList<double>{12.345678};
        QTest::newRow("percent 100 would price at 0")
            << threeTens << none << std::optional(100.0) << true << QList<qint64>{} << QList<double>{};
        QTest::newRow("percent above 100")
            << threeTens << none << std::optional(100.5) << true << QList<qint64>{} << QList<double>{};
        QTest::newRow("percent below 0") << threeTens << none << std::optional(-1.0) << true << QList<qint64>{}
                                         << QList<double>{};
    }
    void discountSpreading() {
        QFETCH(QList<SpreadLine>, lines);
        QFETCH(std::optional<double>, amount);
        QFETCH(std::optional<double>, percent);
        QFETCH(bool, refused);
        QFETCH(QList<qint64>, keys);
        QFETCH(QList<double>, prices);
        const std::optional<sales::LinePrices> r = sales::discountedLinePrices(spreadLines(lines), amount, percent);
        QCOMPARE(!r, refused);
        // A refused row has no prices to compare, and reading through the empty optional would be
        // undefined.
        if (!r) return;
        QList<qint64> gotKeys;
        QList<double> gotPrices;
        for (const auto& [key, price] : *r) {
            // A key without a product id shows up as -1, which no row expects, so it fails the
            // comparison.
            gotKeys << key.productId().value_or(-1);
            gotPrices << price;
        }
        QCOMPARE(gotKeys, keys);
        QCOMPARE(gotPrices, prices);
    }

    // Rounded subtotals have to meet the target to the cent: 33.86 + 12.64 = 46.5, which is 51.5
    // less the discount of 5. Prices are paired with lines by index, which works because both
    // lines are eligible and none is dropped.
    void discountedTotalsAddUpToTheTarget() {
        const QList<sales::SaleDiscountLine> lines = spreadLines({{12.5, 3, true}, {7, 2, false}});
        const sales::LinePrices prices = *sales::discountedLinePrices(lines, 5.0, std::nullopt);
        double sum = 0;
        for (qsizetype i = 0; i < prices.size(); ++i) sum += sales::round2(prices[i].second * lines[i].quantity);
        QCOMPARE(sales::round2(sum), 46.5);
    }

    // A typed amount reads as every hand-typed amount: a comma is the decimal point.
    void currencyPaymentFromInput_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("amount");  // empty: refused
        QTest::addColumn<bool>("hasPayment");
        QTest::newRow("decimal comma") << u"12,50"_s << u"cash"_s << 100.0 << u"12.50"_s << true;
        QTest::newRow("grouped with spaces") << u" 1 000,5 "_s << u"card"_s << 2000.0 << u"1000.50"_s << true;
        // The amount paid is the total rounded to cents, so 99.999 is sent as 100.00.
        QTest::newRow("empty pays the total") << u""_s << u"cash"_s << 99.999 << u"100.00"_s << true;
        // The typed 500 is ignored for this payment type.
        QTest::newRow("credit pays nothing") << u"500"_s << u"nasiya"_s << 700.0 << u"0.00"_s << false;
        QTest::newRow("zero pays nothing") << u"0"_s << u"cash"_s << 700.0 << u"0.00"_s << false;
        // The comma turns into a second decimal point, which leaves text that is no number.
        QTest::newRow("a comma never groups") << u"1,234.5"_s << u"cash"_s << 2000.0 << QString() << false;
        QTest::newRow("no positive total") << u"5"_s << u"cash"_s << 0.0 << QString() << false;
    }
    void currencyPaymentFromInput() {
        QFETCH(QString, text);
        QFETCH(QString, type);
        QFETCH(double, total);
        QFETCH(QString, amount);
        QFETCH(bool, hasPayment);
        const auto p = sales::CurrencyCheckout::fromInput(total, 7, text, type);
        // An empty expected amount stands for refusal, as an accepted payment has at least "0.00".
        QCOMPARE(p.has_value(), !amount.isEmpty());
        if (!p) return;
        QCOMPARE(p->amount, amount);
        QCOMPARE(p->hasPayment(), hasPayment);
        QCOMPARE(
            p->paymentJson().dump(),
            Json({{"currency_id", 7}, {"amount", amount.toStdString()}, {"payment_type", type.toStdString()}}).dump());
        QCOMPARE(p->amountJson().dump(),
                 Json({{"currency_id", 7}, {"amount", sales::twoDecimalText(total).toStdString()}}).dump());
    }

    void simplePaymentSemantics_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("paid");
        QTest::addColumn<bool>("debt");
        QTest::newRow("decimal comma") << u"cash"_s << u"12,50"_s << std::optional(12.5) << true;
        // The total is 100 in every row. A shortfall under half a cent counts as paid in full, and
        // the next row, short by 0.006, leaves a debt.
        QTest::newRow("0.004 short is paid") << u"cash"_s << u"99.996"_s << std::optional(99.996) << false;
        QTest::newRow("0.006 short is debt") << u"cash"_s << u"99.994"_s << std::optional(99.994) << true;
        QTest::newRow("empty pays the total") << u"card"_s << u""_s << std::optional<double>() << false;
        // A typed 0 differs from an empty field: it is kept as a paid amount of 0 and leaves the
        // whole total as debt.
        QTest::newRow("a typed 0 pays nothing") << u"cash"_s << u"0"_s << std::optional(0.0) << true;
        QTest::newRow("more than the total") << u"cash"_s << u"120"_s << std::optional(120.0) << false;
        QTest::newRow("credit") << u"nasiya"_s << u"50"_s << std::optional<double>() << true;
    }
    void simplePaymentSemantics() {
        QFETCH(QString, type);
        QFETCH(QString, text);
        QFETCH(std::optional<double>, paid);
        QFETCH(bool, debt);
        const sales::SalePaymentSemantics s = sales::salePaymentSemantics(type, text, 100);
        QCOMPARE(s.paidAmount, paid);
        QCOMPARE(s.isDebt, debt);
    }

    void totalsKeepTheOrderOfFirstOccurrence() {
        auto line = [](std::optional<qint64> currency, double result) {
            sales::SalesCalcItem i;
            i.currencyId = currency;
            i.result = result;
            return i;
        };
        // Currency 2 comes first because it occurs first, although its id is larger, and collects
        // 10 + 2.5 = 12.5. The 99 without a currency is in neither sum.
        const sales::CurrencyTotals totals =
            sales::saleTotalsByCurrency({line(2, 10), line(1, 5), line(std::nullopt, 99), line(2, 2.5)});
        QCOMPARE(totals, (sales::CurrencyTotals{{2, 12.5}, {1, 5}}));
    }

    void descriptionOfTheLines() {
        sales::SalesCalcItem a;
        a.label = u"  Tea "_s;
        a.expression = u"2*6000"_s;
        a.result = 12000;
        sales::SalesCalcItem b;
        b.label = u" "_s;
        b.expression = u"1.5*8.2"_s;
        b.result = 12.30;
        // Labels are trimmed, and a blank one is replaced by the line's place in the list, counted
        // from 1.
        QCOMPARE(sales::formatItemsAsDescription({a, b}), u"Tea: 2*6000 = 12 000\nItem 2: 1.5*8.2 = 12.3"_s);
    }

    void proformaReceiptOfTheLines() {
        sales::SalesCalcItem a;
        a.label = u"Rice"_s;
        a.expression = u"2*15"_s;
        a.result = 30;
        a.productId = 4;
        a.productUnitId = 9;
        a.currencyId = 2;
        a.quantity = u"2"_s;
        a.enteredQuantity = u"2"_s;
        a.unitPrice = u"15.000000"_s;
        a.unitNameSnapshot = u"kg"_s;
        sales::SalesCalcItem b;
        b.expression = u"1*100"_s;
        b.result = 100;
        b.currencyId = 5;  // no code known
        const QDateTime now(QDate(2024, 5, 1), QTime(10, 0));
        // Currency 5 is not in the code map, so the second line falls back to the code given for
        // the sale, UZS, while the first finds USD.
        const ReceiptData r = sales::proformaReceipt(std::nullopt, u"UZS"_s, {{2, u"USD"_s}}, 1, {a, b}, u"Ro'yxat"_s,
                                                     130, std::nullopt, now);
        QCOMPARE(r.id, 0);
        QCOMPARE(r.name, std::optional(u"Ro'yxat"_s));
        QVERIFY(!r.client);
        QCOMPARE(r.baseAmount, 130.0);
        QCOMPARE(r.items.size(), 2);
        QCOMPARE(r.items[0].currencyCode, std::optional(u"USD"_s));
        QCOMPARE(r.items[0].quantity, std::optional(2.0));
        QCOMPARE(r.items[0].unitPrice, std::optional(u"15.000000"_s));
        QVERIFY(r.items[0].isStructured());
        QCOMPARE(r.items[1].currencyCode, std::optional(u"UZS"_s));
        // The factors of "1*100" are not read for a quantity here; a line without a quantity text
        // prints without one.
        QVERIFY(!r.items[1].quantity);
        QVERIFY(!r.paymentType && !r.paidAmount);
    }
};

BEXLORA_TEST(SaleModelsTest)
#include "sale_models_test.moc"
