/*
 * Drives FeedTableModel through setFeed as paging does and checks the rows, roles and signals that
 * a view would see. A QAbstractItemModelTester on the same model fails the test when a change
 * breaks the rules of item models.
 */
#include "features/transactions_feed/presentation/feed_table_model.h"

#include "testkit/test_registry.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace feed;

namespace {
// Ids and amounts count up from first, so rows(20) is the beginning of rows(40), while rows(3,
// 500) shares no row with it.
QList<FeedItem> rows(int n, int first = 1) {
    QList<FeedItem> out;
    for (int i = 0; i < n; ++i) out << FeedItem{.id = first + i, .amount = double(first + i)};
    return out;
}
}  // namespace

class FeedTableModelTest : public QObject {
    Q_OBJECT
private slots:
    // Pages are appended behind the spinner row; another list resets.
    void pagesAppend() {
        FeedTableModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        model.setFeed(rows(20), std::nullopt, false);
        QCOMPARE(model.rowCount(), 20);
        model.setFeed(rows(20), std::nullopt, true);
        QCOMPARE(model.rowCount(), 21);
        QVERIFY(model.data(model.index(20), FeedTableModel::SpinnerRole).toBool());
        QVERIFY(!model.itemAt(20));
        // Counted from here, so the checks below see only what the second page causes, not the
        // first page or the spinner row.
        const int resetsBefore = int(resets.size());
        inserts.clear();
        model.setFeed(rows(40), std::nullopt, false);
        QCOMPARE(model.rowCount(), 40);
        QCOMPARE(resets.size(), resetsBefore);
        QCOMPARE(inserts.size(), 1);
        // Arguments 1 and 2 of rowsInserted are the first and last new row; the page starts at 20,
        // where the spinner row stood.
        QCOMPARE(inserts[0][1].toInt(), 20);
        QCOMPARE(inserts[0][2].toInt(), 39);
        QCOMPARE(model.itemAt(39)->id, 40);

        // Three rows cannot extend the 40 shown, so this is a reset.
        model.setFeed(rows(3, 500), std::nullopt, false);
        QCOMPARE(resets.size(), resetsBefore + 1);
        QCOMPARE(model.rowCount(), 3);
        model.setFeed({}, std::nullopt, false);
        QCOMPARE(model.rowCount(), 0);
    }

    // A row's own direction wins; without one the list's decides, and the sign follows it.
    void directions() {
        FeedTableModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // One row without a direction, an income sent as negative and an expense sent as positive:
        // the sign shown must come from the direction alone.
        QList<FeedItem> items{FeedItem{.id = 1, .amount = 100},
                              FeedItem{.id = 2, .amount = -50, .direction = u"kirim"_s},
                              FeedItem{.id = 3, .amount = 70, .direction = u"chiqim"_s}};
        model.setFeed(items, u"chiqim"_s, false);
        QVERIFY(model.isExpense(0));
        QCOMPARE(model.data(model.index(0), FeedTableModel::AmountRole).toDouble(), -100.0);
        QVERIFY(!model.isExpense(1));
        QCOMPARE(model.data(model.index(1), FeedTableModel::AmountRole).toDouble(), 50.0);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // The same rows under no list direction: one dataChanged, after which row 0 is no expense
        // and row 2 still is by its own direction.
        model.setFeed(items, std::nullopt, false);
        QCOMPARE(changed.size(), 1);
        QVERIFY(!model.isExpense(0));
        QVERIFY(model.isExpense(2));
        QCOMPARE(model.data(model.index(2), FeedTableModel::AmountRole).toDouble(), -70.0);
    }
};

BEXLORA_TEST(FeedTableModelTest)
#include "feed_table_model_test.moc"
