/*
 * Tests several small shared widgets together: the section card's head, the column widths of table
 * heads and row cells, the balance colours and the button's busy mark. The width tests compare
 * exact pixels, first for tableRowCells alone and then for a shown TableHeaderRow, whose labels
 * must match those cells.
 */
#include "shared/widgets/section_card.h"

#include "shared/widgets/app_button.h"
#include "shared/widgets/balance_color.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/table_header_row.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"
#include "theme/app_colors.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include <cmath>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

// The small pieces list and detail screens share: the titled card, the table head, the balance
// colour and the dialog button's busy mark.
class SectionCardTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the other slots, so the application is prepared before a
    // widget is made.
    void initTestCase() { widgettest::prepareApplication(); }

    void theHeadShowsOnlyWithATitleOrAnAction() {
        SectionCard bare(new QLabel(u"x"_s));
        bare.show();
        QVERIFY(!bare.hasHead());
        // The label's parent is the head row, so this checks that the row itself is hidden and
        // leaves no gap above the content.
        QVERIFY(!bare.titleLabel()->parentWidget()->isVisible());
        QVERIFY(bare.child()->isVisible());

        SectionCard titled(new QLabel(u"x"_s), u"Balans"_s);
        titled.show();
        QVERIFY(titled.titleLabel()->isVisible());
        // Clearing the title later must hide the head too, as there is no button to keep it.
        titled.setTitle(QString());
        QVERIFY(!titled.titleLabel()->parentWidget()->isVisible());

        // Made as Filled on purpose: the card must turn it into Text, which the last check of this
        // test confirms.
        auto* action = new AppButton(u"Hammasi"_s, AppButton::Variant::Filled);
        SectionCard withAction(new QLabel(u"x"_s), QString(), action);
        withAction.show();
        QVERIFY(withAction.hasHead() && action->isVisible() && !withAction.titleLabel()->isVisible());
        QCOMPARE(action->variant(), AppButton::Variant::Text);
    }

    // Widths follow the flex factors, whatever the labels' lengths.
    void headerColumnsTakeTheirShare() {
        // The factors add up to 8, so of 800 pixels the first column gets 4/8 = 400 and the others
        // 200 each, although the first label is by far the longest.
        TableHeaderRow head({{u"Ta'minotchi juda uzun nom bilan"_s, 4}, {u"A"_s, 2}, {u"B"_s, 2}}, QMargins());
        head.resize(800, 40);
        head.show();
        QCOMPARE(head.columnCount(), 3);
        QCOMPARE(head.label(0)->width(), 400);
        QCOMPARE(head.label(1)->width(), 200);
        QCOMPARE(head.label(0)->textFormat(), Qt::PlainText);
        // Two labels for three columns: the third keeps its old text.
        head.setLabels({u"Поставщик"_s, u"Адрес"_s});
        QCOMPARE(head.label(1)->text(), u"Адрес"_s);
        QCOMPARE(head.label(2)->text(), u"B"_s);
    }

    // Minimums hold against the flex: a column below its own keeps it and the others share the
    // rest by their flex; a flex of 0 takes its minimum only; without minimums the shares are as
    // they always were.
    void rowCellsKeepTheirMinimums_data() {
        // The widths in every row are for 400 pixels: the test's rectangle is 432 wide and loses
        // 16 of padding on each side.
        QTest::addColumn<QList<int>>("flex");
        QTest::addColumn<QList<int>>("minimums");
        QTest::addColumn<QList<int>>("widths");
        QTest::newRow("shares alone") << QList<int>{1, 2, 1} << QList<int>{} << QList<int>{100, 200, 100};
        QTest::newRow("minimums within the shares")
            << QList<int>{1, 2, 1} << QList<int>{50, 0, 100} << QList<int>{100, 200, 100};
        // The plain share of the first column is 100, below its 160. It is fixed at 160, and the
        // remaining 240 are split 2:1 into 160 and 80. The minimums list may be shorter than the
        // flex list; columns without an entry have no minimum.
        QTest::newRow("one above its share") << QList<int>{1, 2, 1} << QList<int>{160} << QList<int>{160, 160, 80};
        // All shares start at 100. Fixing the first at 150 leaves 250 for three, about 83 each,
        // which is now below the last column's 95. That one is fixed as well, and the remaining
        // 155 become 77 and 78, so the odd pixel is not lost. A single pass over the minimums
        // would miss the second fix.
        QTest::newRow("fixing one pushes another")
            << QList<int>{1, 1, 1, 1} << QList<int>{150, 0, 0, 95} << QList<int>{150, 77, 78, 95};
        // Columns with flex 0 take 90, 120 and 60; the only flexible one gets what is left, 400 -
        // 270 = 130.
        QTest::newRow("measured and the rest")
            << QList<int>{0, 0, 1, 0} << QList<int>{90, 120, 0, 60} << QList<int>{90, 120, 130, 60};
        // The minimums need 500 of 400 pixels: they are kept in full, and the flexible column
        // shrinks to 0 rather than going negative.
        QTest::newRow("overfilled") << QList<int>{0, 1, 0} << QList<int>{300, 0, 200} << QList<int>{300, 0, 200};
    }
    void rowCellsKeepTheirMinimums() {
        QFETCH(QList<int>, flex);
        QFETCH(QList<int>, minimums);
        QFETCH(QList<int>, widths);
        const QList<QRect> cells = tableRowCells(QRect(10, 5, 432, 40), flex, 16, 16, minimums);
        QList<int> got;
        // The rectangle's left edge at 10 plus the left padding of 16.
        int x = 26;
        for (const QRect& c : cells) {
            QCOMPARE(c.left(), x);  // side by side from the left padding on
            QCOMPARE(c.top(), 5);
            got << c.width();
            x += c.width();
        }
        QCOMPARE(got, widths);
    }

    // Once given minimums the heads stand over the rows' cells.
    void headsFollowTheRowsCells() {
        const QList<int> flex{0, 1, 0};
        TableHeaderRow head({{u"Turi"_s, flex[0]}, {u"Izoh"_s, flex[1]}, {u"Sana"_s, flex[2]}}, {16, 10, 16, 10});
        head.resize(600, 40);
        head.show();
        const QList<int> minimums{120, 0, 150};
        head.setColumnMinimums(minimums);
        // The new widths may arrive only after the event loop has run, so the test waits for them
        // instead of reading them at once.
        QVERIFY(QTest::qWaitFor([&] { return head.label(0)->width() == 120; }));
        const QList<QRect> cells = tableRowCells(head.rect(), flex, 16, 16, minimums);
        for (int i = 0; i < head.columnCount(); ++i) {
            QCOMPARE(head.label(i)->geometry().left(), cells[i].left());
            QCOMPARE(head.label(i)->width(), cells[i].width());
        }
        head.resize(800, 40);
        // The width less both paddings of 16 and the fixed 120 + 150 leaves 498 for the flexible
        // middle column.
        QVERIFY(QTest::qWaitFor([&] { return head.label(1)->width() == 800 - 32 - 270; }));
        // Minimums can also be lowered later; the freed 70 pixels go to the middle column.
        head.setColumnMinimums({100, 0, 100});
        QVERIFY(QTest::qWaitFor([&] { return head.label(0)->width() == 100; }));
        QCOMPARE(head.label(1)->width(), 800 - 32 - 200);
    }

    void balanceColors() {
        QCOMPARE(balanceColor(0.01), QColor(0xFF17B26A));
        QCOMPARE(balanceColor(-0.01), AppColors::errorColor());
        QCOMPARE(balanceColor(0.0), QColor(0xFF868686));
        // NaN is neither above nor below zero, and it gets the neutral colour of a zero balance,
        // as does a missing value.
        QCOMPARE(balanceColor(std::numeric_limits<double>::quiet_NaN()), QColor(0xFF868686));
        QCOMPARE(balanceColor(std::optional<double>()), QColor(0xFF868686));
    }

    // A button given the small mark shows it, in its own colour, while busy.
    void aButtonShowsItsOwnBusyMark() {
        widgettest::HostFixture f;
        auto* button = new AppButton(u"Yuborish"_s, AppButton::Variant::Filled, f.page);
        button->resize(160, 44);
        button->setBusyMark(buttonSpinner(QColor(Qt::red)));
        button->show();
        QVERIFY(!button->progress()->isVisible());
        button->setBusy(true);
        QVERIFY(button->progress()->isVisible());
        QCOMPARE(button->progress()->size(), QSize(18, 18));
        QCOMPARE(button->progress()->currentColor(), QColor(Qt::red));
        QCOMPARE(button->progress()->geometry().center(), button->rect().center());
        // Being busy also disables the button, and ending it must enable the button again.
        QVERIFY(!button->isEnabled());
        button->setBusy(false);
        QVERIFY(!button->progress()->isVisible());
        QVERIFY(button->isEnabled());
        // This spinner is given to no button, so the test has to delete it itself. Without an
        // argument the mark is white.
        const std::unique_ptr<Spinner> white(buttonSpinner());
        QCOMPARE(white->currentColor(), QColor(Qt::white));
    }
};

BEXLORA_TEST(SectionCardTest)
#include "section_card_test.moc"
