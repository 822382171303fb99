// Timing of the trade-decimal display formatter over a warehouse-sized page of prices and over
// values far past 64 bits. Built, not run by CTest: `bench_trade_decimal` (add -iterations N).
#include "shared/format/trade_decimal.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class TradeDecimalBench : public QObject {
    Q_OBJECT
    QList<QString> prices_;
    QList<QString> longValues_;
    QList<double> doubles_;

private slots:
    void initTestCase() {
        // Prices as the service writes them: whole sums, two and six fixed places, quantities.
        const char* const shapes[] = {"%1", "%1.%2", "%1.%2000", "0.%2", "%1.500000"};
        for (int i = 0; i < 10000; ++i) {
            const QString whole = QString::number((i * 7919) % 25000000 + 1);
            const QString cents = QString::number(10 + (i * 31) % 90);
            prices_.append(QString::fromLatin1(shapes[i % 5]).replace(u"%1"_s, whole).replace(u"%2"_s, cents));
            doubles_.append(double((i * 7919) % 2500000) / 100.0);
        }
        for (int i = 0; i < 1000; ++i) {
            QString v;
            for (int d = 0; d < 100; ++d) v += QChar(u'1' + (d * 7 + i) % 9);
            v.insert(90, u'.');
            longValues_.append(v);
        }
    }

    void typicalPrices() {
        qsizetype total = 0;
        QBENCHMARK {
            for (const QString& p : std::as_const(prices_)) total += format::formatTradeDisplayDecimal(p).size();
        }
        QVERIFY(total > 0);
    }

    void typicalDoubles() {
        qsizetype total = 0;
        QBENCHMARK {
            for (double p : std::as_const(doubles_)) total += format::formatTradeDisplayDecimal(p).size();
        }
        QVERIFY(total > 0);
    }

    void hundredDigitValues() {
        qsizetype total = 0;
        QBENCHMARK {
            for (const QString& v : std::as_const(longValues_)) total += format::formatTradeDisplayDecimal(v).size();
        }
        QVERIFY(total > 0);
    }
};

QTEST_GUILESS_MAIN(TradeDecimalBench)
#include "trade_decimal_bench.moc"
