/*
 * Pins the exact output of the trade-decimal helpers, mostly through tables: Qt Test fills a table
 * from each "_data" slot, then calls the slot of the same name once per row, which fetches the
 * cells and compares. The expected texts are literals, so a change in rounding, grouping or sign
 * handling fails under the name of its row. rememberedMinorUnitsWin is a plain sequence instead
 * and writes to the process-wide currency table, so what it records stays in force for the slots
 * after it.
 */
#include "shared/format/trade_decimal.h"

#include "testkit/test_registry.h"

#include "shared/models/json_io.h"

#include <QtTest/QTest>

#include <limits>

using namespace Qt::StringLiterals;
using namespace format;

// Lets TradeValue be a test-table column. The macro specialises a Qt template, so it has to stand
// at global scope.
Q_DECLARE_METATYPE(format::TradeValue)

class TradeDecimalTest : public QObject {
    Q_OBJECT
private slots:
    // Cells are streamed in the order of the addColumn calls and QFETCH finds a column by its
    // name, so a change of columns has to be made in the rows and in displayDecimal together.
    void displayDecimal_data() {
        QTest::addColumn<TradeValue>("value");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("shown");
        const QString comma = u","_s;
        QTest::newRow("grouped, rounded") << TradeValue(u"1234.567"_s) << comma << u"1,234.57"_s;
        QTest::newRow("half of a cent goes up") << TradeValue(u"0.005"_s) << comma << u"0.01"_s;
        // The third fraction digit is 4, so the value rounds down. Rounding place by place from
        // the right would carry the nines into 0.005 and wrongly give 0.01.
        QTest::newRow("digits past the third ignored") << TradeValue(u"0.0049999"_s) << comma << u"0.00"_s;
        // The size is rounded and the sign put back, 2.345 to 2.35; rounding halves towards
        // positive infinity would give -2.34.
        QTest::newRow("negative half away from zero") << TradeValue(u"-2.345"_s) << comma << u"-2.35"_s;
        QTest::newRow("rounded zero has no sign") << TradeValue(u"-0.004"_s) << comma << u"0.00"_s;
        QTest::newRow("plus kept") << TradeValue(u"+5"_s) << comma << u"+5.00"_s;
        QTest::newRow("leading point") << TradeValue(u".5"_s) << comma << u"0.50"_s;
        QTest::newRow("negative leading point") << TradeValue(u"-.5"_s) << comma << u"-0.50"_s;
        QTest::newRow("final point") << TradeValue(u"12."_s) << comma << u"12.00"_s;
        // A point without digits counts as zero, while a sign without digits (see "lone sign") is
        // shown as typed.
        QTest::newRow("lone point") << TradeValue(u"."_s) << comma << u"0.00"_s;
        QTest::newRow("leading zeros gone") << TradeValue(u"007.5"_s) << comma << u"7.50"_s;
        // The carry runs through both nines of the fraction into 999 and makes a fourth integer
        // digit, so groups can only be formed after rounding.
        QTest::newRow("carry into integer") << TradeValue(u"999.995"_s) << comma << u"1,000.00"_s;
        QTest::newRow("trimmed") << TradeValue(u"  42 "_s) << comma << u"42.00"_s;
        QTest::newRow("own separator") << TradeValue(u"1234567"_s) << u" "_s << u"1 234 567.00"_s;
        // This separator is two characters long, so the result's length cannot be worked out as
        // one extra character per group.
        QTest::newRow("wide separator") << TradeValue(u"1234567"_s) << u"'\u202f"_s << u"1'\u202f234'\u202f567.00"_s;
        QTest::newRow("past 64 bits") << TradeValue(u"123456789012345678901234.565"_s) << comma
                                      << u"123,456,789,012,345,678,901,234.57"_s;
        // The carry passes through all the nines and adds an 18th integer digit. A double could
        // not hold the 20 significant digits of the input.
        QTest::newRow("17 integer digits")
            << TradeValue(u"99999999999999999.995"_s) << comma << u"100,000,000,000,000,000.00"_s;
        // The double nearest to 1.005 lies slightly below it, so rounding the binary value would
        // give 1.00. The shortest text "1.005" has a 5 in third place and rounds up.
        QTest::newRow("double shortest text") << TradeValue(1.005) << comma << u"1.01"_s;
        // The shortest text is "0.30000000000000004"; its third fraction digit is 0, so the tail
        // has no effect.
        QTest::newRow("double sum stays as printed") << TradeValue(0.1 + 0.2) << comma << u"0.30"_s;
        QTest::newRow("double whole") << TradeValue(2500.0) << comma << u"2,500.00"_s;
        // The shortest text is "1e+21", so the exponent has to be written out as 21 zeros before
        // grouping.
        QTest::newRow("double 1e21") << TradeValue(1e21) << comma << u"1,000,000,000,000,000,000,000.00"_s;
        QTest::newRow("double 1e-7") << TradeValue(1e-7) << comma << u"0.00"_s;
        QTest::newRow("double not finite")
            << TradeValue(std::numeric_limits<double>::infinity()) << comma << u"Infinity"_s;
        QTest::newRow("integer") << TradeValue(-1234) << comma << u"-1,234.00"_s;
        QTest::newRow("exponent small") << TradeValue(u"5e-3"_s) << comma << u"0.01"_s;
        // 9e-4 is 0.0009: the third fraction digit is 0 and the 9 comes after it, so nothing is
        // rounded up.
        QTest::newRow("exponent below the last place") << TradeValue(u"9e-4"_s) << comma << u"0.00"_s;
        QTest::newRow("exponent negative") << TradeValue(u"-1.5e-3"_s) << comma << u"0.00"_s;
        QTest::newRow("exponent upper case") << TradeValue(u"2.5E+3"_s) << comma << u"2,500.00"_s;
        QTest::newRow("exponent inside digits") << TradeValue(u"-12.3456e2"_s) << comma << u"-1,234.56"_s;
        QTest::newRow("exponent leading point") << TradeValue(u".5e1"_s) << comma << u"5.00"_s;
        // 1e999 is a 1 and 999 zeros, which makes 333 groups of three after the leading digit.
        QTest::newRow("exponent at the bound")
            << TradeValue(u"1e999"_s) << comma << u"1"_s + u",000"_s.repeated(333) + u".00"_s;
        // An exponent this large is not written out, so a few typed characters cannot produce
        // thousands of digits.
        QTest::newRow("exponent past the bound") << TradeValue(u"1e2000"_s) << comma << u"1e2000"_s;
        // The exponent is the largest signed 64-bit number, so adding the one integer digit to it
        // to find the point's place would overflow.
        QTest::newRow("exponent overflows the position")
            << TradeValue(u"9e9223372036854775807"_s) << comma << u"9e9223372036854775807"_s;
        QTest::newRow("exponent past 64 bits")
            << TradeValue(u"1e99999999999999999999"_s) << comma << u"1e99999999999999999999"_s;
        // The exponent is the smallest signed 64-bit number, which cannot be negated in 64 bits.
        // Unlike a huge positive exponent it still has a display value, since the number is far
        // below a cent.
        QTest::newRow("exponent hugely negative") << TradeValue(u"5e-9223372036854775808"_s) << comma << u"0.00"_s;
        QTest::newRow("letters as typed") << TradeValue(u"abc"_s) << comma << u"abc"_s;
        QTest::newRow("decimal comma as typed") << TradeValue(u"12,5"_s) << comma << u"12,5"_s;
        QTest::newRow("unit as typed") << TradeValue(u"12.5 kg"_s) << comma << u"12.5 kg"_s;
        QTest::newRow("lone sign") << TradeValue(u"-"_s) << comma << u"-"_s;
        QTest::newRow("none") << TradeValue() << comma << u"—"_s;
        QTest::newRow("blank") << TradeValue(u"   "_s) << comma << u"—"_s;
    }
    void displayDecimal() {
        QFETCH(TradeValue, value);
        QFETCH(QString, separator);
        QFETCH(QString, shown);
        QCOMPARE(formatTradeDisplayDecimal(value, separator), shown);
    }

