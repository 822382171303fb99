/*
 * Checks the label and icon lookups against a table of type spellings in two languages, and then
 * that the listed types have distinct icons and the two directions distinct colours.
 */
#include "features/cash_register/presentation/widgets/kassa_payment_types.h"

#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"
#include "theme/icons.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class KassaPaymentTypesTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after each data row, so the switch to Russian in labelsAndIcons() does not reach the
    // next row, whose first comparison expects Uzbek text.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // Matched in any letter case; an unknown or empty type reads as cash.
    void labelsAndIcons_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("uz");
        QTest::addColumn<QString>("ru");
        // Holds a type name, not a glyph: the "transfer" row passes when its icon equals the one
        // looked up for "cash".
        QTest::addColumn<QString>("sameIconAs");
        QTest::newRow("cash") << u"cash"_s << u"Naqd"_s << u"Наличные"_s << u"cash"_s;
        QTest::newRow("CARD") << u"CARD"_s << u"Karta"_s << u"Карта"_s << u"card"_s;
        QTest::newRow("terminal") << u"Terminal"_s << u"Terminal"_s << u"Терминал"_s << u"terminal"_s;
        QTest::newRow("bank") << u"bank_account"_s << u"Bank hisob"_s << u"Банковский счёт"_s << u"bank_account"_s;
        QTest::newRow("transfer") << u"transfer"_s << u"Naqd"_s << u"Наличные"_s << u"cash"_s;
        QTest::newRow("empty") << QString() << u"Naqd"_s << u"Наличные"_s << u"cash"_s;
    }
    void labelsAndIcons() {
        QFETCH(QString, type);
        QFETCH(QString, uz);
        QFETCH(QString, ru);
        QFETCH(QString, sameIconAs);
        QCOMPARE(kassaPaymentTypeLabel(type), uz);
        l10n::setLanguage(u"ru");
        QCOMPARE(kassaPaymentTypeLabel(type), ru);
        QCOMPARE(kassaPaymentTypeIcon(type), kassaPaymentTypeIcon(sameIconAs));
    }

    void eachTypeHasItsOwnIcon() {
        // A set drops duplicates, so a size of 4 means that no two listed types share a glyph.
        QSet<char16_t> glyphs;
        for (const QString& t : kassaPaymentTypes()) glyphs.insert(kassaPaymentTypeIcon(t));
        QCOMPARE(glyphs.size(), 4);
        QCOMPARE(kassaPaymentTypeIcon(u"terminal"_s), icons::pointOfSale);
        QCOMPARE(kassaAmountColor(true), QColor(0xFF17B26A));
        QVERIFY(kassaAmountColor(false) != kassaAmountColor(true));
    }
};

BEXLORA_TEST(KassaPaymentTypesTest)
#include "kassa_payment_types_test.moc"
