/*
 * Checks that the busy mark stays with an order's id when the rows are replaced, and that setting
 * it signals just the affected row. One model goes through the whole scenario, so each step builds
 * on the marks left by the one before.
 */
#include "features/suppliers/presentation/supplier_orders_list_model.h"

#include "testkit/test_registry.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {
UserOrder ordersModelOrder(std::optional<qint64> id, const char* status = "fulfilled") {
    UserOrder o;
    o.id = id;
    o.status = QString::fromLatin1(status);
    return o;
}
}  // namespace

class SupplierOrdersListModelTest : public QObject {
    Q_OBJECT
private slots:
    // The busy mark follows the order, not its row: a new list keeps it on the same order, and
    // only the row that changes repaints.
    void theBusyMarkFollowsTheOrder() {
        SupplierOrdersListModel model;
        // Attached before the first change, so the tester checks every reset and data change the
        // model signals.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setOrders({ordersModelOrder(1), ordersModelOrder(2), ordersModelOrder(std::nullopt)});
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.setBusy(2, true);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
        model.setBusy(2, true);
        QCOMPARE(changed.count(), 1);
        // The last order has no id, so it can't be busy.
        QVERIFY(!model.isBusy(model.at(2)));

        // Id 2 keeps row 1 while its neighbours swap around it: row 2 now holds id 1, which was
        // never marked.
        model.setOrders({ordersModelOrder(3), ordersModelOrder(2), ordersModelOrder(1)});
        QCOMPARE(model.rowOf(2), 1);
        QVERIFY(model.isBusy(model.at(1)));
        QVERIFY(!model.isBusy(model.at(2)));
        model.setBusy(2, false);
        QVERIFY(!model.isBusy(model.at(1)));
        QCOMPARE(model.rowOf(9), -1);
    }
};

BEXLORA_TEST(SupplierOrdersListModelTest)
#include "supplier_orders_list_model_test.moc"