    void jsonValuesKeepTheirKind_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("shown");
        QTest::newRow("string") << u"\"0.1\""_s << u"0.10"_s;
        QTest::newRow("integer") << u"15000"_s << u"15,000.00"_s;
        // This is 2^64 - 1, above the signed 64-bit range, so reading it as a signed integer would
        // lose the value.
        QTest::newRow("large unsigned") << u"18446744073709551615"_s << u"18,446,744,073,709,551,615.00"_s;
        QTest::newRow("fraction") << u"1.005"_s << u"1.01"_s;
        QTest::newRow("null") << u"null"_s << u"—"_s;
    }
    void jsonValuesKeepTheirKind() {
        QFETCH(QString, json);
        QFETCH(QString, shown);
        // Parsing JSON text, rather than building the value in C++, gives fromJson the string,
        // signed, unsigned and fraction kinds as the parser picks them.
        const Json value = Json::parse(json.toStdString());
        QCOMPARE(formatTradeDisplayDecimal(TradeValue::fromJson(value)), shown);
    }

    void quantityAndMoney_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("money");
        QTest::newRow("whole, UZS trimmed and lower case") << u"1234"_s << u"uzs "_s << u"1,234"_s << u"1 234"_s;
        QTest::newRow("whole, USD") << u"1234"_s << u"USD"_s << u"1,234"_s << u"1 234.00"_s;
        QTest::newRow("whole, no code") << u"1234"_s << QString() << u"1,234"_s << u"1 234.00"_s;
        // Only a final ".00" is cut, so a fraction stays visible even in a currency without minor
        // units.
        QTest::newRow("fraction kept in UZS") << u"1234.5"_s << u"UZS"_s << u"1,234.50"_s << u"1 234.50"_s;
        QTest::newRow("quantity keeps 2.50") << u"2.50"_s << u"JPY"_s << u"2.50"_s << u"2.50"_s;
        QTest::newRow("three-digit currency shows two") << u"3"_s << u"KWD"_s << u"3"_s << u"3.00"_s;
        QTest::newRow("missing") << QString() << u"UZS"_s << u"—"_s << u"—"_s;
    }
    void quantityAndMoney() {
        QFETCH(QString, value);
        QFETCH(QString, code);
        QFETCH(QString, quantity);
        QFETCH(QString, money);
        QCOMPARE(formatTradeQuantity(value), quantity);
        QCOMPARE(formatTradeMoney(value, code), money);
        // A null code stands for "no currency" and becomes nullopt here, so the formatter object
        // is checked against the same expected text as the free function.
        QCOMPARE(TradeMoneyFormatter(code.isNull() ? std::nullopt : std::optional(code)).format(value), money);
    }

    // The order of the steps matters: the first check sees the default of 0 only while nothing in
    // the process has recorded XOF.
    void rememberedMinorUnitsWin() {
        // Codes of their own: the table is process-wide and never emptied.
        QCOMPARE(CurrencyDecimals::forCode(u"XOF"), 0);
        // The code is trimmed and put in upper case, so this sets the entry for "XOF". The
        // recorded 2 replaces the default 0, and "5" is then shown as "5.00".
        CurrencyDecimals::remember(u" xof ", 7, 2);
        QCOMPARE(CurrencyDecimals::forCode(u"XOF"), 2);
        QCOMPARE(formatTradeMoney(u"5"_s, u"xof"), u"5.00"_s);
        CurrencyDecimals::remember(u"XOF", 7, std::nullopt);  // no minor unit: nothing recorded
        QCOMPARE(CurrencyDecimals::forCode(u"XOF"), 2);
        CurrencyDecimals::remember(u"TST", 8, 0);
        QCOMPARE(formatTradeMoney(u"5"_s, u"TST"), u"5"_s);
        // A blank code is not recorded; otherwise the lookup of an empty code below would give 0
        // instead of the default 2.
        CurrencyDecimals::remember(u"  ", 9, 0);
        QCOMPARE(CurrencyDecimals::forCode(u""), 2);
        QCOMPARE(currencyDefaultDecimals(u" djf"), 0);
        QCOMPARE(currencyDefaultDecimals(u"EUR"), 2);
    }

    void balanceSign_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("positive") << 1500.0 << u"+1 500"_s;
        // Zero gets no "+", since the sign marks strictly positive balances.
        QTest::newRow("zero") << 0.0 << u"0"_s;
        QTest::newRow("negative") << -1500.5 << u"-1 500.50"_s;
    }
    void balanceSign() {
        QFETCH(double, value);
        QFETCH(QString, shown);
        QCOMPARE(formatTradeBalanceDecimal(u"UZS", value), shown);
    }

    void productExpression_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("times sign") << u"2 × 15000"_s << u"2 × 15 000"_s;
        QTest::newRow("asterisk, fractions") << u"1.5*12000.5"_s << u"1.50*12 000.50"_s;
        // The two separators show the roles: the first factor is a quantity with a comma, the last
        // is money with a space.
        QTest::newRow("quantity grouped by comma") << u"1500 × 20000"_s << u"1,500 × 20 000"_s;
        // Only the numbers are replaced; the uneven spaces around them come back as typed, while
        // 1e3 is written out as 1 000.
        QTest::newRow("three factors, spaces kept") << u"  2 *  3 ×1e3 "_s << u"  2 *  3 ×1 000 "_s;
        QTest::newRow("exponent and leading point") << u"2.5e1 × .5"_s << u"25 × 0.50"_s;
        QTest::newRow("one number") << u"15000"_s << u"15000"_s;
        QTest::newRow("other operator") << u"2 + 3"_s << u"2 + 3"_s;
        QTest::newRow("dangling operator") << u"2 ×"_s << u"2 ×"_s;
        QTest::newRow("word") << u"2 × abc"_s << u"2 × abc"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void productExpression() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(formatTradeProductExpression(text, u"UZS"), shown);
    }

    void requireDecimal_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("allowZero");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("0.5") << u"0.5"_s << false << true;
        QTest::newRow("fourteen digits") << u"12345678901234"_s << false << true;
        QTest::newRow("six places") << u"1.123456"_s << false << true;
        QTest::newRow("leading zeros") << u"007"_s << false << true;
        QTest::newRow("zero") << u"0"_s << false << false;
        QTest::newRow("zero allowed") << u"0"_s << true << true;
        QTest::newRow("zeros") << u"0.000"_s << false << false;
        QTest::newRow("zeros allowed") << u"0.000"_s << true << true;
        // The malformed rows from here on allow zero, so their rejection can come only from the
        // shape of the text and not from the zero check.
        QTest::newRow("seven places") << u"1.1234567"_s << true << false;
        QTest::newRow("fifteen digits") << u"123456789012345"_s << true << false;
        QTest::newRow("sign") << u"-1"_s << true << false;
        QTest::newRow("plus") << u"+1"_s << true << false;
        QTest::newRow("comma") << u"1,5"_s << true << false;
        QTest::newRow("space") << u"1 5"_s << true << false;
        QTest::newRow("final point") << u"5."_s << true << false;
        QTest::newRow("leading point") << u".5"_s << true << false;
        QTest::newRow("exponent") << u"1e3"_s << true << false;
        QTest::newRow("empty") << QString() << true << false;
        // U+0661 is the Arabic-Indic digit one. QChar::isDigit accepts it, so the check has to
        // compare with '0' to '9'.
        QTest::newRow("non-ASCII digit") << u"\u0661"_s << true << false;
    }
    void requireDecimal() {
        QFETCH(QString, text);
        QFETCH(bool, allowZero);
        QFETCH(bool, accepted);
        const DecimalResult r = requireTradeDecimal(text, allowZero);
        QCOMPARE(r.isOk(), accepted);
        if (accepted) {
            QCOMPARE(r.value(), text);
        } else {
            QCOMPARE(r.error(), u"Positive decimal with at most six places required"_s);
        }
    }

    void inputDecimal_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("12.500") << u"12.500"_s << u"12.5"_s;
        QTest::newRow("7.000") << u"7.000"_s << u"7"_s;
        // Zeros are cut only after a point; without that condition 100 would become 1.
        QTest::newRow("no point keeps zeros") << u"100"_s << u"100"_s;
        QTest::newRow("0.0") << u"0.0"_s << u"0"_s;
        // The zero goes first and then the bare point, which leaves an empty text and not "0".
        QTest::newRow(".0") << u".0"_s << QString();
        QTest::newRow("six fixed places") << u"1.250000"_s << u"1.25"_s;
    }
    void inputDecimal() {
        QFETCH(QString, text);
        QFETCH(QString, cleaned);
        QCOMPARE(tradeInputDecimal(text), cleaned);
    }

    void exactSum_data() {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("sum");
        // With two places as the longest fraction the sum is 10.50 + 2.25 - 1.00 = 11.75.
        QTest::newRow("mixed places") << QStringList{u"10.5"_s, u"2.25"_s, u"-1"_s} << u"11.75"_s;
        QTest::newRow("integers") << QStringList{u"3"_s, u"4"_s} << u"7"_s;
        QTest::newRow("negative fraction alone") << QStringList{u"-0.5"_s} << u"-0.5"_s;
        QTest::newRow("beyond doubles") << QStringList{u"0.1"_s, u"0.2"_s} << u"0.3"_s;
        QTest::newRow("beyond 64 bits") << QStringList{u"99999999999999999999"_s, u"1"_s} << u"100000000000000000000"_s;
        // The places come from the longest input fraction and not from the result, so a sum of
        // zero still has two.
        QTest::newRow("to zero keeps places") << QStringList{u"1.50"_s, u"-1.5"_s} << u"0.00"_s;
        QTest::newRow("no decimal counts 0") << QStringList{u"12"_s, u"abc"_s, u"--5"_s} << u"12"_s;
        QTest::newRow("empty") << QStringList{} << u"0"_s;
    }
    void exactSum() {
        QFETCH(QStringList, texts);
        QFETCH(QString, sum);
        QCOMPARE(sumTradeDecimals(texts), sum);
    }
};

BEXLORA_TEST(TradeDecimalTest)
#include "trade_decimal_test.moc"
