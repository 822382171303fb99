/*
 * Checks the amount formatter in two ways: a table of typed and shown texts run through
 * formatEditUpdate directly, and a real line edit that gets its keys one by one through attach().
 * The table covers both texts that are rewritten (grouping, comma, leading zeros, cut fractions)
 * and texts that must come back unchanged for the form to refuse.
 */
#include "shared/widgets/money_input.h"

#include "testkit/test_registry.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>

class MoneyInputTest : public QObject {
    Q_OBJECT
private slots:
    void formatsWhatIsTyped_data() {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("grouped, cut to 2") << 2 << "1234567.891"
                                           << "1 234 567.89";
        QTest::newRow("comma is the point") << 2 << "12,5"
                                            << "12.5";
        QTest::newRow("a second point stays, refused") << 2 << "1.2.3"
                                                       << "1.2.3";
        QTest::newRow("point kept while typing") << 2 << "5."
                                                 << "5.";
        QTest::newRow("leading point") << 2 << ".5"
                                       << ".5";
        QTest::newRow("leading zeros") << 2 << "0012"
                                       << "12";
        QTest::newRow("zero point") << 2 << "0.5"
                                    << "0.5";
        QTest::newRow("single zero") << 2 << "0"
                                     << "0";
        // All leading zeros go, so nothing is left here. The single "0" above survives because
        // zeros are stripped only from two characters up.
        QTest::newRow("two zeros") << 2 << "00"
                                   << "";
        QTest::newRow("letters stay, refused") << 2 << "abc"
                                               << "abc";
        QTest::newRow("an exponent is not stripped to 1308") << 2 << "1e308"
                                                             << "1e308";
        QTest::newRow("a pasted line break stays") << 2 << "12\n34"
                                                   << "12\n34";
        QTest::newRow("a sign stays") << 2 << "-5"
                                      << "-5";
        // Grouping works on the characters and converts nothing to a number, so length cannot
        // overflow. 40 digits are 1 + 13 × 3, hence the lone first digit.
        QTest::newRow("40 digits are a number, grouped") << 2 << "1111111111111111111111111111111111111111"
                                                         << "1 111 111 111 111 111 111 111 111 111 111 111 111 111";
        QTest::newRow("whole amounts keep a typed fraction, refused") << 0 << "12,50"
                                                                      << "12.50";
        QTest::newRow("whole amounts: a point typed last") << 0 << "1 234,"
                                                           << "1 234.";
        QTest::newRow("pasted groups") << 2 << "1 000 000"
                                       << "1 000 000";
        // The digit loop keeps ASCII digits only and would leave an empty field, so these must be
        // returned before it.
        QTest::newRow("other digits stay") << 2 << QStringLiteral("\u0661\u0662") << QStringLiteral("\u0661\u0662");
        QTest::newRow("no-break spaces regrouped") << 2 << "1\u00a0000\u00a0000"
                                                   << "1 000 000";
    }
    void formatsWhatIsTyped() {
        QFETCH(int, decimals);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QCOMPARE(MoneyInputFormatter{decimals}.formatEditUpdate(QString(), typed), shown);
    }

    void attachedFieldFormatsUserEdits() {
        QLineEdit edit;
        MoneyInputFormatter{2}.attach(&edit);
        edit.setFocus();
        // Each key reformats the text so far: "1234" becomes "1 234", the next key makes "1 2345"
        // and that "12 345". The comma turns into the point and the 8 is cut as a third fraction
        // digit. Every key lands at the end only because attach() puts the cursor back there.
        QTest::keyClicks(&edit, "12345,678");
        QCOMPARE(edit.text(), QStringLiteral("12 345.67"));
        QCOMPARE(edit.cursorPosition(), edit.text().size());
    }
};

BEXLORA_TEST(MoneyInputTest)
#include "money_input_test.moc"
