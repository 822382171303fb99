/*
 * Checks the table model's marks, stock warnings and header state, the size hint of the row
 * delegate for a very long name, and the growth of the paged list rows. The model tests read cells
 * through the roles the delegate also depends on, and count signals to prove that a change is
 * announced once and an unchanged value not at all. QAbstractItemModelTester runs alongside two of
 * the tests and reports broken model rules as test failures.
 */
#include "features/sklad/presentation/product_table_model.h"

#include "core/time/clock.h"
#include "features/sklad/presentation/product_row_delegate.h"
#include "features/sklad/presentation/sklad_paged_list.h"
#include "shared/format/display_text.h"
#include "testkit/test_registry.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QTableView>

using namespace Qt::StringLiterals;

namespace {
SkladProduct product(qint64 id, std::optional<double> quantity = 5) {
    SkladProduct p;
    p.id = id;
    p.name = u"Mahsulot "_s + QString::number(id);
    p.code = u"C"_s + QString::number(id);
    // Code and barcode are made equal so that the second line of the name column has a duplicate
    // to drop.
    p.barcode = p.code;
    // Passing std::nullopt leaves hasQuantity at its default, which stands for an unknown stock; 0
    // is a known, empty stock.
    if (quantity) {
        p.quantity = *quantity;
        p.hasQuantity = true;
    }
    return p;
}

QVariant at(const ProductTableModel& m, int row, int column, int role) { return m.data(m.index(row, column), role); }

// The histories' paged rows over plain numbers.
class NumberRows : public SkladPagedRows<int> {
protected:
    QVariant itemData(const int& item, int role) const override {
        return role == Qt::DisplayRole ? QVariant(item) : QVariant();
    }
};
}  // namespace

class ProductTableModelTest : public QObject {
    Q_OBJECT
private slots:
    // The tester checks every signal and index the model hands out while the page's marks change.
    void marksChangeOnlyWhatTheyName() {
        ProductTableModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The three rows cover a stock of 5, a stock of 0 and no known quantity.
        model.setProducts({product(1), product(2, 0), product(3, std::nullopt)});
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), int(ProductTableModel::ColumnCount));

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.setHighlight(1);
        model.setHighlight(2);  // the old row and the new one repaint
        // The first call emits once, since the earlier highlight -1 is no row; the second emits
        // for row 1 and for row 2, which makes 3.
        QCOMPARE(changed.count(), 3);
        QCOMPARE(at(model, 1, 0, ProductTableModel::HighlightedRole).toBool(), false);
        QCOMPARE(at(model, 2, 0, ProductTableModel::HighlightedRole).toBool(), true);
        model.setHighlight(2);
        QCOMPARE(changed.count(), 3);  // the same mark tells nobody

        model.setSelection({2});
        // Selection and cart take product ids, not rows: id 2 is row 1 and id 3 is row 2. Row 1 is
        // thus tinted by selection, row 2 by the cart and row 0 by neither.
        model.setCart({{3, 1.5}});
        QCOMPARE(at(model, 1, 0, ProductTableModel::SelectedRole).toBool(), true);
        QCOMPARE(at(model, 1, 0, ProductTableModel::TintedRole).toBool(), true);
        QCOMPARE(at(model, 2, 0, ProductTableModel::TintedRole).toBool(), true);
        QCOMPARE(at(model, 0, 0, ProductTableModel::TintedRole).toBool(), false);
        QCOMPARE(at(model, 2, ProductTableModel::KirimColumn, Qt::DisplayRole).toString(), u"1.50"_s);

        QSignalSpy header(&model, &QAbstractItemModel::headerDataChanged);
        model.setHeaderChecked(true);
        QCOMPARE(header.count(), 1);
        QCOMPARE(model.headerData(ProductTableModel::CheckColumn, Qt::Horizontal, Qt::CheckStateRole).toInt(),
                 int(Qt::Checked));

        model.setProducts({});
        QCOMPARE(model.rowCount(), 0);
        // The earlier selection still holds id 2, so this is a real change and gets as far as the
        // guard against empty tables.
        model.setSelection({});  // on an empty table: no change signal with a bad range
        model.setHighlight(5);
    }

    void stockColumnWarnsAndMutes() {
        ProductTableModel model;
        model.setProducts({product(1), product(2, 0), product(3, std::nullopt)});
        const int stock = ProductTableModel::StockColumn;
        QCOMPARE(at(model, 0, stock, ProductTableModel::AlertRole).toBool(), false);
        QCOMPARE(at(model, 1, stock, ProductTableModel::AlertRole).toBool(), true);
        // A missing quantity must not count as sold out, although both lack stock to sell.
        QCOMPARE(at(model, 2, stock, ProductTableModel::AlertRole).toBool(), false);
        QCOMPARE(at(model, 2, stock, ProductTableModel::MutedRole).toBool(), true);
        QCOMPARE(at(model, 2, stock, Qt::DisplayRole).toString(), u"—"_s);
        // The barcode equal to the code is not repeated.
        QCOMPARE(at(model, 0, ProductTableModel::NameColumn, ProductTableModel::SecondaryRole).toString(), u"C1"_s);
    }

    // A 10 MB name is measured only as far as it is shown: its size is that of the cut name.
    void hugeNameIsMeasuredCut() {
        QTableView view;
        ProductTableModel model;
        // The delegate requires a view that already has its model, so this comes before its
        // construction.
        view.setModel(&model);
        auto* delegate = new ProductRowDelegate(&view, Clock::system());
        SkladProduct huge = product(1);
        huge.name = u"Choy "_s + QString(10'000'000, u'x');
        SkladProduct cut = product(2);
        // The second product carries the name already shortened by the display helper, which gives
        // the size to compare with.
        cut.name = format::displayText(*huge.name);
        model.setProducts({huge, cut});
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.rect = QRect(0, 0, 300, 56);
        const int name = ProductTableModel::NameColumn;
        QCOMPARE(delegate->sizeHint(option, model.index(0, name)), delegate->sizeHint(option, model.index(1, name)));
    }

    void pagedRowsGrowPageByPage() {
        NumberRows rows;
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        rows.replace({1, 2}, true);
        // Two items and the "more" row at index 2.
        QCOMPARE(rows.rowCount(), 3);
        QCOMPARE(rows.data(rows.index(2), SkladPagedList::MoreRole).toBool(), true);

        QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);
        rows.append({3, 4}, false);  // a further page: inserted, the "more" row goes
        QCOMPARE(reset.count(), 0);
        // Both new items arrive in one insertion. The row count goes from 3 to 4 because the
        // "more" row leaves as two items come.
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(rows.rowCount(), 4);
        QCOMPARE(rows.data(rows.index(3), Qt::DisplayRole).toInt(), 4);
        QCOMPARE(rows.data(rows.index(3), SkladPagedList::MoreRole).toBool(), false);

        // An empty page that still promises more brings back only the "more" row, so 4 becomes 5.
        rows.append({}, true);
        QCOMPARE(rows.rowCount(), 5);
        rows.replace({9}, false);
        // The spy was made after the first replace, so this counts the second one alone: replacing
        // resets, appending does not.
        QCOMPARE(reset.count(), 1);
        QCOMPARE(rows.rowCount(), 1);
    }
};

BEXLORA_TEST(ProductTableModelTest)
#include "product_table_model_test.moc"
