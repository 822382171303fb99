/*
 * Checks the amount helpers in both directions: reading typed text, wording a refusal, writing an
 * amount for a request body or a field, and grouping digits. The slots ending in _data fill
 * tables, and Qt Test runs the slot of the matching name once per row, with QFETCH picking up the
 * columns. Reading is tested under different shapes, so the same text may be a number in one table
 * and refused in another. The language is set through l10n, and the slot that changes it sets it
 * back.
 */
#include "shared/format/amount_input.h"

#include "shared/l10n/l10n.h"
#include "shared/models/json_io.h"
#include "testkit/test_registry.h"

#include <QtTest/QtTest>

#include <limits>
#include <optional>

// Table columns and QFETCH go through Qt's meta-type system, so the types that are not Qt's own
// are declared to it.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(format::AmountRefusal)

using format::AmountRefusal;
using namespace Qt::StringLiterals;

class AmountInputTest : public QObject {
    Q_OBJECT
private slots:
    // These rows run with parseInputAmount's default shape, where a comma groups digits and money
    // limits apply.
    void readsTypedAmounts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("amount");
        QTest::newRow("empty") << "" << std::optional<double>();
        QTest::newRow("spaces only") << "   " << std::optional<double>();
        QTest::newRow("lone point") << "." << std::optional<double>();
        QTest::newRow("letters") << "12a" << std::optional<double>();
        QTest::newRow("grouped") << "1 500" << std::optional<double>(1500);
        QTest::newRow("comma is dropped, not a point") << "1,500" << std::optional<double>(1500);
        QTest::newRow("commas and a point") << "1,234,567.50" << std::optional<double>(1234567.5);
        QTest::newRow("lone comma") << "," << std::optional<double>();
        // Once the point has been seen, a grouping mark is refused, so this does not become 1.50.
        QTest::newRow("comma in the fraction") << "1.5,0" << std::optional<double>();
        QTest::newRow("comma and an exponent") << "1,5e3" << std::optional<double>();
        QTest::newRow("comma and a line break") << "1,\n500" << std::optional<double>();
        // Commas are skipped but the digits between them are counted: 1 and five groups of three
        // make 16, one over the limit of 15.
        QTest::newRow("commas hide no digits") << "1,000,000,000,000,000" << std::optional<double>();
        QTest::newRow("fraction") << "1 234.5" << std::optional<double>(1234.5);
        QTest::newRow("no-break and thin spaces") << "1\u00a0000\u202f000" << std::optional<double>(1000000);
        QTest::newRow("a tab is no grouping space") << "1\t000" << std::optional<double>();
    }
    // parseInputAmount drops the reason, so an empty optional here stands for an empty text and a
    // refused one alike; the reasons are compared in the next table.
    void readsTypedAmounts() {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, amount);
        QCOMPARE(format::parseInputAmount(text), amount);
    }

    // Nothing is stripped until something parses: a text is the number it shows, or refused.
    void refusesWhatIsNoNumberAsTyped_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("catalog");  // the catalog's 6 fraction and 14 whole digits
        QTest::addColumn<std::optional<double>>("amount");
        QTest::addColumn<AmountRefusal>("refusal");
        const std::optional<double> none;
        // In rows that expect an amount this is a filler: the slot compares the refusal only when
        // there is no amount.
        const auto no = AmountRefusal::notANumber;
        // from_chars would accept an exponent, but the scan stops at the letter before any
        // parsing.
        QTest::newRow("exponent") << "1e308" << false << none << no;
        QTest::newRow("capital exponent") << "1E5" << false << none << no;
        QTest::newRow("line break inside") << "12\n34" << false << none << no;
        // Joined from pieces because a hex escape followed by "34" in one literal would take those
        // digits as its own.
        QTest::newRow("control character") << u"12"_s + QChar(1) + u"34"_s << false << none << no;
        QTest::newRow("grouped, decimal comma") << "1 000,50" << false << std::optional<double>(1000.5) << no;
        QTest::newRow("spaces at the ends") << " 1 000.50\u00a0" << false << std::optional<double>(1000.5) << no;
        QTest::newRow("minus") << "-5" << false << none << no;
        QTest::newRow("plus") << "+5" << false << none << no;
        QTest::newRow("two minuses") << "--5" << false << none << no;
        QTest::newRow("trailing minus") << "5-" << false << none << no;
        QTest::newRow("two points") << "1.2.3" << false << none << no;
        // The comma is the point in this shape, so the "." is a second one. With the grouping
        // shape the same text reads as 1500.5.
        QTest::newRow("comma and point") << "1,500.50" << false << none << no;
        QTest::newRow("space in the fraction") << "1.5 0" << false << none << no;
        QTest::newRow("space before the point") << "1 .5" << false << none << no;
        // The scan compares with u'0' to u'9'; QChar::isDigit would let these through.
        QTest::newRow("other digits") << u"\u0661\u0662\u0663"_s << false << none << no;
        QTest::newRow("infinity") << "inf" << false << none << no;
        QTest::newRow("hex") << "0x10" << false << none << no;
        QTest::newRow("lone point") << "." << false << none << no;
        QTest::newRow("empty") << "" << false << none << AmountRefusal::empty;
        QTest::newRow("spaces only") << " \u00a0 " << false << none << AmountRefusal::empty;
        QTest::newRow("point first") << ".5" << false << std::optional<double>(0.5) << no;
        QTest::newRow("point last") << "5." << false << std::optional<double>(5) << no;
        // Counting starts at the first digit that is not zero, so the 19 characters hold 15 whole
        // digits, just within the limit.
        QTest::newRow("leading zeros are no digits")
            << "0000999999999999999" << false << std::optional<double>(999999999999999) << no;
        QTest::newRow("16 whole digits") << "1 000 000 000 000 000" << false << none << AmountRefusal::tooLarge;
        QTest::newRow("40 digits") << QString(40, u'1') << false << none << AmountRefusal::tooLarge;
        // Passes both digit counts, 15 and 2. Doubles just below 1e15 are 0.125 apart, so the
        // value lands on 1e15 itself and the last check, value < 1e15, refuses it.
        QTest::newRow("rounds up to the limit") << "999999999999999.99" << false << none << AmountRefusal::tooLarge;
        QTest::newRow("three decimals") << "1.234" << false << none << AmountRefusal::tooManyDecimals;
        QTest::newRow("catalog: six decimals") << "1.234567" << true << std::optional<double>(1.234567) << no;
        QTest::newRow("catalog: seven decimals") << "1.2345678" << true << none << AmountRefusal::tooManyDecimals;
        // Fifteen nines fit the money shape but not this one, which stops at 14.
        QTest::newRow("catalog: 15 whole digits") << QString(15, u'9') << true << none << AmountRefusal::tooLarge;
    }
    void refusesWhatIsNoNumberAsTyped() {
        QFETCH(QString, text);
        QFETCH(bool, catalog);
        QFETCH(std::optional<double>, amount);
        QFETCH(AmountRefusal, refusal);
        const format::TypedAmount read =
            format::readTypedAmount(text, catalog ? format::tradeAmount : format::moneyAmount);
        QCOMPARE(read.value, amount);
        if (!amount) QCOMPARE(read.refusal, refusal);
    }

    // The texts depend on the current language, and the first comparisons expect Uzbek to be set
    // already.
    void refusalsSayWhyInBothLanguages() {
        QCOMPARE(format::typedAmountError(u"1e308"), u"Faqat raqamlar va bitta kasr belgisi kiriting"_s);
        QCOMPARE(format::typedAmountError(QString(40, u'1')),
                 u"Son juda katta: verguldan oldin ko'pi bilan 15 ta raqam"_s);
        QCOMPARE(format::typedAmountError(u"1.2345678", format::tradeAmount),
                 u"Verguldan keyin ko'pi bilan 6 ta raqam"_s);
        // No error line for two different reasons: the empty text and the lone point are refused
        // quietly, while the other two are numbers, "1,500" because the default shape groups by
        // comma.
        for (const QString& quiet : {u""_s, u"."_s, u"1 500"_s, u"1,500"_s})
            QCOMPARE(format::typedAmountError(quiet), QString());
        // The catalog's comma is its point.
        QCOMPARE(format::typedAmountError(u"1,2345678", format::tradeAmount),
                 u"Verguldan keyin ko'pi bilan 6 ta raqam"_s);
        l10n::setLanguage(u"ru");
        QCOMPARE(format::typedAmountError(u"1e308"), u"Введите только цифры и один десятичный знак"_s);
        // Sixteen digits, one more than the shape allows; the 15 in the message comes from the
        // shape, not from the text.
        QCOMPARE(format::typedAmountError(u"1234567890123456"),
                 u"Слишком большое число: не более 15 цифр до запятой"_s);
        QCOMPARE(format::typedAmountError(u"1.234"), u"Не более 2 знаков после запятой"_s);
        l10n::setLanguage(u"uz");
    }

    // What the JSON writer prints for an amount: never an exponent, and it reads back as the value.
    void amountsGoOutInPlainDigits_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("sent");
        // A double is printed with ".0", which shows that the value went out as a double and not
        // as an integer.
        QTest::newRow("whole") << 1500.0 << "1500.0";
        QTest::newRow("fraction") << 1234.5 << "1234.5";
        QTest::newRow("largest accepted") << 999999999999999.0 << "999999999999999.0";
        QTest::newRow("cents") << 0.01 << "0.01";
        QTest::newRow("negative") << -12.5 << "-12.5";
        QTest::newRow("zero") << 0.0 << "0.0";
        // The first value past the plain double range: it is whole and below 9e18, so it goes out
        // as an integer, without ".0".
        QTest::newRow("1e15") << 1e15 << "1000000000000000";
        // Too big for qint64, so it is sent as a JSON string, hence the inner quotes. The digits
        // after the first 17 are the double's exact value written out.
        QTest::newRow("40 digits") << 1.1111111111111112e39 << "\"1111111111111111161655750653203590414336\"";
        // Below 0.0001 and not whole, so it takes the text form too.
        QTest::newRow("tiny") << 0.00001 << "\"0.00001\"";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "null";
    }
    void amountsGoOutInPlainDigits() {
        QFETCH(double, value);
        QFETCH(QString, sent);
        // Compares the dumped text rather than the number, since the printed form is what is being
        // tested.
        QCOMPARE(QString::fromStdString(format::amountJson(value).dump()), sent);
    }

    void writesAmountsBack_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 1500.0 << "1 500";
        QTest::newRow("negative loses its sign") << -1500.0 << "1 500";
        // Zero equals negative zero, but printing could still show the sign; fabs removes it
        // first.
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("fraction gets two decimals") << 1234.5 << "1 234.50";
        // Not a whole number, so it gets two decimals, and printing rounds 0.126 up.
        QTest::newRow("rounded to two") << 0.126 << "0.13";
        QTest::newRow("millions") << 150000.0 << "150 000";
    }
    void writesAmountsBack() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(format::formatInputAmount(value), text);
        QVERIFY(!format::formatInputAmount(value).contains(u'-'));
    }

    void groupsAmountTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("grouped");
        QTest::newRow("fraction is not cut") << "1234567.891"
                                             << "1 234 567.891";
        QTest::newRow("comma as point") << "1234,5"
                                        << "1 234.5";
        // Old spaces are removed before grouping, so misplaced ones do not survive.
        QTest::newRow("spaces regrouped") << "12 34567"
                                          << "1 234 567";
        // The pattern allows a point with nothing after it, so a point just typed is not lost.
        QTest::newRow("empty fraction kept") << "1000."
                                             << "1 000.";
        QTest::newRow("three digits") << "999"
                                      << "999";
        // The pattern has no sign, so the text is returned untouched instead of grouped.
        QTest::newRow("minus unchanged") << "-1234"
                                         << "-1234";
        QTest::newRow("letters unchanged") << "12ab34"
                                           << "12ab34";
        // The pattern needs at least one digit, so an empty text takes the same way out.
        QTest::newRow("empty unchanged") << ""
                                         << "";
    }
    void groupsAmountTexts() {
        QFETCH(QString, text);
        QFETCH(QString, grouped);
        QCOMPARE(format::groupAmountText(text), grouped);
    }
};

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included after it.
BEXLORA_TEST(AmountInputTest)
#include "amount_input_test.moc"
