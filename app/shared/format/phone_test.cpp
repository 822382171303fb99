/*
 * Checks the phone namespace: the form for sending, the form for display, and digit extraction
 * followed by grouping. The tables lean on lengths just beside the ones the code tests for, since
 * a length decides whether "998" is a country code or the start of a local number. Rows come from
 * the "_data" slots, which QtTest pairs with the test slots by name.
 */
#include "shared/format/phone.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class PhoneTest : public QObject {
    Q_OBJECT
private slots:
    void transport_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("nine local digits") << u"901234567"_s << u"+998901234567"_s;
        QTest::newRow("grouped with blanks and dashes") << u"90 123-45-67"_s << u"+998901234567"_s;
        QTest::newRow("twelve digits with 998") << u"998901234567"_s << u"+998901234567"_s;
        // One character short of twelve, so 998 is taken as local digits and the prefix is added
        // before it.
        QTest::newRow("eleven digits with 998 are local") << u"99890123456"_s << u"+99899890123456"_s;
        // The blanks go first, which brings "00" directly before the 7; those two zeros are then
        // replaced by "+".
        QTest::newRow("international 00") << u"00 7 701 123 45 67"_s << u"+77011234567"_s;
        QTest::newRow("plus kept, punctuation gone") << u"+7 (701) 123-45-67"_s << u"+77011234567"_s;
        // QChar::isSpace covers tabs and line breaks as well as the ordinary blank.
        QTest::newRow("tab and newline are blanks") << u"\t+998 90\n1234567"_s << u"+998901234567"_s;
        QTest::newRow("empty") << QString() << QString();
        // Nothing is left after stripping, so the result is empty and not a bare "+998".
        QTest::newRow("only blanks and brackets") << u"  ( ) - "_s << QString();
    }
    void transport() {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QCOMPARE(phone::phoneForTransport(typed), sent);
    }

    void display_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nine bare digits") << u"901234567"_s << u"+998 90 123 45 67"_s;
        QTest::newRow("+998 with blanks") << u"+998 90 123 45 67"_s << u"+998 90 123 45 67"_s;
        QTest::newRow("+998 with brackets and dashes") << u"+998 (90) 123-45-67"_s << u"+998 90 123 45 67"_s;
        // Stripped, this has twelve characters where thirteen are needed, so it comes back
        // ungrouped.
        QTest::newRow("+998 with too few digits stays") << u"+998 90 123 45 6"_s << u"+99890123456"_s;
        QTest::newRow("+7 loses only punctuation") << u"+7 (701) 123-45-67"_s << u"+77011234567"_s;
        // Without a leading "+" the text passes through digitsOf, which drops the letter before
        // grouping.
        QTest::newRow("local with letters keeps digits") << u"90a1234567"_s << u"+998 90 123 45 67"_s;
        // There is no cut at nine digits here; localUzDigits is the one that has it.
        QTest::newRow("ten local digits stay in the last group") << u"9012345678"_s << u"+998 90 123 45 678"_s;
        QTest::newRow("two digits") << u"90"_s << u"+998 90"_s;
    }
    void display() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(phone::displayPhone(stored), shown);
    }

    void digitsAndGroups_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("formatted");
        QTest::newRow("grouped") << u"90 123 45 67"_s << u"901234567"_s << u"+998 90 123 45 67"_s;
        // QChar::isDigit would accept these two characters; the comparison with '0' to '9' does
        // not.
        QTest::newRow("arabic-indic digits are not 0-9") << u"9\u0661\u06620"_s << u"90"_s << u"+998 90"_s;
        // With no digits the prefix still appears, its trailing blank included.
        QTest::newRow("nothing") << u"abc"_s << QString() << u"+998 "_s;
        QTest::newRow("three digits") << u"(901)"_s << u"901"_s << u"+998 90 1"_s;
    }
    void digitsAndGroups() {
        QFETCH(QString, text);
        QFETCH(QString, digits);
        QFETCH(QString, formatted);
        QCOMPARE(phone::digitsOf(text), digits);
        QCOMPARE(phone::formatUzPhone(phone::digitsOf(text)), formatted);
    }
};

BEXLORA_TEST(PhoneTest)
#include "phone_test.moc"
