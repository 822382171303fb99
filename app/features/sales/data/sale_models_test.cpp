#include "features/sales/data/sale_models.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

struct SpreadLine {
    double price;
    double quantity;
    bool precise;
};

QList<sales::SaleDiscountLine> spreadLines(const QList<SpreadLine>& in) {
    QList<sales::SaleDiscountLine> out;
    qint64 key = 1;
    for (const SpreadLine& l : in)
        out << sales::SaleDiscountLine{sales::PosLineKey(key++), l.price, l.quantity, l.precise};
    return out;
}

}  // namespace

Q_DECLARE_METATYPE(QList<SpreadLine>)
Q_DECLARE_METATYPE(std::optional<double>)

class SaleModelsTest : public QObject {
    Q_OBJECT
private slots:
    void discountSpreading_data() {
        QTest::addColumn<QList<SpreadLine>>("lines");
        QTest::addColumn<std::optional<double>>("amount");
        QTest::addColumn<std::optional<double>>("percent");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QList<qint64>>("keys");
        QTest::addColumn<QList<double>>("prices");
        const std::optional<double> none;
        const QList<SpreadLine> threeTens{{10, 1, false}, {10, 1, false}, {10, 1, false}};
        QTest::newRow("last line absorbs the cents") << threeTens << std::optional(10.0) << none << false
                                                     << QList<qint64>{1, 2, 3} << QList<double>{6.67, 6.67, 6.66};
        QTest::newRow("structured keeps 6 places")
            << QList<SpreadLine>{{12.5, 3, true}, {7, 2, false}} << std::optional(5.0) << none << false
            << QList<qint64>{1, 2} << QList<double>{11.286408, 6.32};
        QTest::newRow("amount 0 keeps prices")
            << threeTens << std::optional(0.0) << none << false << QList<qint64>{1, 2, 3} << QList<double>{10, 10, 10};
        QTest::newRow("amount equal to the total")
            << threeTens << std::optional(30.0) << none << true << QList<qint64>{} << QList<double>{};
        QTest::newRow("negative amount") << threeTens << std::optional(-1.0) << none << true << QList<qint64>{}
                                         << QList<double>{};
        QTest::newRow("free line left out") << QList<SpreadLine>{{0, 1, false}, {20, 1, false}} << std::optional(5.0)
                                            << none << false << QList<qint64>{2} << QList<double>{15};
        QTest::newRow("nothing eligible") << QList<SpreadLine>{{0, 1, false}} << std::optional(5.0) << none << false
                                          << QList<qint64>{} << QList<double>{};
        QTest::newRow("a line rounding to 0 refuses all")
            << QList<SpreadLine>{{0.01, 1, false}, {100, 1, false}} << std::optional(60.0) << none << true
            << QList<qint64>{} << QList<double>{};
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
        if (!r) return;
        QList<qint64> gotKeys;
        QList<double> gotPrices;
        for (const auto& [key, price] : *r) {
            gotKeys << key.productId().value_or(-1);
            gotPrices << price;
        }
        QCOMPARE(gotKeys, keys);
        QCOMPARE(gotPrices, prices);
    }

    void discountedTotalsAddUpToTheTarget() {
        const QList<sales::SaleDiscountLine> lines = spreadLines({{12.5, 3, true}, {7, 2, false}});
        const sales::LinePrices prices = *sales::discountedLinePrices(lines, 5.0, std::nullopt);
        double sum = 0;
        for (qsizetype i = 0; i < prices.size(); ++i) sum += sales::round2(prices[i].second * lines[i].quantity);
        QCOMPARE(sales::round2(sum), 46.5);
    }
};

BEXLORA_TEST(SaleModelsTest)
#include "sale_models_test.moc"
