/*
 * Checks the checkout line model through its public roles and signals, with three fixed lines: a
 * labelled product, a line without label or product, and a unit line in another currency. One test
 * reads the rows with price editing allowed and refused, the other counts resets and data changes
 * with signal spies. A model tester watches both models, so a breach of Qt's model contract also
 * fails the test.
 */
#include "features/sales/presentation/checkout_line_list_model.h"

#include "testkit/test_registry.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using sales::CheckoutLinesModel;
using sales::SalesCalcItem;

namespace {

SalesCalcItem checkoutModelLine(QString label, QString expression, double result, std::optional<qint64> productId) {
    SalesCalcItem i;
    i.label = std::move(label);
    i.expression = std::move(expression);
    i.result = result;
    i.productId = productId;
    return i;
}

// Tea sold by the product, a free line without one, and a unit line in dollars.
QList<SalesCalcItem> checkoutModelLines() {
    SalesCalcItem unit = checkoutModelLine(u"Phone"_s, u"1*150.5"_s, 150.5, 6);
    // enteredQuantity stays unset, so a subtitle built for a unit line falls back to quantity.
    unit.productUnitId = 60;
    unit.currencyId = 2;
    unit.quantity = u"1"_s;
    unit.unitPrice = u"150.5"_s;
    unit.unitNameSnapshot = u"dona"_s;
    // The empty braces leave productId without a value, which keeps the middle line uneditable
    // whatever the sale allows.
    return {checkoutModelLine(u"Tea"_s, u"2*6000"_s, 12000, 5), checkoutModelLine(QString(), u"3*100"_s, 300, {}),
            unit};
}

}  // namespace

class CheckoutLineListModelTest : public QObject {
    Q_OBJECT
private slots:
    // Each row reads its own line and code; only a line of a product is editable, and only
    // when the sale allows price edits.
    void rowsReadTheirLine_data() {
        QTest::addColumn<bool>("editable");
        QTest::newRow("prices editable") << true;
        QTest::newRow("prices fixed") << false;
    }
    void rowsReadTheirLine() {
        QFETCH(bool, editable);
        CheckoutLinesModel model;
        // Attached before setLines so that it also sees the reset; in Fatal mode a broken model
        // rule aborts the run.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        // The multi-currency flag is on, so the tea line's amount carries its code although it is
        // no unit line.
        model.setLines(checkoutModelLines(), {u"UZS"_s, u"UZS"_s, u"USD"_s}, true, editable);
        QCOMPARE(model.rowCount(), 3);
        const QModelIndex tea = model.index(0), free = model.index(1), phone = model.index(2);
        QCOMPARE(tea.data().toString(), u"Tea"_s);
        QCOMPARE(tea.data(CheckoutLinesModel::NumberRole).toString(), u"1."_s);
        QCOMPARE(tea.data(CheckoutLinesModel::SubtitleRole).toString(), u"2 × 6 000"_s);
        QCOMPARE(tea.data(CheckoutLinesModel::AmountRole).toString(), u"12 000 UZS"_s);
        QCOMPARE(free.data().toString(), u"3*100"_s);
        // With no label the title is the expression itself, and the subtitle is an invalid
        // variant, not an empty string.
        QVERIFY(!free.data(CheckoutLinesModel::SubtitleRole).isValid());
        QCOMPARE(phone.data(CheckoutLinesModel::NumberRole).toString(), u"3."_s);
        QCOMPARE(phone.data(CheckoutLinesModel::AmountRole).toString(), u"150.50 USD"_s);
        QCOMPARE(tea.data(CheckoutLinesModel::EditableRole).toBool(), editable);
        QVERIFY(!free.data(CheckoutLinesModel::EditableRole).toBool());
        QCOMPARE(phone.data(CheckoutLinesModel::EditableRole).toBool(), editable);
    }

    // New lines replace the old in one reset; the editing flag is a data change of every row,
    // signalled only when it changes.
    void linesResetAndEditingChangesData() {
        CheckoutLinesModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.setEditing(true);  // no rows: nothing to change
        QCOMPARE(changed.size(), 0);
        // Puts the flag back so that setEditing(true) below is a real change. The model is still
        // empty, so this emits nothing either.
        model.setEditing(false);
        model.setLines(checkoutModelLines(), {u"UZS"_s, u"UZS"_s, u"USD"_s}, true, true);
        // Keeps the tea line alone and turns the multi-currency flag off, which is why its amount
        // below reads without "UZS".
        model.setLines(checkoutModelLines().mid(0, 1), {u"UZS"_s}, false, true);
        QCOMPARE(reset.size(), 2);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.index(0).data(CheckoutLinesModel::AmountRole).toString(), u"12 000"_s);

        model.setEditing(true);
        QVERIFY(model.isEditing());
        QCOMPARE(changed.size(), 1);
        // With a single row left, the first and last index of the change are both row 0.
        QCOMPARE(changed[0].at(0).toModelIndex().row(), 0);
        QCOMPARE(changed[0].at(1).toModelIndex().row(), 0);
        QCOMPARE(changed[0].at(2).value<QList<int>>(), QList<int>{CheckoutLinesModel::EditableRole});
        model.setEditing(true);
        QCOMPARE(changed.size(), 1);
        // Row 1 existed under the first set of lines; after the second it must be gone.
        QVERIFY(!model.index(1).isValid());
    }
};

BEXLORA_TEST(CheckoutLineListModelTest)
#include "checkout_line_list_model_test.moc"
