/*
 * Checks the list model alone: marks, page ids, and when it resets rather than updates in place.
 * One test walks a single model through successive states, so each step depends on the one before
 * it.
 */
#include "features/orders_inbox/presentation/orders_inbox_list_model.h"

#include "testkit/test_registry.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
UserOrder inboxModelOrder(std::optional<qint64> id, const char* status = "pending") {
    UserOrder o;
    o.id = id;
    o.status = QString::fromLatin1(status);
    return o;
}
}  // namespace

class OrdersInboxListModelTest : public QObject {
    Q_OBJECT
private slots:
    void marksAndPages() {
        OrdersInboxListModel model;
        // Stays attached for the whole test and checks the model's signals and indexes after each
        // change.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        model.setOrders({inboxModelOrder(3), inboxModelOrder(std::nullopt), inboxModelOrder(5)});
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.pageIds(), (QList<qint64>{3, 5}));
        QCOMPARE(model.data(model.index(1), Qt::DisplayRole).toString(), u"—"_s);
        // Id 9 is not on the page and the others come in reverse, so the result 3, 5 shows both
        // the filtering and the page order.
        model.setSelected({9, 5, 3});
        QCOMPARE(model.shownSelection(), (QList<qint64>{3, 5}));
        QVERIFY(model.data(model.index(2), OrdersInboxListModel::SelectedRole).toBool());
        QVERIFY(!model.data(model.index(1), OrdersInboxListModel::SelectedRole).toBool());
        model.setBusyOrder(5);
        QVERIFY(model.data(model.index(2), OrdersInboxListModel::BusyRole).toBool());
        QVERIFY(model.anyBusy());
        // The same orders with a new status change in place.
        const int resetsBefore = int(resets.size());
        model.setOrders({inboxModelOrder(3, "accepted"), inboxModelOrder(std::nullopt), inboxModelOrder(5)});
        QCOMPARE(int(resets.size()), resetsBefore);
        QCOMPARE(model.data(model.index(0), OrdersInboxListModel::StatusRole).toString(), u"accepted"_s);
        model.setOrders({inboxModelOrder(7)});
        // One order with id 7 is a different id sequence, hence exactly one more reset.
        QCOMPARE(int(resets.size()), resetsBefore + 1);
        // At least three in-place changes: the selection, the busy order and the new status.
        QVERIFY(changes.size() >= 3);
        model.setOrders({});
        QCOMPARE(model.rowCount(), 0);
    }
};

BEXLORA_TEST(OrdersInboxListModelTest)
#include "orders_inbox_list_model_test.moc"
