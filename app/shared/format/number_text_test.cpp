/*
 * Checks doubleText and plainNumberText against tables of values and expected texts, and feeds
 * each doubleText result back through parseNumberLiteral. QtTest runs a test slot once for each
 * row of the slot with the same name plus "_data", and QFETCH finds columns by name, so the
 * variables must be named like the columns.
 */
#include "shared/format/number_text.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace format;

class NumberTextTest : public QObject {
    Q_OBJECT
private slots:
    void doubleTextIsShortestAndKeepsTheKind_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 12.0 << u"12.0"_s;
        QTest::newRow("2500.0") << 2500.0 << u"2500.0"_s;
        QTest::newRow("tenth") << 0.1 << u"0.1"_s;
        // The sum is not the double nearest 0.3, so seventeen digits are needed to read it back.
        QTest::newRow("sum of tenths") << 0.1 + 0.2 << u"0.30000000000000004"_s;
        QTest::newRow("negative") << -1.5 << u"-1.5"_s;
        QTest::newRow("zero") << 0.0 << u"0.0"_s;
        QTest::newRow("negative zero") << -0.0 << u"-0.0"_s;
        // This row and the next sit on either side of the switch to the exponent form for small
        // values, as the 1e20 and 1e21 rows do for large ones.
        QTest::newRow("small fixed") << 0.000001 << u"0.000001"_s;
        QTest::newRow("small exponent") << 1.5e-7 << u"1.5e-7"_s;
        QTest::newRow("large fixed") << 1e20 << u"100000000000000000000.0"_s;
        QTest::newRow("large exponent") << 1e21 << u"1e+21"_s;
        QTest::newRow("many digits") << 123456.789 << u"123456.789"_s;
    }
    void doubleTextIsShortestAndKeepsTheKind() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(doubleText(value), text);
        // No row holds -999, so a text the parser refuses fails the comparison.
        QCOMPARE(parseNumberLiteral(text).value_or(-999), value);
    }

    void plainNumberTextDropsTheFractionOfWholeValues_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 12000.0 << u"12000"_s;
        QTest::newRow("negative zero") << -0.0 << u"0"_s;
        QTest::newRow("negative whole") << -3.0 << u"-3"_s;
        // The zeros are padding after the single digit "1", not digits of a converted integer.
        QTest::newRow("beyond 2^53") << 1e20 << u"100000000000000000000"_s;
        QTest::newRow("fraction") << 2.5 << u"2.5"_s;
        QTest::newRow("tiny") << 1.5e-7 << u"1.5e-7"_s;
        QTest::newRow("one millionth") << 0.000001 << u"0.000001"_s;
    }
    void plainNumberTextDropsTheFractionOfWholeValues() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(plainNumberText(value), text);
    }
};

BEXLORA_TEST(NumberTextTest)
#include "number_text_test.moc"
