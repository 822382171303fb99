/*
 * Checks the decimal arithmetic and the key handling against tables of texts. QtTest calls a slot
 * once for each row of the function with the same name plus _data, and QFETCH reads the columns by
 * name, so column names and QFETCH variables have to match. CalculatorArithmeticTest calls the
 * static operations directly; CalculatorEngineTest types a key sequence into a new engine and
 * compares the display with the raw input. Results are compared as exact texts, so "0.5" and
 * "0.50" would differ.
 */
#include "features/calculator/calculator_arithmetic.h"
#include "features/calculator/calculator_engine.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class CalculatorArithmeticTest : public QObject {
    Q_OBJECT
private slots:
    void operations_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("result");
        QTest::newRow("tenths exact") << u"+"_s << u"0.1"_s << u"0.2"_s << u"0.3"_s;
        // 150 + 150 is 300 with two places, "3.00", which loses both zeros and the point.
        QTest::newRow("trailing zeros go") << u"+"_s << u"1.50"_s << u"1.50"_s << u"3"_s;
        QTest::newRow("integers with carry") << u"+"_s << u"999"_s << u"1"_s << u"1000"_s;
        QTest::newRow("mixed signs") << u"+"_s << u"-10.5"_s << u"3"_s << u"-7.5"_s;
        QTest::newRow("both negative") << u"+"_s << u"-2"_s << u"-3"_s << u"-5"_s;
        // "007" reads as 7 and ".5" has an empty integer part that reads as 0, so the sum is 70 +
        // 5 in tenths.
        QTest::newRow("leading zeros and empty integer") << u"+"_s << u"007"_s << u".5"_s << u"7.5"_s;
        // Twenty nines exceed the largest unsigned 64-bit value, so a built-in integer type of
        // that width could not hold the operand.
        QTest::newRow("past 64 bits") << u"+"_s << u"99999999999999999999"_s << u"1"_s << u"100000000000000000000"_s;
        QTest::newRow("below zero") << u"-"_s << u"10"_s << u"10.5"_s << u"-0.5"_s;
        QTest::newRow("back above zero") << u"+"_s << u"-0.5"_s << u"1"_s << u"0.5"_s;
        QTest::newRow("minus a negative") << u"-"_s << u"2"_s << u"-3"_s << u"5"_s;
        QTest::newRow("negative minus positive") << u"-"_s << u"-2"_s << u"3"_s << u"-5"_s;
        QTest::newRow("negatives") << u"-"_s << u"-2"_s << u"-3.25"_s << u"1.25"_s;
        // The fractions differ in length, so this also covers the padding: both magnitudes become
        // "050" and cancel out.
        QTest::newRow("difference zero has no sign") << u"-"_s << u"-0.5"_s << u"-0.50"_s << u"0"_s;
        QTest::newRow("product of fractions") << u"×"_s << u"1.5"_s << u"0.02"_s << u"0.03"_s;
        QTest::newRow("product by one") << u"×"_s << u"1"_s << u"-0.25"_s << u"-0.25"_s;
        QTest::newRow("product of negatives") << u"×"_s << u"-12"_s << u"-12"_s << u"144"_s;
        // The signs differ, so the product is first "-0" and then "-0.0"; the sign is dropped when
        // the result is finished.
        QTest::newRow("negative zero product") << u"×"_s << u"-0.5"_s << u"0"_s << u"0"_s;
        QTest::newRow("large product") << u"×"_s << u"999999999"_s << u"999999999"_s << u"999999998000000001"_s;
        // The ÷ rows use the default of nine places.
        QTest::newRow("third cut") << u"÷"_s << u"1"_s << u"3"_s << u"0.333333333"_s;
        QTest::newRow("two thirds cut, not rounded") << u"÷"_s << u"2"_s << u"3"_s << u"0.666666666"_s;
        QTest::newRow("terminating") << u"÷"_s << u"10"_s << u"4"_s << u"2.5"_s;
        // Both sides are scaled by ten, so the division is 2000 ÷ 1.
        QTest::newRow("whole") << u"÷"_s << u"200"_s << u"0.1"_s << u"2000"_s;
        QTest::newRow("scaled alike") << u"÷"_s << u"0.75"_s << u"0.5"_s << u"1.5"_s;
        QTest::newRow("negative quotient") << u"÷"_s << u"-7"_s << u"2"_s << u"-3.5"_s;
        // A zero dividend has the fixed text "0.0", unlike the other operations, whose zero is
        // "0".
        QTest::newRow("zero dividend") << u"÷"_s << u"0"_s << u"5"_s << u"0.0"_s;
        // percentage takes one operand, so b stays empty and unused.
        QTest::newRow("percentage") << u"%"_s << u"50"_s << QString() << u"0.5"_s;
        QTest::newRow("percentage of") << u"%of"_s << u"200"_s << u"10"_s << u"20"_s;
        // 33.3 ÷ 100 is 0.333 exactly, so nothing is cut before the multiplication by 1.
        QTest::newRow("percentage of a third") << u"%of"_s << u"1"_s << u"33.3"_s << u"0.333"_s;
    }
    void operations() {
        QFETCH(QString, op);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, result);
        // An op that matches none of the signs falls through to percentageOf, which is how "%of"
        // gets there.
        const CalculatorArithmetic::Result r = op == u"+"   ? CalculatorArithmetic::add(a, b)
                                               : op == u"-" ? CalculatorArithmetic::subtract(a, b)
                                               : op == u"×" ? CalculatorArithmetic::multiply(a, b)
                                               : op == u"÷" ? CalculatorArithmetic::divide(a, b)
                                               : op == u"%" ? CalculatorArithmetic::percentage(a)
                                                            : CalculatorArithmetic::percentageOf(a, b);
        // On a failed result this ends the row with the error text, before value() is read.
        QVERIFY2(r.isOk(), qPrintable(r.error()));
        QCOMPARE(r.value(), result);
    }

    void divisionPlaces() {
        // Twenty places show the period 142857 three times and then its first two digits.
        QCOMPARE(CalculatorArithmetic::divide(u"1", u"7", 20).value(), u"0.14285714285714285714"_s);
        // With no places the remainder 1 is dropped and no point is written.
        QCOMPARE(CalculatorArithmetic::divide(u"22", u"7", 0).value(), u"3"_s);
    }

    void failuresAreValues_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("error");
        QTest::newRow("by zero") << u"÷"_s << u"7"_s << u"0"_s << u"Division by zero"_s;
        // The sign and the point do not matter for the zero test: the digits are "000".
        QTest::newRow("by zeros with a point") << u"÷"_s << u"7"_s << u"-0.00"_s << u"Division by zero"_s;
        // Exponent notation is not read; the "e" makes the text invalid.
        QTest::newRow("not a number") << u"+"_s << u"1e3"_s << u"1"_s << u"Invalid number"_s;
        QTest::newRow("two points") << u"×"_s << u"1"_s << u"1.2.3"_s << u"Invalid number"_s;
        // A sign without any digit is rejected, although the sign itself is allowed.
        QTest::newRow("lone sign") << u"-"_s << u"-"_s << u"1"_s << u"Invalid number"_s;
    }
    void failuresAreValues() {
        QFETCH(QString, op);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, error);
        // Here multiply is the fallback, so a new row with another op would need its own branch.
        const CalculatorArithmetic::Result r = op == u"÷"   ? CalculatorArithmetic::divide(a, b)
                                               : op == u"+" ? CalculatorArithmetic::add(a, b)
                                               : op == u"-" ? CalculatorArithmetic::subtract(a, b)
                                                            : CalculatorArithmetic::multiply(a, b);
        QVERIFY(!r.isOk());
        QCOMPARE(r.error(), error);
    }
};

