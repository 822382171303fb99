/*
 * Checks the clientphone functions for typing, display and sending against tables of input and
 * expected text. Each "_data" slot fills the rows for the slot whose name it extends, and QFETCH
 * looks the columns up by name and type, so a renamed column needs the same change in the test
 * body.
 */
#include "shared/format/phone_format.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

// Makes the optional known to Qt's meta-type system, which addColumn and QFETCH need to carry it
// in a table.
Q_DECLARE_METATYPE(std::optional<QString>)

class PhoneFormatTest : public QObject {
    Q_OBJECT
private slots:
    void theLocalFieldKeepsNineDigitsGrouped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nine") << u"901234567"_s << u"90 123 45 67"_s;
        QTest::newRow("four") << u"9012"_s << u"90 12"_s;
        QTest::newRow("two") << u"90"_s << u"90"_s;
        // The digits are 998901234567; the first nine, 998901234, are kept and grouped as if they
        // were local.
        QTest::newRow("pasted with the country code") << u"+998 (90) 123-45-67"_s << u"99 890 12 34"_s;
        QTest::newRow("letters dropped") << u"9a0b1"_s << u"90 1"_s;
        QTest::newRow("empty") << u""_s << u""_s;
    }
    void theLocalFieldKeepsNineDigitsGrouped() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QCOMPARE(clientphone::formatUzPhoneInput(typed), shown);
    }

    void storedNumbersShowGrouped_data() {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << std::optional<QString>() << u"—"_s;
        // An empty text shows the same dash as an absent one.
        QTest::newRow("empty") << std::optional<QString>(u""_s) << u"—"_s;
        QTest::newRow("dashed local") << std::optional<QString>(u"90-123-45-67"_s) << u"+998 90 123 45 67"_s;
        QTest::newRow("local") << std::optional<QString>(u"901234567"_s) << u"+998 90 123 45 67"_s;
        QTest::newRow("full") << std::optional<QString>(u"998901234567"_s) << u"+998 90 123 45 67"_s;
        QTest::newRow("full with plus") << std::optional<QString>(u"+998901234567"_s) << u"+998 90 123 45 67"_s;
        // Without blanks and "+" there are fourteen digits; the last group takes all that remain
        // after 3-2-3-2, here "6789".
        QTest::newRow("long tail") << std::optional<QString>(u"+998 90 123 45 67 89"_s) << u"+998 90 123 45 6789"_s;
        QTest::newRow("short code") << std::optional<QString>(u"12345"_s) << u"12345"_s;
        // Ten characters keep this on the short branch, where the run is matched after the letter
        // and the letter stays.
        QTest::newRow("text before a run") << std::optional<QString>(u"t901234567"_s) << u"t+998 90 123 45 67"_s;
    }
    void storedNumbersShowGrouped() {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QString, shown);
        QCOMPARE(clientphone::formatPhone(stored), shown);
    }

    void typedNumbersGoOutWithTheirCountryCode_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        // Nine characters remain once the blanks are gone, too few for a full number, while the
        // twelve typed are too many for a short code.
        QTest::newRow("grouped local") << u"90 123 45 67"_s << u"+998901234567"_s;
        QTest::newRow("bracketed local") << u"(90) 123 45 67"_s << u"+998901234567"_s;
        QTest::newRow("full with plus") << u"+998901234567"_s << u"+998901234567"_s;
        QTest::newRow("full grouped") << u"+998 90 123 45 67"_s << u"+998901234567"_s;
        // Twelve characters count as a full number, so only "+" is added; the row with a plus has
        // thirteen and gets its "+" removed and put back once.
        QTest::newRow("full without plus") << u"998901234567"_s << u"+998901234567"_s;
        QTest::newRow("short code") << u"12345"_s << u"12345"_s;
        // Seven typed characters are under the limit of nine, so no country code is added.
        QTest::newRow("seven digits") << u"1234567"_s << u"1234567"_s;
    }
    void typedNumbersGoOutWithTheirCountryCode() {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QCOMPARE(clientphone::reFormatPhone(typed), sent);
    }
};

BEXLORA_TEST(PhoneFormatTest)
#include "phone_format_test.moc"
