/*
 * Opens the chart page against a stubbed service and checks the queries it sends, the chart and
 * table it shows, and what the rights, errors and reloads do to it. A test sets an answer if it
 * needs its own, opens the page, presses a control and settles the rig before it reads the result;
 * without an own answer the chart has three points. The label, period and spline functions and the
 * error and notice panels are also tested directly. The language is shared by all tests, so those
 * that change it put Uzbek back through a scope guard.
 */
#include "features/statistics/presentation/transaction_chart_page.h"

#include "core/currency/widgets/currency_dropdown.h"
#include "features/statistics/presentation/chart_labels.h"
#include "features/statistics/presentation/chart_period_toolbar.h"
#include "features/statistics/presentation/chart_points_model.h"
#include "features/statistics/presentation/stats_chart.h"
#include "features/statistics/presentation/stats_chart_body.h"
#include "features/statistics/presentation/stats_currency_selector.h"
#include "features/statistics/presentation/stats_page_test_support.h"
#include "features/statistics/presentation/stats_panels.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/progress_line.h"
#include "testkit/test_registry.h"
#include "theme/app_colors.h"

#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QSplineSeries>
#include <QtCore/QScopeGuard>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;
using namespace stats;
using statspagetest::PageRig;
using statspagetest::Reply;

namespace {
// The caller has to keep the returned guard in a named variable. Left as a temporary it would set
// the language back at the end of the same statement.
auto inLanguage(const char16_t* code) {
    l10n::setLanguage(code);
    return qScopeGuard([] { l10n::setLanguage(u"uz"); });
}

// A button pressed from the keyboard.
void press(QAbstractButton* button) {
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
}

// Joins the query items in the order they were sent, so the comparisons below also fix the order
// of the parameters.
QString chartQuery(const PageRig& rig) { return rig.queryOf("GET", statstest::chartRoute).join(u'&'); }
}  // namespace

