/*
 * Checks which Qt model signals a new list of lines causes and what text and edit flags the cells
 * give. The first two tests fill a model, attach signal spies and then hand it changed lists, so
 * the spies count only what follows the first fill; the third fills it once and reads cells by
 * column and role. A QAbstractItemModelTester in fatal mode watches the model in each test and
 * aborts the run when the signals and the model's contents disagree. The expected texts depend on
 * the language chosen before the tests run.
 */
#include "features/sales/presentation/sales_calc_line_model.h"

#include "features/sales/sales_texts.h"
#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using sales::SalesCalcItem;
using sales::SalesCalcLineModel;
using sales::SalesCalcLineRow;

namespace {

// Rows built here differ only in id unless a test passes its own expression. Two rows with the
// same id therefore compare equal, and a diff has nothing but the ids to react to.
SalesCalcLineRow lineModelRow(qint64 id, QString expression = u"1000*2"_s) {
    SalesCalcItem item;
    item.id = id;
    item.expression = std::move(expression);
    item.result = 2000;
    return {item, u"UZS"_s};
}

QList<SalesCalcLineRow> lineModelRows(const QList<qint64>& ids) {
    QList<SalesCalcLineRow> rows;
    for (qint64 id : ids) rows.append(lineModelRow(id));
    return rows;
}

QList<qint64> lineModelIds(const SalesCalcLineModel& model) {
    QList<qint64> ids;
    for (const SalesCalcLineRow& row : model.rows()) ids.append(row.item.id);
    return ids;
}

}  // namespace

// Qt Test runs the private slots as tests and takes the table for linesAreDiffedById from the slot
// of the same name ending in _data. Since the class is declared in a .cpp file with Q_OBJECT, its
// moc output has to be included at the end.
class SalesCalcLineModelTest : public QObject {
    Q_OBJECT
private slots:
    // The delete tooltip is compared with its Uzbek text further down, so the language is fixed
    // before the first test.
    void initTestCase() { l10n::setLanguage(u"uz"); }

