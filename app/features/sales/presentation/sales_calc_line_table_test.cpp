#include "features/sales/presentation/sales_calc_line_table.h"

#include "features/sales/presentation/sales_calc_line_model.h"
#include "features/sales/presentation/sales_calc_row_delegate.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"

#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

using namespace Qt::StringLiterals;
using sales::ProductNameField;
using sales::SalesCalcItem;
using sales::SalesCalcLineModel;
using sales::SalesCalcLineTable;
using sales::ShopProduct;

namespace {

using TableAnswer = testkit::Gate<QList<ShopProduct>>;

QCoro::Task<QList<ShopProduct>> tableAnswerWhenOpened(TableAnswer gate) { co_return co_await gate.wait(); }

SalesCalcItem tableLine(qint64 id, QString expression, double result, std::optional<QString> label = std::nullopt,
                        std::optional<qint64> productId = std::nullopt) {
    SalesCalcItem item;
    item.id = id;
    item.expression = std::move(expression);
    item.result = result;
    item.label = std::move(label);
    item.productId = productId;
    item.currencyId = 1;
    return item;
}

SalesCalcItem tableUnitLine(qint64 id) {
    SalesCalcItem item = tableLine(id, u"2*15"_s, 30);
    item.productUnitId = 70;
    item.currencyId = 2;
    item.quantity = u"2"_s;
    item.unitNameSnapshot = u"dona"_s;
    item.unitPrice = u"15"_s;
    return item;
}

// The table on a window, fed the way the page feeds it: every edit goes back in as the new
// lines, as the state machine would give them.
struct LineTableRig {
    widgettest::HostFixture host;
    SalesCalcLineTable* table = nullptr;
    QList<SalesCalcItem> lines;
    bool showLabels = true;
    QStringList asked;
    QList<TableAnswer> answers;
    bool echo = true;

    explicit LineTableRig(QList<SalesCalcItem> initial, bool labels = true)
        : lines(std::move(initial)), showLabels(labels) {
        table = host.setContent(new SalesCalcLineTable);
        table->setSuggestions([this](QString text) {
            asked.append(text);
            answers.append(TableAnswer());
            return tableAnswerWhenOpened(answers.last());
        });
        QObject::connect(table, &SalesCalcLineTable::labelEdited, table, [this](qint64 id, const QString& label) {
            if (!echo) return;
            for (SalesCalcItem& line : lines)
                if (line.id == id) {
                    line.label = label;
                    line.productId.reset();  // typing a name breaks the link
                }
            push();
        });
        QObject::connect(table, &SalesCalcLineTable::expressionEdited, table, [this](qint64 id, const QString& e) {
            if (!echo) return;
            for (SalesCalcItem& line : lines)
                if (line.id == id) line.expression = e;
            push();
        });
        push();
    }
    // Answers left open would hold their coroutines for ever.
    ~LineTableRig() {
        for (TableAnswer& answer : answers)
            if (!answer.isOpen()) answer.open({});
    }
    void push() { table->setLines(lines, showLabels, {{1, u"UZS"_s}, {2, u"USD"_s}}, u"UZS"_s); }
    QRect cellRect(qint64 id, int column) const {
        return table->visualRect(table->lineModel()->index(table->lineModel()->rowOf(id), column));
    }
    void click(qint64 id, int column) {
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cellRect(id, column).center());
    }
    QLineEdit* field(qint64 id, int column) const { return qobject_cast<QLineEdit*>(table->openField(id, column)); }
};

}  // namespace

class SalesCalcLineTableTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // A click opens a free line's expression field; what is typed goes out at once, a letter
    // never: it does not appear and reports nothing.
    void typingAnExpressionReportsEachChange() {
        LineTableRig rig({tableLine(1, u"12000"_s, 12000), tableLine(2, QString(), 0)});
        rig.echo = false;
        QSignalSpy edited(rig.table, &SalesCalcLineTable::expressionEdited);
        rig.click(1, SalesCalcLineModel::ExpressionColumn);
        QLineEdit* field = rig.field(1, SalesCalcLineModel::ExpressionColumn);
        QVERIFY(field);
        QTRY_VERIFY(field->hasFocus());
        QCOMPARE(field->text(), u"12000"_s);
        QCOMPARE(field->geometry(),
                 sales::SalesCalcRowDelegate::fieldRect(rig.cellRect(1, SalesCalcLineModel::ExpressionColumn)));

        QTest::keyClick(field, Qt::Key_A);
        // A letter outside Latin-1, as a Russian layout types it.
        QKeyEvent cyrillic(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, u"ы"_s);
        QApplication::sendEvent(field, &cyrillic);
        QCOMPARE(field->text(), u"12000"_s);
        QCOMPARE(edited.size(), 0);

        QTest::keyClicks(field, u"×3"_s);
        QCOMPARE(field->text(), u"12000×3"_s);
        QCOMPARE(edited.size(), 2);
        QCOMPARE(edited.last().at(0).toLongLong(), 1);
        QCOMPARE(edited.last().at(1).toString(), u"12000×3"_s);
    }

    // New lines for the row being typed in (an older expression, a new result) leave the typed
    // text and the open field as they are, with no reset of the model; the result shows.
    void anOlderExpressionDoesNotReplaceTheTypedText() {
        LineTableRig rig({tableLine(1, u"5"_s, 5), tableLine(2, u"7"_s, 7)});
        QAbstractItemModelTester tester(rig.table->lineModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        QSignalSpy reset(rig.table->lineModel(), &QAbstractItemModel::modelReset);
        rig.click(2, SalesCalcLineModel::ExpressionColumn);
        QLineEdit* field = rig.field(2, SalesCalcLineModel::ExpressionColumn);
        QVERIFY(field);
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClicks(field, u"*30"_s);
        QCOMPARE(rig.lines[1].expression, u"7*30"_s);

        rig.lines[1].expression = u"7*3"_s;  // the state lags one keystroke behind
        rig.lines[1].result = 21;
        rig.lines[0].expression = u"6"_s;  // and another line changed elsewhere
        rig.push();
        QCOMPARE(field->text(), u"7*30"_s);
        QCOMPARE(rig.field(2, SalesCalcLineModel::ExpressionColumn), field);
        QCOMPARE(rig.table->lineModel()->index(1, SalesCalcLineModel::ResultColumn).data().toString(), u"21"_s);
        QCOMPARE(rig.table->lineModel()->index(0, SalesCalcLineModel::ExpressionColumn).data(Qt::EditRole).toString(),
                 u"6"_s);

        // A line added meanwhile keeps the field open too.
        rig.lines.append(tableLine(-1, u"1"_s, 1));
        rig.push();
        QCOMPARE(rig.field(2, SalesCalcLineModel::ExpressionColumn), field);
        QCOMPARE(reset.size(), 0);
    }

    // Typing into a linked line's name reports each edit (the page then drops the link, and the
    // icon goes).
    void typingInALinkedNameReportsTheEdit() {
        LineTableRig rig({tableLine(1, u"3*4000"_s, 12000, u"Non"_s, 9)});
        QSignalSpy edited(rig.table, &SalesCalcLineTable::labelEdited);
        rig.click(1, SalesCalcLineModel::NameColumn);
        auto* name = qobject_cast<ProductNameField*>(rig.field(1, SalesCalcLineModel::NameColumn));
        QVERIFY(name);
        QTRY_VERIFY(name->hasFocus());
        QVERIFY(name->isLinked());
        QCOMPARE(name->text(), u"Non"_s);
        QTest::keyClicks(name, u"i"_s);
        QCOMPARE(edited.size(), 1);
        QCOMPARE(edited.at(0).at(0).toLongLong(), 1);
        QCOMPARE(edited.at(0).at(1).toString(), u"Noni"_s);
        QVERIFY(!name->isLinked());
        QCOMPARE(rig.asked, QStringList{u"Noni"_s});
    }

    // Picking a suggestion (Enter on the highlighted one, or a click) reports the product and
    // moves the focus to the same line's expression, whose text stays.
    void pickingASuggestionMovesToTheExpression_data() {
        QTest::addColumn<bool>("byClick");
        QTest::newRow("Enter") << false;
        QTest::newRow("click") << true;
    }
    void pickingASuggestionMovesToTheExpression() {
        QFETCH(bool, byClick);
        LineTableRig rig({tableLine(1, u"1"_s, 1), tableLine(2, u"2*500"_s, 1000)});
        QSignalSpy picked(rig.table, &SalesCalcLineTable::productPicked);
        QSignalSpy expr(rig.table, &SalesCalcLineTable::expressionEdited);
        rig.click(2, SalesCalcLineModel::NameColumn);
        auto* name = qobject_cast<ProductNameField*>(rig.field(2, SalesCalcLineModel::NameColumn));
        QVERIFY(name);
        QTRY_VERIFY(name->hasFocus());
        QTest::keyClicks(name, u"ch"_s);
        ShopProduct tea;
        tea.id = 4;
        tea.name = u"Choy"_s;
        tea.lastExpression = u"3*1000"_s;
        rig.answers.last().open({tea});
        QVERIFY(name->suggestionsOpen());
        if (byClick) {
            QWidget* list = name->suggestionList();
            QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(30, 20));
        } else {
            QTest::keyClick(name, Qt::Key_Return);
        }
        QCOMPARE(picked.size(), 1);
        QCOMPARE(picked.at(0).at(0).toLongLong(), 2);
        QCOMPARE(picked.at(0).at(1).value<ShopProduct>().id, 4);
        QLineEdit* expression = rig.field(2, SalesCalcLineModel::ExpressionColumn);
        QVERIFY(expression);
        QTRY_VERIFY(expression->hasFocus());
        QCOMPARE(expression->text(), u"2*500"_s);
        QCOMPARE(expr.size(), 0);
    }

    // Escape first closes the suggestions and leaves the name field open; only the next one
    // closes the field.
    void escapeClosesTheSuggestionsFirst() {
        LineTableRig rig({tableLine(1, u"1"_s, 1)});
        QVERIFY(rig.table->focusName(1));
        auto* name = qobject_cast<ProductNameField*>(rig.field(1, SalesCalcLineModel::NameColumn));
        QTRY_VERIFY(name && name->hasFocus());
        QTest::keyClicks(name, u"o"_s);
        ShopProduct salt;
        salt.id = 3;
        salt.name = u"Tuz"_s;
        rig.answers.last().open({salt});
        QVERIFY(name->suggestionsOpen());
        QTest::keyClick(name, Qt::Key_Escape);
        QVERIFY(!name->suggestionsOpen());
        QCOMPARE(rig.field(1, SalesCalcLineModel::NameColumn), name);
        QVERIFY(name->hasFocus());
        QTest::keyClick(name, Qt::Key_Escape);
        QTRY_VERIFY(!rig.field(1, SalesCalcLineModel::NameColumn));
        QCOMPARE(rig.lines[0].label, u"o"_s);
    }

    // Enter in a name field without suggestions moves on to that line's expression.
    void enterInANameMovesToItsExpression() {
        LineTableRig rig({tableLine(1, u"1"_s, 1), tableLine(2, u"2"_s, 2)});
        QVERIFY(rig.table->focusName(1));
        QLineEdit* name = rig.field(1, SalesCalcLineModel::NameColumn);
        QTRY_VERIFY(name && name->hasFocus());
        QTest::keyClick(name, Qt::Key_Return);
        QLineEdit* expression = rig.field(1, SalesCalcLineModel::ExpressionColumn);
        QVERIFY(expression);
        QTRY_VERIFY(expression->hasFocus());
        // Tab goes on to the next line's name.
        QTest::keyClick(expression, Qt::Key_Tab);
        QTRY_VERIFY(rig.field(2, SalesCalcLineModel::NameColumn) &&
                    rig.field(2, SalesCalcLineModel::NameColumn)->hasFocus());
    }

    // By keys: Escape leaves a line's field, Right walks on to its delete button, Space presses it.
    void keysReachTheDeleteButton() {
        LineTableRig rig({tableLine(1, u"1"_s, 1), tableLine(2, u"2"_s, 2)});
        QSignalSpy deleted(rig.table, &SalesCalcLineTable::deleteRequested);
        QVERIFY(rig.table->focusExpression(2));
        QLineEdit* expression = rig.field(2, SalesCalcLineModel::ExpressionColumn);
        QTRY_VERIFY(expression && expression->hasFocus());
        QTest::keyClick(expression, Qt::Key_Escape);
        QTRY_VERIFY(rig.table->hasFocus());
        QTest::keyClick(rig.table, Qt::Key_Right);
        QTest::keyClick(rig.table, Qt::Key_Right);
        QCOMPARE(rig.table->currentIndex().column(), int(SalesCalcLineModel::DeleteColumn));
        QTest::keyClick(rig.table, Qt::Key_Space);
        QCOMPARE(deleted.size(), 1);
        QCOMPARE(deleted.at(0).at(0).toLongLong(), 2);
    }

    // Without the name column a row is its number, expression, result and delete button, and
    // the expression takes the name's room.
    void withoutNamesOnlyTheOtherColumnsShow() {
        LineTableRig rig({tableLine(1, u"1"_s, 1)}, false);
        QVERIFY(rig.table->isColumnHidden(SalesCalcLineModel::NameColumn));
        for (int column : {SalesCalcLineModel::NumberColumn, SalesCalcLineModel::ExpressionColumn,
                           SalesCalcLineModel::ResultColumn, SalesCalcLineModel::DeleteColumn})
            QVERIFY(!rig.table->isColumnHidden(column));
        const int width = rig.table->viewport()->width();
        QCOMPARE(rig.table->columnWidth(SalesCalcLineModel::ExpressionColumn), width - 32 - 150 - 40);
        QVERIFY(!rig.table->focusName(1));
        QVERIFY(rig.table->focusExpression(1));

        rig.showLabels = true;
        rig.push();
        QVERIFY(!rig.table->isColumnHidden(SalesCalcLineModel::NameColumn));
        const std::array<int, 5> widths = SalesCalcLineTable::columnWidths(width, true);
        QCOMPARE(rig.table->columnWidth(SalesCalcLineModel::NameColumn), widths[1]);
        QCOMPARE(rig.table->columnWidth(SalesCalcLineModel::ExpressionColumn), widths[2]);
        // Flex 4 to 3, each with its gap of 8.
        QVERIFY(qAbs((widths[1] - 8) * 3 - (widths[2] - 8) * 4) <= 7);
        QCOMPARE(widths[0] + widths[1] + widths[2] + widths[3] + widths[4], width);
    }

    // A unit line without a name shows "—", opens no field on a click and its result carries
    // its currency's code; it can still be deleted, at once.
    void aUnitLineIsReadOnlyButDeletable() {
        LineTableRig rig({tableLine(1, u"1"_s, 1), tableUnitLine(2)});
        SalesCalcLineModel* model = rig.table->lineModel();
        QCOMPARE(model->index(1, SalesCalcLineModel::NameColumn).data().toString(), u"—"_s);
        QCOMPARE(model->index(1, SalesCalcLineModel::ResultColumn).data().toString(), u"30.00 USD"_s);
        QCOMPARE(model->index(0, SalesCalcLineModel::ResultColumn).data().toString(), u"1"_s);
        rig.click(2, SalesCalcLineModel::NameColumn);
        rig.click(2, SalesCalcLineModel::ExpressionColumn);
        QVERIFY(!rig.field(2, SalesCalcLineModel::NameColumn));
        QVERIFY(!rig.field(2, SalesCalcLineModel::ExpressionColumn));
        QVERIFY(!rig.table->focusExpression(2));
        QVERIFY(!rig.table->focusName(2));

        QSignalSpy deleted(rig.table, &SalesCalcLineTable::deleteRequested);
        rig.click(2, SalesCalcLineModel::DeleteColumn);
        rig.click(1, SalesCalcLineModel::DeleteColumn);
        QCOMPARE(deleted.size(), 2);
        QCOMPARE(deleted.at(0).at(0).toLongLong(), 2);
        QCOMPARE(deleted.at(1).at(0).toLongLong(), 1);
    }

    // The table is as tall as its rows, and says so when lines come and go.
    void theContentHeightFollowsTheLines() {
        LineTableRig rig({tableLine(1, u"1"_s, 1), tableLine(2, u"2"_s, 2)});
        QCOMPARE(rig.table->contentHeight(), 2 * sales::SalesCalcRowDelegate::rowHeight);
        QSignalSpy changed(rig.table, &SalesCalcLineTable::contentHeightChanged);
        rig.lines.append(tableLine(-1, u"3"_s, 3));
        rig.push();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(rig.table->contentHeight(), 3 * sales::SalesCalcRowDelegate::rowHeight);
        rig.lines[0].expression = u"4"_s;
        rig.push();
        QCOMPARE(changed.size(), 1);
    }
};

BEXLORA_TEST(SalesCalcLineTableTest)
#include "sales_calc_line_table_test.moc"
