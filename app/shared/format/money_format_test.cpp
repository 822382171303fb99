/*
 * Checks formatMoney and parseAmount against fixed values. The rows hold Json, so one table covers
 * numbers, texts, null, booleans and lists; number and text rows of the first table run again
 * through the double or text overload and must give the same result.
 */
#include "shared/format/money_format.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

#include <limits>

using namespace Qt::StringLiterals;
using namespace format;

// Lets Json serve as a test data column; it has to stand at global scope, before the first use of
// the type as a column.
Q_DECLARE_METATYPE(Json)

class MoneyFormatTest : public QObject {
    Q_OBJECT
private slots:
    void formatMoneyFollowsBinaryRounding_data() {
        QTest::addColumn<Json>("value");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<bool>("withSign");
        QTest::addColumn<QString>("expected");

        // Taking v as Json lets the plain numbers, texts and nullptr below convert at the call.
        auto row = [](const char* name, Json v, QString currency, bool sign, QString expected) {
            QTest::newRow(name) << v << currency << sign << expected;
        };
        row("grouped with a half", 1234567.5, {}, false, u"1 234 567.5"_s);
        row("two fraction digits", 1234.5678, {}, false, u"1 234.57"_s);
        row("whole thousand", 1000, {}, false, u"1 000"_s);
        // 0.125 is exact in binary, so 12.5 cents is a true half and goes up to 13.
        row("half rounds away from zero", 0.125, {}, false, u"0.13"_s);
        // 99.9 cents round to 100 and carry.
        row("carries into the integer part", 0.999, {}, false, u"1"_s);
        // The nearest double lies slightly under 1.005, which leaves just below half a cent.
        row("1.005 is just below", 1.005, {}, false, u"1"_s);
        row("2.675 is just below", 2.675, {}, false, u"2.67"_s);
        row("negative with currency", -2500.1, u"UZS"_s, false, u"-2 500.1 UZS"_s);
        row("signed positive", 12, {}, true, u"+12"_s);
        row("signed zero", 0, {}, true, u"0"_s);
        row("signed negative", -3, {}, true, u"-3"_s);
        // The sign follows the amount itself, although its 0.4 cents round to nothing.
        row("sign before rounding", -0.004, {}, false, u"-0"_s);
        // -0.0 compares equal to zero, so neither sign is written even with withSign set.
        row("negative zero", -0.0, {}, true, u"0"_s);
        row("a leading zero digit", 0.5, {}, false, u"0.5"_s);
        // 5 cents need the zero in front, or the amount would read as 7.5.
        row("cents with a zero", 7.05, {}, false, u"7.05"_s);
        row("a text", "15000", {}, false, u"15 000"_s);
        row("a decimal text", " 1 234.50 ", u"$"_s, false, u"1 234.5 $"_s);
        row("null", nullptr, {}, false, u"0"_s);
        row("an empty currency", 5, u""_s, false, u"5"_s);
        // The joining space is added whatever the currency starts with, hence two spaces.
        row("a currency with a space", 5, u" UZS"_s, false, u"5  UZS"_s);
        row("a comma text", "12,5", u"UZS"_s, false, u"0 UZS"_s);
        // Past 32 bits, yet well within the integers a double holds exactly.
        row("a big integer", 123456789012, {}, false, u"123 456 789 012"_s);
        row("a boolean", true, {}, false, u"0"_s);
        row("a list", Json::array({1}), {}, false, u"0"_s);
    }
    void formatMoneyFollowsBinaryRounding() {
        QFETCH(Json, value);
        QFETCH(QString, currency);
        QFETCH(bool, withSign);
        QFETCH(QString, expected);
        const QString got = formatMoney(value, currency, withSign);
        QCOMPARE(got, expected);
        QVERIFY(!got.contains(u','));
        // Repeats the row without the Json step, so the overloads cannot drift apart.
        if (value.is_number()) QCOMPARE(formatMoney(value.get<double>(), currency, withSign), expected);
        if (value.is_string())
            QCOMPARE(formatMoney(QString::fromStdString(value.get<std::string>()), currency, withSign), expected);
    }

    void aValueThatIsNotFiniteShowsZero() {
        QCOMPARE(formatMoney(std::numeric_limits<double>::infinity()), u"0"_s);
        // NaN is replaced by 0 before the sign is chosen, so withSign adds no "+".
        QCOMPARE(formatMoney(std::numeric_limits<double>::quiet_NaN(), u"UZS", true), u"0 UZS"_s);
    }

    void parseAmountReadsLiteralsOnly_data() {
        QTest::addColumn<Json>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("spaces around and inside") << Json("  1 234.5  ") << 1234.5;
        QTest::newRow("exponent") << Json("1e3") << 1000.0;
        QTest::newRow("exponent with sign") << Json("2.5E-2") << 0.025;
        QTest::newRow("negative") << Json("-0.5") << -0.5;
        QTest::newRow("plus") << Json("+7") << 7.0;
        QTest::newRow("no integer digits") << Json(".5") << 0.5;
        QTest::newRow("no fraction digits") << Json("5.") << 5.0;
        // parseAmount does not remove tabs or line breaks itself, so parseNumberLiteral has to
        // accept them at the ends.
        QTest::newRow("tabs at the ends") << Json("\t12\n") << 12.0;
        QTest::newRow("a decimal comma") << Json("12,5") << 0.0;
        // Dropping the space leaves "1234,50", and the comma still makes it unreadable.
        QTest::newRow("grouped with a comma") << Json("1 234,50") << 0.0;
        // The space goes first, so the literal reader sees "12.5UZS" and must refuse the whole
        // text instead of reading its leading number.
        QTest::newRow("a unit after") << Json("12.5 UZS") << 0.0;
        QTest::newRow("empty") << Json("") << 0.0;
        QTest::newRow("a lone point") << Json(".") << 0.0;
        QTest::newRow("an exponent without digits") << Json("1e") << 0.0;
        QTest::newRow("two signs") << Json("--1") << 0.0;
        QTest::newRow("infinity word") << Json("Infinity") << 0.0;
        QTest::newRow("nan word") << Json("nan") << 0.0;
        QTest::newRow("hex") << Json("0x10") << 0.0;
        // Above the largest double, about 1.8e308; the result has to be 0, not infinity.
        QTest::newRow("too large") << Json("1e400") << 0.0;
        // Below the smallest positive double, about 4.9e-324.
        QTest::newRow("too small") << Json("1e-400") << 0.0;
        QTest::newRow("true") << Json(true) << 0.0;
        QTest::newRow("null") << Json(nullptr) << 0.0;
        QTest::newRow("an integer") << Json(42) << 42.0;
        QTest::newRow("a float") << Json(-2.75) << -2.75;
        // Objects fall to the default branch of parseAmount, as booleans, null and lists do.
        QTest::newRow("an object") << Json::object({{"a", 1}}) << 0.0;
        QTest::newRow("correctly rounded") << Json("0.1") << 0.1;
    }
    void parseAmountReadsLiteralsOnly() {
        QFETCH(Json, value);
        QFETCH(double, expected);
        QCOMPARE(parseAmount(value), expected);
    }
};

BEXLORA_TEST(MoneyFormatTest)
#include "money_format_test.moc"