    // A new list of lines is applied by id: lines that went are removed, new ones inserted
    // where they stand, and only a new order of the kept lines resets the model.
    void linesAreDiffedById_data() {
        // The column names and types must match the QFETCH lines of the test. The inserted and
        // removed columns count signals, not rows: neighbouring rows that come or go together make
        // one signal.
        QTest::addColumn<QList<qint64>>("before");
        QTest::addColumn<QList<qint64>>("after");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("removed");
        QTest::addColumn<bool>("reset");
        QTest::newRow("a new line at the end")
            << QList<qint64>{1, 2, 3} << QList<qint64>{1, 2, 3, -1} << 1 << 0 << false;
        // Six rows replace three with two insertions: -2 goes in first on its own, while -3 and -4
        // stand side by side between 1 and 2 and arrive as one run.
        QTest::newRow("new lines in the middle and first")
            << QList<qint64>{1, 2, 3} << QList<qint64>{-2, 1, -3, -4, 2, 3} << 2 << 0 << false;
        QTest::newRow("lines deleted") << QList<qint64>{1, 2, 3, 4, 5} << QList<qint64>{1, 4} << 0 << 2 << false;
        QTest::newRow("deleted and added at once")
            << QList<qint64>{1, 2, 3} << QList<qint64>{1, -1, 3, -2} << 2 << 1 << false;
        // The ids have nothing in common, so no row counts as kept even though the other values
        // are equal: both old rows go in one run and both new ones come in one run.
        QTest::newRow("temporary ids replaced by saved ones")
            << QList<qint64>{-1, -2} << QList<qint64>{10, 11} << 1 << 1 << false;
        QTest::newRow("from none") << QList<qint64>{} << QList<qint64>{1, 2} << 1 << 0 << false;
        QTest::newRow("to none") << QList<qint64>{1, 2} << QList<qint64>{} << 0 << 1 << false;
        QTest::newRow("kept lines in a new order")
            << QList<qint64>{1, 2, 3} << QList<qint64>{3, 1, 2} << 0 << 0 << true;
        // With id 2 standing twice an id no longer points to one row, so the model is expected to
        // reset and still hold all three rows.
        QTest::newRow("a repeated id") << QList<qint64>{1, 2} << QList<qint64>{1, 2, 2} << 0 << 0 << true;
    }
    void linesAreDiffedById() {
        QFETCH(QList<qint64>, before);
        QFETCH(QList<qint64>, after);
        QFETCH(int, inserted);
        QFETCH(int, removed);
        QFETCH(bool, reset);
        SalesCalcLineModel model;
        // Attached before the first fill, so both calls of setLines are checked for matching begin
        // and end signals and row counts.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setLines(lineModelRows(before));
        // The spies are created after the first fill; otherwise its own signals would be added to
        // the expected counts.
        QSignalSpy insertSpy(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removeSpy(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy resetSpy(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changedSpy(&model, &QAbstractItemModel::dataChanged);
        model.setLines(lineModelRows(after));
        QCOMPARE(lineModelIds(model), after);
        QCOMPARE(resetSpy.size(), reset ? 1 : 0);
        QCOMPARE(insertSpy.size(), inserted);
        QCOMPARE(removeSpy.size(), removed);
        // The kept lines carry the same values: nothing of them changed.
        QCOMPARE(changedSpy.size(), 0);
    }

    // An edit of one line changes only the cells of that line that show something new: the
    // expression and its result, or the name and its link.
    void anEditChangesOnlyItsCells() {
        SalesCalcLineModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        QList<SalesCalcLineRow> rows = lineModelRows({1, 2, 3});
        model.setLines(rows);
        QSignalSpy resetSpy(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changedSpy(&model, &QAbstractItemModel::dataChanged);
        // Unfolds each reported range into single cells, in signal order, so one range over two
        // columns and two separate signals give the same list. Clearing the spy afterwards lets
        // the next check see only its own step.
        const auto changedCells = [&changedSpy] {
            QList<QPair<int, int>> cells;
            for (const QList<QVariant>& args : changedSpy) {
                const QModelIndex from = args.at(0).toModelIndex(), to = args.at(1).toModelIndex();
                for (int r = from.row(); r <= to.row(); ++r)
                    for (int c = from.column(); c <= to.column(); ++c) cells.append({r, c});
            }
            changedSpy.clear();
            return cells;
        };

        rows[1].item.expression = u"1000*3"_s;
        rows[1].item.result = 3000;
        model.setLines(rows);
        QCOMPARE(changedCells(), (QList<QPair<int, int>>{{1, SalesCalcLineModel::ExpressionColumn},
                                                         {1, SalesCalcLineModel::ResultColumn}}));
        QCOMPARE(model.index(1, SalesCalcLineModel::ResultColumn).data().toString(), u"3 000"_s);

        // The label and the product link both show in the name column. Exactly one cell is
        // expected, so changing both at once must not report that cell twice.
        rows[2].item.label = u"Tea"_s;
        rows[2].item.productId = 5;
        model.setLines(rows);
        QCOMPARE(changedCells(), (QList<QPair<int, int>>{{2, SalesCalcLineModel::NameColumn}}));
        QVERIFY(model.index(2, 0).data(SalesCalcLineModel::LinkedRole).toBool());

        model.setLines(rows);  // the same lines again
        QCOMPARE(changedCells(), (QList<QPair<int, int>>{}));
        QCOMPARE(resetSpy.size(), 0);

        // A line edited while another is added keeps its row's identity.
        rows[0].item.expression = u"5"_s;
        // The new line's id is -1, the same number rowOf returns for an unknown id. Here rowOf(-1)
        // has to find row 3, while -1 for id 99 means not found. The insertion itself adds nothing
        // to the changed cells.
        rows.append(lineModelRow(-1));
        model.setLines(rows);
        QCOMPARE(changedCells(), (QList<QPair<int, int>>{{0, SalesCalcLineModel::ExpressionColumn}}));
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.rowOf(-1), 3);
        QCOMPARE(model.rowOf(99), -1);
        QCOMPARE(resetSpy.size(), 0);
    }

    // What the cells of a free line and of a unit line read, and which of them can be edited.
    void cellsOfFreeAndUnitLines() {
        SalesCalcLineModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        // This row keeps the code UZS from the helper, yet its result is expected as a bare "36
        // 000": the code is shown on unit lines only.
        SalesCalcLineRow free = lineModelRow(1, u"12000*3"_s);
        free.item.result = 36000;
        free.item.label = u"Non"_s;
        SalesCalcLineRow unit = lineModelRow(2, u"2*15000"_s);
        unit.item.result = 30000;
        unit.item.productUnitId = 7;
        // The values disagree, so the text tells which one was read. The entered 2.5 wins over
        // 2.000, and the price 12000 is shown rather than the 15000 in the expression, giving
        // "2.50 kg × 12 000".
        unit.item.quantity = u"2.000"_s;
        unit.item.enteredQuantity = u"2.5"_s;
        unit.item.unitNameSnapshot = u"kg"_s;
        unit.item.unitPrice = u"12000"_s;
        // A copy of the unit line that needs its own id, because a repeated one would break the
        // keying by id. Dropping the entered quantity and the code exercises both fallbacks.
        SalesCalcLineRow noCode = unit;
        noCode.item.id = 3;
        noCode.item.label = u"Olma"_s;
        noCode.item.enteredQuantity.reset();
        noCode.code.clear();
        model.setLines({free, unit, noCode});

        const auto cell = [&model](int row, int column, int role = Qt::DisplayRole) {
            return model.index(row, column).data(role).toString();
        };
        // The number is the row's position counted from one: row 0 reads "1" and row 2 reads "3",
        // whatever the ids are.
        QCOMPARE(cell(0, SalesCalcLineModel::NumberColumn, SalesCalcLineModel::NumberRole), u"1"_s);
        QCOMPARE(cell(2, SalesCalcLineModel::NumberColumn, SalesCalcLineModel::NumberRole), u"3"_s);
        QCOMPARE(cell(0, SalesCalcLineModel::NameColumn), u"Non"_s);
        QCOMPARE(cell(0, SalesCalcLineModel::ExpressionColumn), u"12000*3"_s);
        QCOMPARE(cell(0, SalesCalcLineModel::ResultColumn), u"36 000"_s);
        QVERIFY(model.flags(model.index(0, SalesCalcLineModel::NameColumn)) & Qt::ItemIsEditable);
        QVERIFY(model.flags(model.index(0, SalesCalcLineModel::ExpressionColumn)) & Qt::ItemIsEditable);
        QVERIFY(!(model.flags(model.index(0, SalesCalcLineModel::ResultColumn)) & Qt::ItemIsEditable));

        QCOMPARE(cell(1, SalesCalcLineModel::NameColumn), u"—"_s);
        QCOMPARE(cell(1, SalesCalcLineModel::ExpressionColumn), u"2.50 kg × 12 000"_s);
        QCOMPARE(cell(1, SalesCalcLineModel::ExpressionColumn, Qt::ToolTipRole), sales_texts::structuredReadOnly());
        QCOMPARE(cell(1, SalesCalcLineModel::ResultColumn), u"30 000 UZS"_s);
        QCOMPARE(cell(1, SalesCalcLineModel::DeleteColumn, Qt::ToolTipRole), u"O'chirish"_s);
        // Goes through every column, as flags must refuse editing for the whole unit line, its
        // name and expression included.
        for (int column = 0; column < SalesCalcLineModel::ColumnCount; ++column)
            QVERIFY(!(model.flags(model.index(1, column)) & Qt::ItemIsEditable));

        // Without an entered quantity the quantity shows; without a code the result is bare.
        QCOMPARE(cell(2, SalesCalcLineModel::NameColumn), u"Olma"_s);
        // The quantity "2.000" loses its zeros and reads "2". With no currency code the amounts
        // get two decimals, "12 000.00", where the UZS row above shows none.
        QCOMPARE(cell(2, SalesCalcLineModel::ExpressionColumn), u"2 kg × 12 000.00"_s);
        QCOMPARE(cell(2, SalesCalcLineModel::ResultColumn), u"30 000.00"_s);
    }
};

BEXLORA_TEST(SalesCalcLineModelTest)
#include "sales_calc_line_model_test.moc"
