/*
 * Checks ExactDecimal through its text form: first what parse accepts and refuses, then sums,
 * products and rounding that have to come out exact. An empty expected text stands for a refusal,
 * which works because a parsed value has at least one digit in its text.
 */
#include "shared/format/exact_decimal.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include <limits>

using namespace Qt::StringLiterals;
using format::ExactDecimal;

class ExactDecimalTest : public QObject {
    Q_OBJECT
private slots:
    void readsAndWritesPlainDigits_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");  // empty: refused
        QTest::newRow("whole") << u"12650"_s << u"12650"_s;
        QTest::newRow("fraction zeros dropped") << u"2.500"_s << u"2.5"_s;
        QTest::newRow("negative below one") << u"-0.25"_s << u"-0.25"_s;
        QTest::newRow("leading point, blanks") << u" .5 "_s << u"0.5"_s;
        QTest::newRow("final point") << u"3."_s << u"3"_s;
        QTest::newRow("exponent down") << u"1e-7"_s << u"0.0000001"_s;
        QTest::newRow("exponent up") << u"2.5E+3"_s << u"2500"_s;
        // More digits than a 64-bit integer or a double can hold; all of them must survive.
        QTest::newRow("past 64 bits") << u"123456789012345678901234.5"_s << u"123456789012345678901234.5"_s;
        // The integer behind the value has no negative zero, so the sign is gone after parsing.
        QTest::newRow("minus zero") << u"-0.0"_s << u"0"_s;
        QTest::newRow("comma") << u"2,5"_s << QString();
        QTest::newRow("lone point") << u"."_s << QString();
        QTest::newRow("inner blank") << u"1 000"_s << QString();
        // Six exponent digits still match the pattern; it is the limit of 400 that refuses this
        // one.
        QTest::newRow("exponent far out") << u"1e999999"_s << QString();
    }
    void readsAndWritesPlainDigits() {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        const std::optional<ExactDecimal> read = ExactDecimal::parse(typed);
        QCOMPARE(read.has_value(), !text.isEmpty());
        if (read) QCOMPARE(read->text(), text);
    }

    // The figures of a dollar line, worked out without binary rounding: 1.005 at a rate of 1
    // is 1.01, where a double gives 1.
    void arithmeticIsExact() {
        // Dereferences without a check, so each literal passed in must be one that parse accepts.
        const auto d = [](const char16_t* t) { return *ExactDecimal::parse(QStringView(t)); };
        QCOMPARE((d(u"2.5") * ExactDecimal::fromDouble(12650.0)).rounded(2).text(), u"31625"_s);
        QCOMPARE(d(u"1.005").rounded(2).text(), u"1.01"_s);
        QCOMPARE(d(u"-1.005").rounded(2).text(), u"-1.01"_s);
        // 49 at scale 4 is divided by 100: nothing is kept and 49 * 2 is below 100, so it rounds
        // down.
        QCOMPARE(d(u"0.0049").rounded(2).text(), u"0"_s);
        // 99999 with a rest of 5 becomes 100000 at scale 2, a carry through every digit.
        QCOMPARE(d(u"999.995").rounded(2).text(), u"1000"_s);
        QCOMPARE(d(u"31624.5").rounded(0).text(), u"31625"_s);
        QCOMPARE(d(u"7.25").rounded(4).text(), u"7.25"_s);
        QCOMPARE((d(u"0.1") + d(u"0.2")).text(), u"0.3"_s);
        // The product is 125 at scale 3, so the 1 is widened to 1000 before the subtraction.
        QCOMPARE((ExactDecimal::integer(1) - d(u"12.5") * d(u"0.01")).text(), u"0.875"_s);
        QCOMPARE((d(u"3") * d(u"31625") * d(u"0.875")).text(), u"83015.625"_s);
        QCOMPARE(ExactDecimal::fromDouble(0.1).text(), u"0.1"_s);
        QCOMPARE(ExactDecimal::fromDouble(std::numeric_limits<double>::quiet_NaN()).text(), u"0"_s);
        QCOMPARE(d(u"-3").sign(), -1);
        QCOMPARE(d(u"0.000").sign(), 0);
        // 250 at scale 2 against 25 at scale 1.
        QVERIFY(d(u"2.50") == d(u"2.5"));
    }
};

BEXLORA_TEST(ExactDecimalTest)
#include "exact_decimal_test.moc"