class TransactionChartPageTest : public QObject {
    Q_OBJECT
private slots:
    void dateLabels_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("date");  // "<none>": absent
        QTest::addColumn<QString>("label");
        // Two parts are read by their length: "05-2024" ends in a year and is a month, while
        // "07-05" is a day and a month, the day first.
        QTest::newRow("month uz") << u"uz"_s << u"05-2024"_s << u"May 2024"_s;
        QTest::newRow("month ru") << u"ru"_s << u"05-2024"_s << u"май 2024"_s;
        QTest::newRow("day uz") << u"uz"_s << u"07-05"_s << u"7 may"_s;
        QTest::newRow("day ru") << u"ru"_s << u"07-05"_s << u"7 мая"_s;
        // With a day, a month and a year the label shortens the year to two digits; the ISO form
        // gives the same text, with or without a time.
        QTest::newRow("day and year") << u"uz"_s << u"07-05-2024"_s << u"7 may 24"_s;
        QTest::newRow("iso") << u"uz"_s << u"2024-05-07"_s << u"7 may 24"_s;
        QTest::newRow("iso moment ru") << u"ru"_s << u"2024-05-07T10:00:00"_s << u"7 мая 24"_s;
        // Text that is no date is shown as it came, and so is "13-2024", since there is no month
        // 13.
        QTest::newRow("week number") << u"uz"_s << u"W19"_s << u"W19"_s;
        QTest::newRow("no month 13") << u"uz"_s << u"13-2024"_s << u"13-2024"_s;
        QTest::newRow("empty") << u"uz"_s << QString() << u"—"_s;
        QTest::newRow("absent") << u"ru"_s << u"<none>"_s << u"—"_s;
    }
    void dateLabels() {
        QFETCH(QString, language);
        QFETCH(QString, date);
        QFETCH(QString, label);
        l10n::setLanguage(language);
        const auto back = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        // The column holds plain strings, so a marker stands for the absent date. That keeps it
        // apart from the empty one, though both have to give the dash.
        const std::optional<QString> text = date == u"<none>" ? std::nullopt : std::optional<QString>(date);
        QCOMPARE(chartDateLabel(text, QDate(2024, 3, 15)), label);
    }

    void theToolbarMovesThePeriodByKeyboard() {
        PageRig rig;
        TransactionChartPage* page = rig.open();
        ChartPeriodToolbar* bar = page->toolbar();
        QCOMPARE(bar->label()->text(), u"Oy bo'yicha ko'rish"_s);
        // The untouched period is the whole current month, here March 2024. It reads as a general
        // title, not as the month's name, and has nothing to clear.
        QCOMPARE(chartQuery(rig), u"type=monthly&start=2024-03-01&end=2024-03-31&currency_id=1"_s);
        QVERIFY(!bar->clearButton()->isVisible());

        press(bar->previousButton());
        rig.settle();
        QCOMPARE(bar->label()->text(), u"Fevral 2024"_s);
        // The end is the month's real last day, the 29th because 2024 is a leap year.
        QCOMPARE(chartQuery(rig), u"type=monthly&start=2024-02-01&end=2024-02-29&currency_id=1"_s);
        QVERIFY(bar->clearButton()->isVisible());

        // A range picked: the picker opens on the query's range while it lies in its days.
        press(bar->rangeButton());
        rig.settle();
        OverlayDialog* dialog = overlaytest::topDialog(*rig.host);
        QVERIFY(dialog);
        auto* first = dialog->findChild<QCalendarWidget*>(u"rangeFirstDay"_s);
        auto* last = dialog->findChild<QCalendarWidget*>(u"rangeLastDay"_s);
        QCOMPARE(first->selectedDate(), QDate(2024, 2, 1));
        QCOMPARE(first->minimumDate(), QDate(2020, 1, 1));
        QCOMPARE(last->maximumDate(), QDate(2025, 12, 31));
        // Both days lie inside the picker's limits of 1 January 2020 and 31 December 2025, and the
        // first comes before the last.
        first->setSelectedDate(QDate(2025, 3, 10));
        last->setSelectedDate(QDate(2025, 4, 25));
        press(overlaytest::button(dialog, u"dateRangeOk"_s));
        rig.settle();
        QCOMPARE(bar->label()->text(), u"10.03.2025 — 25.04.2025"_s);
        // A picked range changes the two dates only; the type stays monthly although the range
        // crosses a month's end.
        QCOMPARE(chartQuery(rig), u"type=monthly&start=2025-03-10&end=2025-04-25&currency_id=1"_s);

        // April is the month after the range's start, 10 March. A step counted from its end, 25
        // April, would give May.
        press(bar->nextButton());
        rig.settle();
        QCOMPARE(bar->label()->text(), u"Aprel 2025"_s);

        // A new format drops the chosen dates and returns to the current period, so the title is
        // the general one again and the clear button goes.
        press(bar->formatButton(ChartFormat::year));
        rig.settle();
        QCOMPARE(bar->label()->text(), u"Yil bo'yicha ko'rish"_s);
        QVERIFY(!bar->clearButton()->isVisible());
        QVERIFY(bar->formatButton(ChartFormat::year)->isChecked());
        QVERIFY(!bar->formatButton(ChartFormat::month)->isChecked());
        press(bar->nextButton());
        rig.settle();
        QCOMPARE(bar->label()->text(), u"2025"_s);
        // Clearing takes the period from 2025 back to the current year but keeps the yearly
        // format.
        press(bar->clearButton());
        rig.settle();
        QCOMPARE(chartQuery(rig), u"type=yearly&start=2024-01-01&end=2024-12-31&currency_id=1"_s);

        // A whole week still reads as its two days.
        press(bar->formatButton(ChartFormat::week));
        // Today, 15 March 2024, is a Friday in the week from Monday the 11th, so one step back
        // gives Monday the 4th to Sunday the 10th.
        press(bar->previousButton());
        rig.settle();
        QCOMPARE(bar->label()->text(), u"04.03.2024 — 10.03.2024"_s);
    }

    void periodLabelsInRussian() {
        const auto russian = inLanguage(u"ru");
        // A range gets the month's name only when it covers the whole month. The next case stops
        // on the 28th, one day short in a leap year, and reads as two dates. Null dates stand for
        // the untouched period.
        QCOMPARE(periodLabel(ChartQuery{ChartFormat::month, QDate(2024, 2, 1), QDate(2024, 2, 29)}), u"февраль 2024"_s);
        QCOMPARE(periodLabel(ChartQuery{ChartFormat::month, QDate(2024, 2, 1), QDate(2024, 2, 28)}),
                 u"01.02.2024 — 28.02.2024"_s);
        QCOMPARE(periodLabel(ChartQuery{ChartFormat::year, {}, {}}), u"Просмотр по годам"_s);
    }

    void aPickerOutsideItsDaysOpensOnToday() {
        PageRig rig;
        TransactionChartPage* page = rig.open();
        // The range ends before 1 January 2020, the first day the picker allows, so its calendar
        // cannot open there. Setting it through the notifier gets round the picker's own limits.
        rig.container().notifier(chartQueryProvider).setRange(QDate(2019, 5, 1), QDate(2019, 5, 31));
        rig.settle();
        press(page->toolbar()->rangeButton());
        rig.settle();
        OverlayDialog* dialog = overlaytest::topDialog(*rig.host);
        QCOMPARE(dialog->findChild<QCalendarWidget*>(u"rangeFirstDay"_s)->selectedDate(), QDate(2024, 3, 15));
        press(overlaytest::button(dialog, u"dateRangeCancel"_s));
        rig.settle();
        // Opening on today only changes what the picker shows: after a cancel the query still has
        // its 2019 start.
        QCOMPARE(rig.container().read(chartQueryProvider).start, QDate(2019, 5, 1));
    }

    void pointsTotalsAndTable() {
        PageRig rig;
        // Covers amounts below zero, a sum sent as text with a space in it, and a date that comes
        // twice. Signs are dropped before adding: the debts make 1500 + 500 + 0 = 2000 and the
        // repayments 2000 + 250.5 + 0 = 2250.5.
        rig.answer(Json{{"charts",
                         {{{"date", "01-03"}, {"debt", -1500}, {"payment", "2 000"}},
                          {{"date", "02-03"}, {"debt", 500}, {"payment", -250.5}},
                          {{"date", "02-03"}, {"debt", 0}, {"payment", 0}}}},
                        {"currency", "UZS"}});
        TransactionChartPage* page = rig.open();
        QVERIFY(page->totalsRow()->isVisible());
        QCOMPARE(page->debtChip()->label(), u"Qarz"_s);
        QCOMPARE(page->debtChip()->amount(), u"2 000 UZS"_s);
        QCOMPARE(page->repaymentChip()->amount(), u"2 250.5 UZS"_s);

        StatsChart* chart = page->body()->chart();
        QCOMPARE(page->body()->state(), StatsChartBody::State::Chart);
        QCOMPARE(chart->labels(), (QStringList{u"1 mar"_s, u"2 mar"_s, u"2 mar"_s}));
        QBarSeries* bars = chart->barSeries();
        QVERIFY(bars);
        QCOMPARE(bars->barSets().size(), 2);
        QCOMPARE(bars->barSets()[0]->label(), u"Qarz"_s);
        // The first argument is the point and the second the series, 0 for debts and 1 for
        // repayments.
        QCOMPARE(chart->value(0, 0), 1500.0);
        QCOMPARE(chart->value(1, 1), 250.5);

        // The pair takes 70 % of its category, a fifth of it between the columns.
        const QRectF plot = chart->chart()->plotArea();
        const QRectF debt = chart->barRect(0, 0);
        const QRectF repayment = chart->barRect(0, 1);
        const qreal category = plot.width() / 3;
        // A gap of 0.2 * 0.7 = 0.14 of the category leaves (0.7 - 0.14) / 2 = 0.28 for each
        // column. The small tolerance allows for floating point.
        QVERIFY(qAbs((repayment.right() - debt.left()) - 0.7 * category) < 0.01);
        QVERIFY(qAbs((repayment.left() - debt.right()) - 0.14 * category) < 0.01);
        // Heights stand in the ratio of the figures, 4 to 3, which needs an axis that starts at
        // zero.
        QCOMPARE(repayment.height() / debt.height(), 2000.0 / 1500.0);
        // A repeated label stays its own category.
        QVERIFY(qAbs(chart->barRect(2, 0).left() - debt.left() - 2 * category) < 0.01);

        ChartPointsModel* model = page->pointsModel();
        // Checks the model against the rules of QAbstractItemModel and reports a breach as a
        // failure of this test.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model->rowCount(), 3);
        // The table runs against the answer: row 0 is the third point, with its zero debt, and row
        // 2 the first. Its figures come without the currency.
        QCOMPARE(model->index(0).data(ChartPointsModel::DebtTextRole).toString(), u"0"_s);
        QCOMPARE(model->index(2).data(ChartPointsModel::DateLabelRole).toString(), u"1 mar"_s);
        QCOMPARE(model->index(2).data(ChartPointsModel::DebtTextRole).toString(), u"1 500"_s);
        QCOMPARE(model->index(1).data(ChartPointsModel::RepaymentTextRole).toString(), u"250.5"_s);
        QVERIFY(page->pointsList()->isVisible());
    }

    void barsAndLines() {
        PageRig rig;
        TransactionChartPage* page = rig.open();
        // The pointer is used again after the toggle, so the switch has to exchange the series
        // inside the same chart and not build a new one.
        StatsChart* chart = page->body()->chart();
        QVERIFY(page->barsButton()->isChecked());
        QVERIFY(chart->barSeries());
        QVERIFY(!chart->debtLine());

        press(page->linesButton());
        rig.settle();
        QVERIFY(page->lines());
        QVERIFY(page->linesButton()->isChecked());
        QVERIFY(!page->barsButton()->isChecked());
        QVERIFY(!chart->barSeries());
        // Both curves need all three points; the series not in use is null, as the bar series is
        // after the switch.
        for (QSplineSeries* line : {chart->debtLine(), chart->repaymentLine()}) {
            QVERIFY(line);
            QCOMPARE(line->count(), 3);
        }
        QCOMPARE(chart->debtLine()->name(), u"Qarz"_s);
        QCOMPARE(chart->repaymentLine()->name(), u"To'lov"_s);
        QCOMPARE(chart->debtLine()->at(0).y(), 100000.0);
        // The curves are drawn over the plot: each point's marker in its series' colour, and the
        // legend in the same colours.
        const QImage drawn = chart->grab().toImage();
        for (int series = 0; series < 2; ++series) {
            const QColor want = series == 0 ? AppColors::errorColor() : AppColors::positive();
            for (int i = 0; i < 3; ++i) {
                const QColor got = drawn.pixelColor(chart->pointPosition(i, series));
                // Adds up the differences of the three colour channels. A sum under 30, of at most
                // 765, leaves room for slight blending but not for another colour.
                QVERIFY2(std::abs(got.red() - want.red()) + std::abs(got.green() - want.green()) +
                                 std::abs(got.blue() - want.blue()) <
                             30,
                         qPrintable(got.name()));
            }
            QSplineSeries* line = series == 0 ? chart->debtLine() : chart->repaymentLine();
            const QList<QLegendMarker*> legend = chart->chart()->legend()->markers(line);
            // Each curve has to own exactly one legend entry, so markers drawn as helper series
            // must not show up there.
            QCOMPARE(legend.size(), 1);
            QCOMPARE(legend[0]->brush().color(), want);
        }
        QCOMPARE(rig.chartRequests(), 1);  // the toggle asks nothing

        // A click on a point shows its label and its figure.
        QVERIFY(chart->showTooltipAt(chart->pointPosition(0, 0)));
        // The tooltip names the series and adds the currency, which the rows of the table leave
        // out.
        QCOMPARE(chart->tooltip()->lines(), (QStringList{u"1 yan"_s, u"Qarz: 100 000 UZS"_s}));

        // Leaving the page forgets the choice.
        delete page;
        TransactionChartPage* again = rig.open();
        QVERIFY(!again->lines());
        QVERIFY(again->body()->chart()->barSeries());
    }

    // The curve goes through every point, keeps its slope and bend across each one and does not
    // bend at the two ends.
    void theCurveIsANaturalSpline() {
        // Heights that rise, fall and end level, so that slope and bend differ from knot to knot.
        const QList<QPointF> knots{{0, 10}, {1, 40}, {2, 5}, {3, 30}, {4, 30}};
        const QPainterPath path = statsSplinePath(knots);
        // One starting element and three for each cubic piece: five knots have four pieces, so 1 +
        // 3 * 4 = 13.
        QCOMPARE(path.elementCount(), 1 + 3 * (knots.size() - 1));
        auto at = [&](int e) { return QPointF(path.elementAt(e)); };
        auto near = [](QPointF a, QPointF b) { return QLineF(a, b).length() < 1e-9; };
        // In this layout every third element is a knot, and the two between are the control points
        // of a piece.
        for (int k = 0; k < knots.size(); ++k) QVERIFY(near(at(3 * k), knots[k]));
        for (int k = 1; k + 1 < knots.size(); ++k) {
            // At a knot the slope of a cubic piece is three times the distance to its nearest
            // control point, and its bend six times the second difference of the three nearest
            // points. The factors are equal on both sides, so comparing the plain differences is
            // enough.
            const QPointF before2 = at(3 * k - 2), before1 = at(3 * k - 1), p = at(3 * k);
            const QPointF after1 = at(3 * k + 1), after2 = at(3 * k + 2);
            QVERIFY(near(p - before1, after1 - p));                             // slope
            QVERIFY(near(before2 - 2 * before1 + p, p - 2 * after1 + after2));  // bend
        }
        // A natural spline has no second derivative at its ends, so this difference and the one at
        // the last knot have to be the zero point.
        QVERIFY(near(at(0) - 2 * at(1) + at(2), {}));
        const int last = int(path.elementCount()) - 1;
        QVERIFY(near(at(last) - 2 * at(last - 1) + at(last - 2), {}));
        // Two points make a straight line, one a lone point.
        QCOMPARE(statsSplinePath({{0, 0}, {1, 1}}).elementCount(), 2);
        QCOMPARE(statsSplinePath({{0, 0}}).elementCount(), 1);
    }

    void crowdedLabelsTurn() {
        PageRig rig;
        // Three sizes run through the same page: 40 labels fit when turned, 366 also have to skip
        // some, and 2 have to lie flat again. The last step shows that the angle and the stride
        // are worked out anew for each answer.
        rig.answer(statspagetest::chartPoints(40));
        TransactionChartPage* page = rig.open();
        QCOMPARE(page->body()->chart()->labelsAngle(), -45);
        QCOMPARE(page->body()->chart()->labelStride(), 1);
        rig.answer(statspagetest::chartPoints(366));
        press(page->refreshButton());
        rig.settle();
        QVERIFY(page->body()->chart()->labelStride() > 1);
        rig.answer(statspagetest::chartPoints(2));
        press(page->refreshButton());
        rig.settle();
        QCOMPARE(page->body()->chart()->labelsAngle(), 0);
        QCOMPARE(page->body()->chart()->labelStride(), 1);
    }

    void emptyAnswer() {
        PageRig rig;
        // A list without points is a valid answer, so the chart body reports Empty and not Error.
        // The table beside it has its own, shorter text.
        rig.answer(Json{{"charts", Json::array()}});
        TransactionChartPage* page = rig.open();
        QCOMPARE(page->body()->state(), StatsChartBody::State::Empty);
        QCOMPARE(page->body()->emptyLabel()->text(), u"Bu vaqt mobaynida statistika mavjud emas"_s);
        QVERIFY(!page->totalsRow()->isVisible());
        QVERIFY(page->pointsEmpty()->isVisible());
        QCOMPARE(page->pointsEmpty()->text(), u"Mavjud emas"_s);
    }

    void anUnreadableAnswerOffersARetry() {
        PageRig rig;
        // Valid JSON in a shape that cannot be read as chart points, so the failure comes from
        // parsing and not from the request.
        rig.answer(Json{{"data", {{"data", {{"x", 1}}}}}});
        // Has to stand before the page opens, since the message is logged while the answer is
        // read.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^Parse error: "_s));
        TransactionChartPage* page = rig.open();
        QCOMPARE(page->body()->state(), StatsChartBody::State::Error);
        StatsErrorView* error = page->body()->errorView();
        QCOMPARE(error->fullView()->message(), u"Kechirasiz, noma'lum xatolik yuz berdi"_s);
        QCOMPARE(error->retryButton()->text(), u"Qayta urinish"_s);
        QVERIFY(!page->totalsRow()->isVisible());
        QCOMPARE(page->pointsEmpty()->text(), u"Mavjud emas"_s);
        const int before = rig.chartRequests();
        // The good answer has to be in place before the press, as the retry asks at once. Exactly
        // one more request is expected.
        rig.answer(statspagetest::chartPoints(2));
        press(error->retryButton());
        rig.settle();
        QCOMPARE(rig.chartRequests(), before + 1);
        QCOMPARE(page->body()->state(), StatsChartBody::State::Chart);
    }

    void aFailedReloadKeepsTheChart() {
        PageRig rig;
        TransactionChartPage* page = rig.open();
        // Only the reload fails. The three points of the first answer stay in the chart and the
        // table, and no error view replaces them.
        rig.answer(Json{{"message", "Server xatosi"}}, 500);
        press(page->refreshButton());
        rig.settle();
        QCOMPARE(page->body()->state(), StatsChartBody::State::Chart);
        QVERIFY(page->totalsRow()->isVisible());
        QCOMPARE(page->pointsModel()->rowCount(), 3);
    }

    void theReloadBarShowsOverAHeldChart() {
        PageRig rig;
        TransactionChartPage* page = rig.open();
        Reply slow = Reply::json(200, statspagetest::chartPoints(2));
        // The delay runs on the rig's own clock, so the test decides when the answer arrives and
        // does not wait five real seconds.
        slow.delayMs = 5000;
        rig.service.reply("GET", statstest::chartRoute, slow);
        press(page->refreshButton());
        // Uses rig.tc here and not rig.settle(): the answer has to be still on its way while the
        // reload bar and the old chart are checked.
        rig.tc->settle();
        QVERIFY(page->body()->reloadBar()->isVisible());
        QCOMPARE(page->body()->state(), StatsChartBody::State::Chart);
        // Moves the clock by exactly the delay, which releases the answer; the two new points then
        // replace the three.
        rig.serviceClock.advance(5000);
        rig.settle();
        QVERIFY(!page->body()->reloadBar()->isVisible());
        QCOMPARE(page->pointsModel()->rowCount(), 2);
    }

    void sellerRights_data() {
        QTest::addColumn<bool>("allowed");
        QTest::newRow("without view-charts") << false;
        QTest::newRow("with view-charts") << true;
    }
    void sellerRights() {
        QFETCH(bool, allowed);
        // A seller is no owner, so view-charts alone decides. view-statistics is granted in both
        // rows, which shows that it does not open the chart.
        PageRig rig(u"SELLER"_s, Json{{"view-charts", allowed}, {"view-statistics", true}});
        TransactionChartPage* page = rig.open();
        QCOMPARE(page->noAccess()->isVisible(), !allowed);
        QVERIFY(page->backButton()->isVisible());
        QCOMPARE(page->refreshButton()->isVisible(), allowed);
        QCOMPARE(page->toolbar()->isVisible(), allowed);
        // Hiding the chart is not enough: without the right no request may go out at all.
        QCOMPARE(rig.chartRequests(), allowed ? 1 : 0);
        if (!allowed) {
            QCOMPARE(page->noAccess()->title()->text(), u"Sizda bu bo'limni ko'rish uchun ruxsat yo'q"_s);
            // The page gives the notice an empty text, and then only its title shows.
            QVERIFY(!page->noAccess()->text()->isVisible());
        }
    }

    void backAndCurrency() {
        PageRig rig;
        TransactionChartPage* page = rig.open();
        press(page->backButton());
        // The rig starts with nothing to pop, so the first press has to go to the statistics page;
        // once poppable is set, the same button pops.
        QCOMPARE(rig.nav.moves(), QStringList{u"/statistics"_s});
        rig.nav.poppable = true;
        press(page->backButton());
        QCOMPARE(rig.nav.calls.back().kind, u"pop"_s);

        QComboBox* combo = page->currencySelector()->dropdown()->combo();
        QCOMPARE(page->currencySelector()->dropdown()->width(), 140);
        // Matches a part of the entry, since its text may hold more than the code.
        const int usd = combo->findText(u"USD"_s, Qt::MatchContains);
        QVERIFY(usd >= 0);
        // Setting the current index from code does not emit activated, so the signal is sent by
        // hand as a user's choice would.
        emit combo->activated(usd);
        rig.settle();
        QCOMPARE(rig.container().read(statsCurrencyProvider), 2);
        QVERIFY(chartQuery(rig).endsWith(u"currency_id=2"_s));
    }

    void panels() {
        bool retried = false;
        int runs = 0;
        // The phrase has 16 characters, so twenty of them make 320, far more than two lines of the
        // 320 px wide view can hold.
        ApiFailure failure{ApiFailureKind::server, u"Juda uzun xabar "_s.repeated(20), 500, {}};
        StatsErrorView compact(
            failure, [&] { ++runs; }, true);
        compact.resize(320, 80);
        compact.show();
        // The label gets its real width only once the window is laid out, and the height check
        // below depends on that width.
        QVERIFY(QTest::qWaitForWindowExposed(&compact));
        QCOMPARE(compact.text(), failure.message);
        QVERIFY(compact.compactLabel()->toolTip() == failure.message || compact.compactLabel()->height() > 0);
        QCOMPARE(compact.retryButton()->text(), u"Qayta urinish"_s);
        QTest::mouseClick(compact.retryButton(), Qt::LeftButton);
        // The second click shows that the button still works after a retry that changed nothing.
        QTest::mouseClick(compact.retryButton(), Qt::LeftButton);
        QCOMPARE(runs, 2);
        // Two lines at most, whatever the length.
        const QFontMetrics fm(compact.compactLabel()->font());
        // The 2 px are slack for rounding on top of two full lines.
        QVERIFY(compact.compactLabel()->heightForWidth(compact.compactLabel()->width()) <= 2 * fm.lineSpacing() + 2);

        // The full view gets its text from localizedMessage for a failure, while the plain string
        // further down is shown word for word.
        StatsErrorView full(ApiFailure::timeoutFailure(), [&] { retried = true; });
        QVERIFY(!full.fullView()->message().isEmpty());
        QVERIFY(!full.fullView()->message().contains(u"Api"_s));
        QCOMPARE(full.fullView()->message(), localizedMessage(ApiFailure::timeoutFailure()));
        QTest::mouseClick(full.retryButton(), Qt::LeftButton);
        QVERIFY(retried);
        StatsErrorView plain(u"Boshqa xato"_s, {});
        QCOMPARE(plain.fullView()->message(), u"Boshqa xato"_s);

        StatsNoAccess message(u"Egasidan so'rang"_s);
        QCOMPARE(message.text()->text(), u"Egasidan so'rang"_s);
        // This notice is never shown on screen, so isVisible would be false in any case; isHidden
        // tells whether the label itself was hidden.
        QVERIFY(!message.text()->isHidden());
        // The notice already exists when the language changes, so its title has to follow at once
        // and not only in newly built widgets.
        const auto russian = inLanguage(u"ru");
        QCOMPARE(message.title()->text(), u"У вас нет доступа к этому разделу"_s);
    }
};

BEXLORA_TEST(TransactionChartPageTest)
#include "transaction_chart_page_test.moc"
