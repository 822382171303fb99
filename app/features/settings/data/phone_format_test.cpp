/*
 * Checks the display, local and sent forms of phone numbers in tables, with most rows chosen at
 * the lengths where the code changes branch. The display and local forms share one table because
 * the second is cut from the first.
 */
#include "features/settings/data/phone_format.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace settings;

namespace {
// "<none>" stands for an absent number.
std::optional<QString> input(const QString& text) {
    // The table column holds plain strings, so an absent number needs a marker to stay distinct
    // from an empty one.
    return text == u"<none>" ? std::nullopt : std::optional<QString>(text);
}
}  // namespace

class SettingsPhoneFormatTest : public QObject {
    Q_OBJECT
private slots:
    void forms_data() {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("local");
        QTest::newRow("nine digits") << u"901234567"_s << u"+998 90 123 45 67"_s << u"90 123 45 67"_s;
        QTest::newRow("punctuated") << u"(90) 123-45-67"_s << u"+998 90 123 45 67"_s << u"90 123 45 67"_s;
        QTest::newRow("with the code") << u"998901234567"_s << u"+998 90 123 45 67"_s << u"90 123 45 67"_s;
        QTest::newRow("full form") << u"+998 (90) 123-45-67"_s << u"+998 90 123 45 67"_s << u"90 123 45 67"_s;
        // Five digits cannot fill the nine-digit pattern, so only the hyphen is lost.
        QTest::newRow("short stays") << u"12-345"_s << u"12345"_s << u"12345"_s;
        // The pattern takes the first nine digits, and the leftover 8 stays joined to the last
        // group: 67 becomes 678.
        QTest::newRow("tenth digit kept") << u"9012345678"_s << u"+998 90 123 45 678"_s << u"90 123 45 678"_s;
        QTest::newRow("plus and eleven") << u"+99890123456"_s << u"+998 90 123 45 6"_s << u"90 123 45 6"_s;
        // Stripped to "+79123456789" it has twelve characters, so it is grouped 3-2-3-2-rest with
        // no regard to the real country code.
        QTest::newRow("foreign") << u"+7 912 345 67 89"_s << u"+791 23 456 78 9"_s << u"+791 23 456 78 9"_s;
        // This is a present but empty string, unlike the next row, and both must give the dash.
        QTest::newRow("empty") << QString() << u"—"_s << QString();
        QTest::newRow("absent") << u"<none>"_s << u"—"_s << QString();
    }
    void forms() {
        QFETCH(QString, phone);
        QFETCH(QString, shown);
        QFETCH(QString, local);
        QCOMPARE(formatPhone(input(phone)), shown);
        QCOMPARE(localPhonePart(input(phone)), local);
    }

    void sentForm_data() {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("sent");
        QTest::newRow("nine digits") << u"901234567"_s << u"+998901234567"_s;
        QTest::newRow("spaced local") << u"90 123 45 67"_s << u"+998901234567"_s;
        QTest::newRow("with the code") << u"998901234567"_s << u"+998901234567"_s;
        QTest::newRow("full form") << u"+998 90 123 45 67"_s << u"+998901234567"_s;
        QTest::newRow("eight digits stay") << u"12345678"_s << u"12345678"_s;
        // The space makes nine characters, enough for the prefix, though only eight digits follow
        // it.
        QTest::newRow("eight digits spaced to nine") << u"1234 5678"_s << u"+99812345678"_s;
        QTest::newRow("short punctuated") << u"(12) 3"_s << u"123"_s;
    }
    void sentForm() {
        QFETCH(QString, phone);
        QFETCH(QString, sent);
        QCOMPARE(normalizePhone(phone), sent);
    }
};

BEXLORA_TEST(SettingsPhoneFormatTest)
#include "phone_format_test.moc"
