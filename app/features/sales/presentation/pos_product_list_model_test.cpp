/*
 * Checks which signals setRows sends for a given pair of lists, and what a row returns for its
 * roles and flags. The signal test is data driven: each case gives the ids before and after, and
 * the signals seen are turned into one string to compare with the expected one. Both tests run the
 * model under Qt's item model tester, so a break of the model contract also fails them.
 */
#include "features/sales/presentation/pos_product_list_model.h"

#include "testkit/test_registry.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using sales::PosProductListModel;
using sales::PosProductRowData;

namespace {

// Rows by product id; a negative id is that product with one in the cart.
QList<PosProductRowData> productRows(const QList<int>& ids) {
    QList<PosProductRowData> rows;
    for (int id : ids) {
        PosProductRowData r;
        // The sign is dropped from the id and name, so 2 and -2 are the same product to setRows
        // and differ only in the cart quantity.
        r.product.id = std::abs(id);
        r.product.name = u"P"_s + QString::number(std::abs(id));
        r.product.price = 1000;
        r.product.currencyCode = u"UZS"_s;
        if (id < 0) r.inCartQuantity = 1;
        rows << r;
    }
    return rows;
}

// What the model signalled for one setRows.
struct ProductModelSignals {
    QSignalSpy inserted, reset, changed;
    // Recording starts at construction, so the spies must be made after the first setRows and
    // before the one under test.
    explicit ProductModelSignals(PosProductListModel* m)
        : inserted(m, &QAbstractItemModel::rowsInserted),
          reset(m, &QAbstractItemModel::modelReset),
          changed(m, &QAbstractItemModel::dataChanged) {}
};

}  // namespace

class PosProductListModelTest : public QObject {
    Q_OBJECT
private slots:
    // A further page is inserted below what is shown, a change of the same products is a data
    // change of the rows that differ, anything else a reset; the same rows signal nothing.
    void setRowsSignalsTheSmallestChange_data() {
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<QString>("change");  // "inserted 2-3", "changed 1-2", "reset" or "none"
        QTest::newRow("first page") << QList<int>{} << QList<int>{1, 2} << u"inserted 0-1"_s;
        QTest::newRow("next page") << QList<int>{1, 2} << QList<int>{1, 2, 3, 4} << u"inserted 2-3"_s;
        // Only row 0 differs, yet the change covers 0-1: when rows are also added, setRows signals
        // the whole old range.
        QTest::newRow("next page, a shown row changed")
            << QList<int>{1, 2} << QList<int>{-1, 2, 3} << u"inserted 2-2 changed 0-1"_s;
        // Rows 1 and 2 gain a cart quantity while the ids stay equal, so the range runs from the
        // first to the last difference.
        QTest::newRow("in place") << QList<int>{1, 2, 3, 4} << QList<int>{1, -2, -3, 4} << u"changed 1-2"_s;
        QTest::newRow("same rows") << QList<int>{1, 2} << QList<int>{1, 2} << u"none"_s;
        // The count is the same but the id at row 0 is not, which rules out an update in place.
        QTest::newRow("a new search") << QList<int>{1, 2} << QList<int>{3, 2} << u"reset"_s;
        // A shorter list is a reset even when the ids left match the start of the old list; there
        // is no path that removes rows.
        QTest::newRow("fewer rows") << QList<int>{1, 2} << QList<int>{1} << u"reset"_s;
        QTest::newRow("emptied") << QList<int>{1, 2} << QList<int>{} << u"reset"_s;
    }
    void setRowsSignalsTheSmallestChange() {
        QFETCH(QList<int>, before);
        QFETCH(QList<int>, after);
        QFETCH(QString, change);
        PosProductListModel model;
        // Attached before any rows are set, so it follows both setRows calls; in Fatal mode a
        // broken model rule aborts the run.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setRows(productRows(before));
        ProductModelSignals spy(&model);
        model.setRows(productRows(after));

        // The string is built in a fixed order, inserted, changed, reset, whatever order the
        // signals came in. Two signals of one kind would add two entries and fail the comparison.
        QStringList seen;
        // rowsInserted carries the parent first, so the row range is in arguments 1 and 2;
        // dataChanged carries its two corner indexes in 0 and 1.
        for (const QList<QVariant>& s : spy.inserted)
            seen << u"inserted %1-%2"_s.arg(s.at(1).toInt()).arg(s.at(2).toInt());
        for (const QList<QVariant>& s : spy.changed)
            seen << u"changed %1-%2"_s.arg(s.at(0).toModelIndex().row()).arg(s.at(1).toModelIndex().row());
        if (!spy.reset.isEmpty()) seen << u"reset"_s;
        QCOMPARE(seen.isEmpty() ? u"none"_s : seen.join(u' '), change);
        // The signals alone don't prove the content: the model must also hold the new rows in
        // full, including changed quantities of rows already shown.
        QCOMPARE(model.rows(), productRows(after));
        QCOMPARE(model.rowCount(), int(after.size()));
    }

    // A row shows its texts, and only a product with exactly one cart line takes a typed quantity.
    void rowsShowTheirTextsAndEditability() {
        PosProductListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Products 5 and 7 start with one in the cart and 6 with none; quantityEditable stays
        // false until set below.
        QList<PosProductRowData> rows = productRows({-5, 6, -7});
        rows[0].product.barcode = u"4780001"_s;
        rows[0].product.tracksStock = true;
        rows[0].product.stock = 12;
        rows[0].quantityEditable = true;
        rows[1].priceText = u"900 UZS"_s;
        rows[1].quantityEditable = true;  // none in the cart yet
        model.setRows(rows);

        const QModelIndex first = model.index(0);
        QCOMPARE(first.data().toString(), u"P5"_s);
        QCOMPARE(first.data(PosProductListModel::SecondRole).toString(), u"4780001"_s);
        // Compared with the function's own result, so this checks that the role is wired to it,
        // not how the quantity is formatted.
        QCOMPARE(first.data(PosProductListModel::StockRole).toString(), sales::posStockText(rows[0].product));
        QCOMPARE(first.data(PosProductListModel::InCartRole).toDouble(), 1.0);
        QCOMPARE(model.index(1).data(PosProductListModel::PriceRole).toString(), u"900 UZS"_s);
        // Row 1 never sets tracksStock, so it shows the dash for a product without stock tracking.
        QCOMPARE(model.index(1).data(PosProductListModel::StockRole).toString(), u"—"_s);
        QVERIFY(model.flags(first).testFlag(Qt::ItemIsEditable));
        // Row 1 is marked editable but has nothing in the cart; row 2 is the reverse, one in the
        // cart but not marked. Each fails one half of the condition in flags.
        QVERIFY(!model.flags(model.index(1)).testFlag(Qt::ItemIsEditable));
        QVERIFY(!model.flags(model.index(2)).testFlag(Qt::ItemIsEditable));
        // Three rows make 2 the last valid row, so 3 is the first one past the end and must give
        // null.
        QVERIFY(!model.rowAt(3));
    }
};

BEXLORA_TEST(PosProductListModelTest)
#include "pos_product_list_model_test.moc"
