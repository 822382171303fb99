/*
 * Checks the entries' model and the payment types' labels and icons. The first test walks one
 * model through setting, editing, replacing and emptying its rows while spies count the signals.
 * The other two run once per data row: one compares the signed amount, its role and its colour,
 * the other the label and icon of a payment type.
 */
#include "features/cash_register/presentation/widgets/kassa_entries_list_model.h"

#include "features/cash_register/presentation/widgets/kassa_payment_types.h"
#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {
// Fills only the fields these tests look at. No currency is set, so the UZS in the expected texts
// rests on a default.
KassaTransaction kassaModelRow(qint64 id, const QString& type, double amount = 1500) {
    KassaTransaction t;
    t.id = id;
    t.type = type;
    t.amount = amount;
    return t;
}
}  // namespace

class KassaEntriesListModelTest : public QObject {
    Q_OBJECT
private slots:
    void rowsChangeInPlaceOrAreReplaced() {
        KassaEntriesListModel model(false);
        // Watches the model's signals through the whole test and fails it if they break the rules
        // of Qt's item models.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.setEntries({kassaModelRow(1, u"expence"_s), kassaModelRow(2, u"expence"_s)});
        QCOMPARE(model.rowCount(), 2);
        // Ids 1 and 2 stay in place and only an amount differs, so one dataChanged is expected and
        // the new text must be readable at once.
        KassaTransaction edited = kassaModelRow(2, u"expence"_s, 99);
        model.setEntries({kassaModelRow(1, u"expence"_s), edited});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(model.data(model.index(1), KassaEntriesListModel::AmountTextRole).toString(), u"-99 UZS"_s);
        // Id 3 is not the old list's, and its size differs as well, so the rows are replaced.
        model.setEntries({kassaModelRow(3, u"expence"_s)});
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.data(model.index(0), KassaEntriesListModel::IdRole).toLongLong(), 3);
        model.setEntries({});
        QCOMPARE(model.rowCount(), 0);
        // Covers all four calls above: filling, editing, replacing and emptying must each do
        // without a reset.
        QCOMPARE(resets.size(), 0);
    }

    // In an expenses table only expense rows are money out; in an incomes table none is.
    void theSignFollowsTheTableAndTheRow_data() {
        QTest::addColumn<bool>("incomes");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("expense") << false << u"expence"_s << u"-1 500 UZS"_s;
        QTest::newRow("expense spelt right") << false << u"Expense"_s << u"-1 500 UZS"_s;
        QTest::newRow("income among expenses") << false << u"income"_s << u"+1 500 UZS"_s;
        // The type is that of an expense, yet the plus is expected, as the table's kind outweighs
        // the row's type.
        QTest::newRow("any row among incomes") << true << u"expence"_s << u"+1 500 UZS"_s;
    }
    void theSignFollowsTheTableAndTheRow() {
        QFETCH(bool, incomes);
        QFETCH(QString, type);
        QFETCH(QString, text);
        KassaEntriesListModel model(incomes);
        model.setEntries({kassaModelRow(1, type)});
        QCOMPARE(model.data(model.index(0), KassaEntriesListModel::AmountTextRole).toString(), text);
        // The expected role and colour are derived from the expected text's sign, so the three
        // cannot drift apart unnoticed.
        const bool positive = text.startsWith(u'+');
        QCOMPARE(model.data(model.index(0), KassaEntriesListModel::PositiveRole).toBool(), positive);
        QCOMPARE(kassaAmountColor(positive), positive ? QColor::fromRgba(0xFF17B26A) : AppColors::errorColor());
    }

    void paymentTypes_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("label");
        // Held as int because the rows mix glyphs from kassaglyphs and icons, while a column has
        // one type.
        QTest::addColumn<int>("icon");
        QTest::newRow("cash") << u"cash"_s << u"Naqd"_s << int(kassaglyphs::banknotes);
        QTest::newRow("card in capitals") << u"CARD"_s << u"Karta"_s << int(kassaglyphs::creditCard);
        QTest::newRow("terminal") << u"terminal"_s << u"Terminal"_s << int(icons::pointOfSale);
        QTest::newRow("bank") << u"bank_account"_s << u"Bank hisob"_s << int(kassaglyphs::bank);
        // A type that is not known, like an empty one below, must fall back to cash rather than
        // show nothing.
        QTest::newRow("unknown is cash") << u"transfer"_s << u"Naqd"_s << int(kassaglyphs::banknotes);
        QTest::newRow("none is cash") << QString() << u"Naqd"_s << int(kassaglyphs::banknotes);
    }
    void paymentTypes() {
        QFETCH(QString, type);
        QFETCH(QString, label);
        QFETCH(int, icon);
        // The expected labels are Uzbek, so the language is set before they are read and the test
        // does not depend on which one was active.
        l10n::setLanguage(u"uz");
        QCOMPARE(kassaPaymentTypeLabel(type), label);
        QCOMPARE(int(kassaPaymentTypeIcon(type)), icon);
    }
};

BEXLORA_TEST(KassaEntriesListModelTest)
#include "kassa_entries_list_model_test.moc"