class CalculatorEngineTest : public QObject {
    Q_OBJECT

    // Keys separated by spaces; "<" is the backspace key.
    static CalculatorEngine run(const QString& keys) {
        CalculatorEngine engine;
        // Splitting at spaces makes each part one key, so a number has to be spelled digit by
        // digit: "1 0" is ten.
        for (const QString& key : keys.split(u' ', Qt::SkipEmptyParts)) {
            if (key == u"<")
                engine.deleteLastDigit();
            else
                engine.press(key);
        }
        return engine;
    }

private slots:
    void sequences_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("input");
        QTest::newRow("tenths") << u"0 . 1 + 0 . 2 ="_s << u"0.3"_s << u"0.3"_s;
        QTest::newRow("halves") << u"1 . 5 0 + 1 . 5 0 ="_s << u"3"_s << u"3"_s;
        // 10 - 10.5 leaves -0.5 in the input, which the next + takes as its left operand, so
        // adding 1 gives 0.5.
        QTest::newRow("below zero and back") << u"1 0 - 1 0 . 5 = + 1 ="_s << u"0.5"_s << u"0.5"_s;
        QTest::newRow("third") << u"1 ÷ 3 ="_s << u"0.333333333"_s << u"0.333333333"_s;
        QTest::newRow("two thirds") << u"2 ÷ 3 ="_s << u"0.666666666"_s << u"0.666666666"_s;
        QTest::newRow("quarter") << u"1 0 ÷ 4 ="_s << u"2.5"_s << u"2.5"_s;
        QTest::newRow("by zero") << u"7 ÷ 0 ="_s << u"Error"_s << QString();
        QTest::newRow("after an error a digit starts afresh") << u"7 ÷ 0 = 4 + 1 ="_s << u"5"_s << u"5"_s;
        // The error text counts as 0, so the sum is 0 + 3.
        QTest::newRow("after an error an operator uses 0") << u"7 ÷ 0 = + 3 ="_s << u"3"_s << u"3"_s;
        // 0 % is still zero, so the division by it fails in the percent branch instead of at "=".
        QTest::newRow("by zero through percent") << u"5 ÷ 0 %"_s << u"Error"_s << QString();
        QTest::newRow("percent added") << u"2 0 0 + 1 0 %"_s << u"220"_s << u"220"_s;
        QTest::newRow("percent taken") << u"2 0 0 - 1 0 %"_s << u"180"_s << u"180"_s;
        QTest::newRow("percent times") << u"2 0 0 × 1 0 %"_s << u"20"_s << u"20"_s;
        // The display groups the digits and the input does not: "2 000" against "2000".
        QTest::newRow("percent divided") << u"2 0 0 ÷ 1 0 %"_s << u"2 000"_s << u"2000"_s;
        QTest::newRow("percent alone") << u"5 0 %"_s << u"0.5"_s << u"0.5"_s;
        // "%" has already finished the addition, so "=" finds nothing pending and leaves 220.
        QTest::newRow("percent clears the pending operation") << u"2 0 0 + 1 0 % ="_s << u"220"_s << u"220"_s;
        QTest::newRow("ten integer digits shown")
            << u"9 9 9 9 9 9 9 9 9 × 1 0 ="_s << u"9 999 999 990"_s << u"9999999990"_s;
        // The ten-digit result is too long to be an operand, so + stores 0 and the sum is 0 + 1.
        QTest::newRow("ten integer digits read as 0") << u"9 9 9 9 9 9 9 9 9 × 1 0 = + 1 ="_s << u"1"_s << u"1"_s;
        QTest::newRow("tenth digit ignored") << u"1 2 3 4 5 6 7 8 9 0"_s << u"123 456 789"_s << u"123456789"_s;
        // Zeros typed behind the point are hidden on the display until another digit follows, but
        // the input keeps them, so no place is lost.
        QTest::newRow("fraction digits unlimited")
            << u"1 . 0 0 0 0 0 0 0 0 0 0 5"_s << u"1.00000000005"_s << u"1.00000000005"_s;
        QTest::newRow("point after grouped digits") << u"1 2 3 4 ."_s << u"1 234."_s << u"1234."_s;
        QTest::newRow("second point ignored") << u"1 . 2 . 3"_s << u"1.23"_s << u"1.23"_s;
        QTest::newRow("point starts a number") << u"5 + . 5 ="_s << u"5.5"_s << u"5.5"_s;
        // The display drops the fraction zero while the input keeps it for the digits that may
        // follow.
        QTest::newRow("typed fraction zero") << u"1 . 0"_s << u"1"_s << u"1.0"_s;
        QTest::newRow("leading zeros typed") << u"0 0 5"_s << u"5"_s << u"005"_s;
        QTest::newRow("equals without operation") << u"5 ="_s << u"5"_s << u"5"_s;
        QTest::newRow("equals twice") << u"2 + 3 = ="_s << u"5"_s << u"5"_s;
        // After + the input is empty, so "=" reads the shown 5 as the right operand as well.
        QTest::newRow("right operand is the shown number") << u"5 + ="_s << u"10"_s << u"10"_s;
        // × replaces the +, so this is 5 × 2 and not 5 + 5 followed by × 2.
        QTest::newRow("operator typed twice") << u"5 + × 2 ="_s << u"10"_s << u"10"_s;
        // There is no operator precedence: 2 + 3 is worked out when × is pressed, and 5 × 4 gives
        // 20.
        QTest::newRow("left to right") << u"2 + 3 × 4 ="_s << u"20"_s << u"20"_s;
        QTest::newRow("chained pending shown") << u"2 + 3 ×"_s << u"5"_s << QString();
        // -0.5 × 0 has to come out without a sign, so that the next operation starts from a plain
        // 0.
        QTest::newRow("negative zero behaves as 0") << u"0 - 0 . 5 = × 0 = × 3 ="_s << u"0"_s << u"0"_s;
        QTest::newRow("clear") << u"1 2 + 3 C"_s << u"0"_s << QString();
        QTest::newRow("backspace on error") << u"7 ÷ 0 = <"_s << u"Error"_s << QString();
        QTest::newRow("backspace to the point") << u"1 2 3 4 5 . 6 <"_s << u"12345."_s << u"12345."_s;
        QTest::newRow("backspace regroups") << u"1 2 3 4 5 6 7 <"_s << u"123 456"_s << u"123456"_s;
        QTest::newRow("backspace last digit") << u"7 <"_s << u"0"_s << QString();
        // The backspace turns the shown 1234567 into the right operand 123456, and the sum is
        // 1358023.
        QTest::newRow("backspace after operator edits the shown number")
            << u"1 2 3 4 5 6 7 + < ="_s << u"1 358 023"_s << u"1358023"_s;
        QTest::newRow("backspace after equals edits the result") << u"6 0 0 × 2 = <"_s << u"120"_s << u"120"_s;
        // The result -3 loses its digit, and the "-" left over is no number, so the input is
        // emptied.
        QTest::newRow("backspace leaves a lone minus") << u"2 - 5 = <"_s << u"0"_s << QString();
        QTest::newRow("backspace on one shown digit") << u"5 + <"_s << u"0"_s << QString();
        // The letter x is not the × sign, so the key does nothing and 5 and 2 form 52.
        QTest::newRow("unknown key ignored") << u"5 x 2"_s << u"52"_s << u"52"_s;
    }
    void sequences() {
        QFETCH(QString, keys);
        QFETCH(QString, display);
        QFETCH(QString, input);
        const CalculatorEngine engine = run(keys);
        QCOMPARE(engine.display(), display);
        QCOMPARE(engine.input(), input);
    }

    void errorClearsThePendingOperation() {
        const CalculatorEngine engine = run(u"7 ÷ 0 ="_s);
        QVERIFY(!engine.operand());
        QVERIFY(!engine.pendingOperator());
        // After an error a digit starts a new number because the input is empty, not because of
        // this flag.
        QVERIFY(!engine.startNew());
    }

    void formatNumber_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("shown");
        QTest::newRow("grouped, trailing zeros") << u"1234567.500"_s << u"1 234 567.5"_s;
        QTest::newRow("leading zeros") << u"0012"_s << u"12"_s;
        QTest::newRow("negative fraction") << u"-0.25"_s << u"-0.25"_s;
        QTest::newRow("final point") << u"12."_s << u"12"_s;
        QTest::newRow("fraction zero") << u"1.0"_s << u"1"_s;
        QTest::newRow("leading point") << u".5"_s << u"0.5"_s;
        // The sign disappears with and without a point, since both texts have no digit left but
        // the 0.
        QTest::newRow("negative zero") << u"-0"_s << u"0"_s;
        QTest::newRow("negative zero with point") << u"-0.00"_s << u"0"_s;
        QTest::newRow("lone minus") << u"-"_s << u"0"_s;
        // The empty text and the error text both show as 0, so a caller gets a readable number for
        // either.
        QTest::newRow("empty") << QString() << u"0"_s;
        QTest::newRow("error") << u"Error"_s << u"0"_s;
    }
    void formatNumber() {
        QFETCH(QString, number);
        QFETCH(QString, shown);
        QCOMPARE(CalculatorEngine::formatNumber(number), shown);
    }
};

// Both classes use Q_OBJECT inside a .cpp file, so the moc output has to be included here, after
// their definitions.
BEXLORA_TEST(CalculatorArithmeticTest)
BEXLORA_TEST(CalculatorEngineTest)
#include "calculator_test.moc"
