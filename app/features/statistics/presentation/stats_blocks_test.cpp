/*
 * Checks how product rows and profit figures become text, when a section hides itself, how the
 * rows model serves a ready list or makes rows on demand, and the geometry of the two columns and
 * the headline card. The test slots share no state. The table-driven ones take their input and
 * expected values by column name from the _data slot of the same name. Expected heights and widths
 * are written as sums of the blocks and gaps they come from.
 */
#include "features/statistics/presentation/stats_blocks.h"

#include "features/statistics/presentation/product_stat_row_delegate.h"
#include "features/statistics/presentation/product_stat_rows_model.h"
#include "features/statistics/presentation/stats_rows_model.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace stats;

namespace {
// A fixed height keeps the column sums exact: whatever width a block gets, it adds just this many
// pixels.
QWidget* block(int height) {
    auto* w = new QWidget;
    w->setFixedHeight(height);
    return w;
}
}  // namespace

// A class with Q_OBJECT in a .cpp file needs the .moc include at the end, or its meta-object is
// not built and QtTest has no slots to run.
class StatsBlocksTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void productRowsAndTheirProfit_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("shownTitle");
        QTest::addColumn<QString>("subline");
        QTest::newRow("empty title, no second line") << QString() << QString() << QString() << u"—"_s << QString();
        QTest::newRow("code only") << u"Non"_s << u"A-1"_s << QString() << u"Non"_s << u"A-1"_s;
        QTest::newRow("detail only") << u"Non"_s << QString() << u"12 dona"_s << u"Non"_s << u"12 dona"_s;
        QTest::newRow("both") << u"Non"_s << u"A-1"_s << u"12 dona"_s << u"Non"_s << u"A-1 • 12 dona"_s;
    }
    void productRowsAndTheirProfit() {
        QFETCH(QString, title);
        QFETCH(QString, code);
        QFETCH(QString, detail);
        // An empty code goes in as a present but empty string, an empty detail as no value at all.
        // Either way the part is left out, and the bullet with it.
        ProductStatRow row{title, code.isEmpty() ? std::optional<QString>(u""_s) : code,
                           detail.isEmpty() ? std::nullopt : std::optional<QString>(detail)};
        QTEST(row.shownTitle(), "shownTitle");
        QTEST(row.subline(), "subline");
    }

    void profitLines() {
        const std::optional<QString> uzs = u"UZS"_s;
        // Zero counts as a gain: plus sign, positive tone.
        QCOMPARE(profitLine(0, uzs), (ProfitLine{u"+0 UZS"_s, StatsTone::positive}));
        // The minus is U+2212, not a hyphen. The escape takes four hex digits, so the 1 after it
        // already belongs to 1 500.
        QCOMPARE(profitLine(-1500, uzs), (ProfitLine{u"\u22121 500 UZS"_s, StatsTone::error}));
        // A fraction is shown with two decimals, and without a currency nothing follows the
        // number.
        QCOMPARE(profitLine(1500.5, std::nullopt), (ProfitLine{u"+1 500.50"_s, StatsTone::positive}));
        QVERIFY(!profitLine(std::nullopt, uzs));
        QCOMPARE(statsToneColor(StatsTone::error), AppColors::errorColor());
        QCOMPARE(statsToneColor(StatsTone::positive), QColor(0xFF17B26A));
    }

    void aSectionWithNothingTakesNoSpace() {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        ProductStatRowsModel model;
        // A title alone is not content: with an empty model and no empty text this section stays
        // hidden.
        auto* bare = new StatsSection({u"Bo'sh"_s, {}, {}, nullptr, &model, new ProductStatRowDelegate, {}}, &window);
        auto* spinning =
            new StatsSection({u"Yuklanmoqda"_s, {}, {}, new Spinner(18, 2), nullptr, nullptr, {}}, &window);
        auto* empty =
            new StatsSection({u"Sotuv"_s, u"Mart"_s, {}, nullptr, nullptr, nullptr, u"Sotuv yo'q"_s}, &window);
        for (QWidget* w : {static_cast<QWidget*>(bare), static_cast<QWidget*>(spinning), static_cast<QWidget*>(empty)})
            column->addWidget(w);
        // isVisible() also needs the ancestors shown, so before this call a hidden section and a
        // visible one would look the same.
        window.show();
        QVERIFY(!bare->isVisible());
        QVERIFY(spinning->isVisible() && spinning->titleLabel()->isVisible() && spinning->trailing()->isVisible());
        QVERIFY(!spinning->emptyLabel()->isVisible());
        QVERIFY(empty->emptyLabel()->isVisible());
        QVERIFY(empty->subtitleLabel()->isVisible());
        QVERIFY(!empty->rowsView()->isVisible());

        // Rows arrive: the section shows them all, one height each, and taps the tappable ones.
        QList<ProductStatRow> rows;
        for (int i = 0; i < 500; ++i) rows << ProductStatRow{u"Mahsulot %1"_s.arg(i), {}, {}, u"1 000"_s};
        rows[3].tappable = true;
        // The section is not told of the change; it has to notice through the model and show
        // itself again.
        model.setRows(rows);
        QVERIFY(bare->isVisible());
        QCOMPARE(bare->rowsView()->height(), 500 * ProductStatRowDelegate::rowHeight);
        QSignalSpy tapped(bare, &StatsSection::rowActivated);
        QListView* view = bare->rowsView();
        // The click positions come from visualRect(), so the view gets a definite width and keeps
        // the height that holds all rows.
        view->resize(400, view->height());
        for (int row : {2, 3})
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model.index(row)).center());
        // Row 2 was clicked too, but it is not tappable, so the one signal is for row 3.
        QCOMPARE(tapped.size(), 1);
        QCOMPARE(tapped.first().first().toInt(), 3);
        model.setRows({});
        QVERIFY(!bare->isVisible());
    }

    void theProductRowsModel() {
        ProductStatRowsModel model;
        // The tester follows the model's signals from here on and reports a broken model contract
        // as a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows({ProductStatRow{u"A"_s}, ProductStatRow{{}, {}, {}, {}, {}, {}, {}, true}});
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(1).data().toString(), u"—"_s);
        QVERIFY(!(model.flags(model.index(0)) & Qt::ItemIsSelectable));
        QVERIFY(model.flags(model.index(1)) & Qt::ItemIsSelectable);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        // An equal list must not reset the model, since a reset makes a view drop its selection
        // and current row.
        model.setRows({ProductStatRow{u"A"_s}, ProductStatRow{{}, {}, {}, {}, {}, {}, {}, true}});
        QCOMPARE(resets.size(), 0);

        // Made rows: only those asked for, each once; a later list replaces them.
        QList<int> made;
        ProductStatRowsModel lazy;
        // The maker writes to made by reference; made is declared before the model and so outlives
        // it.
        lazy.setRows(10000, [&made](int row) {
            made << row;
            return ProductStatRow{QString::number(row)};
        });
        QCOMPARE(lazy.rowCount(), 10000);
        QCOMPARE(lazy.index(9999).data().toString(), u"9999"_s);
        QCOMPARE(lazy.rowAt(9999)->title, u"9999"_s);
        QVERIFY(!lazy.rowAt(10000));
        // Row 9999 was read through data() and again through rowAt(), yet made once, and the
        // refused row 10000 never reached the maker.
        QCOMPARE(made, QList<int>{9999});
        lazy.setRows({ProductStatRow{u"A"_s}});
        QCOMPARE(lazy.rowCount(), 1);
        QCOMPARE(lazy.rowAt(0)->title, u"A"_s);
        model.setRows(3, [](int row) { return ProductStatRow{QString::number(row)}; });
        QCOMPARE(model.index(2).data().toString(), u"2"_s);
    }

    void twoColumnsFrom900_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sideBySide");
        QTest::newRow("900") << 900 << true;
        QTest::newRow("899") << 899 << false;
    }
    void twoColumnsFrom900() {
        QFETCH(int, width);
        QFETCH(bool, sideBySide);
        QWidget* a = block(100);
        QWidget* b = block(40);
        QWidget* c = block(70);
        StatsTwoColumns columns({a, b}, {c}, 2, 1);
        // The height is asked for a width the widget does not have yet, so the answer must not
        // depend on the current arrangement.
        columns.resize(width, columns.heightForWidth(width));
        columns.show();
        QCOMPARE(columns.sideBySide(), sideBySide);
        if (sideBySide) {
            // The taller column decides: 156 on the left against 70 on the right.
            QCOMPARE(columns.heightForWidth(width), 100 + 16 + 40);
            // Of 900, 884 remain after the gap, and 884 * 2 / 3 is 589 in whole pixels. So c
            // starts at 605 and is 295 wide: the right column takes what the division leaves over.
            QCOMPARE(a->geometry(), QRect(0, 0, (900 - 16) * 2 / 3, 100));
            QCOMPARE(c->geometry().left(), a->width() + 16);
            QCOMPARE(c->geometry().top(), 0);
            QCOMPARE(a->width() + 16 + c->width(), 900);
        } else {
            // Stacked, the three blocks and two gaps make 242, and c starts at 172.
            QCOMPARE(columns.heightForWidth(width), 100 + 16 + 40 + 16 + 70);
            QCOMPARE(c->geometry(), QRect(0, 100 + 16 + 40 + 16, width, 70));
            QCOMPARE(b->width(), width);
        }
    }

    void theHeadlineCard() {
        StatsHeadlineCard card(u"Sotuv"_s, u"12 500 000 UZS"_s,
                               {{u"Foyda"_s, u"1 000"_s, u"10 %"_s}, {u"Soni"_s, u"12"_s, {}}},
                               u"Tannarxsiz mahsulotlar hisobga olinmagan"_s);
        card.resize(300, card.sizeHint().height());
        card.show();
        QCOMPARE(card.valueText(), u"12 500 000 UZS"_s);
        // Two rows with a label and a value make four, and the first row's note is the fifth.
        QCOMPARE(card.rowLabels().size(), 5);
        QVERIFY(card.footnoteLabel()->isVisible());
        const QImage image = card.grab().toImage();
        // Sampled 4 below the top edge at mid-width, away from the corners and above the title, so
        // the background is what is compared.
        QCOMPARE(image.pixelColor(image.width() / 2, 4), AppTheme::colors().filledButton);
        StatsHeadlineCard bare(u"Sotuv"_s, u"0"_s);
        // Without a footnote there is no label at all, not a hidden one, so callers must check for
        // null.
        QVERIFY(!bare.footnoteLabel());
        QVERIFY(bare.rowLabels().isEmpty());
    }
};

BEXLORA_TEST(StatsBlocksTest)
#include "stats_blocks_test.moc"
