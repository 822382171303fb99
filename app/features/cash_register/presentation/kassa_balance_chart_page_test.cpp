/*
 * Drives the balance chart page with real clicks and mouse moves, against canned timeline buckets
 * and a clock pinned to a chosen day. ChartRig holds the replies, the window and the page: a test
 * sets up what the first load should see, opens the page, acts on its widgets, then compares the
 * widgets or the last logged query. A reply replaced after opening shows only once the page asks
 * again, through refresh or retry. settle() stands between an action that starts a request or a
 * dialog and the checks on its outcome. The date and compact-number tests call their formatting
 * functions directly, without a page.
 */
#include "features/cash_register/presentation/kassa_balance_chart_page.h"

#include "features/cash_register/presentation/kassa_page_test_support.h"
#include "features/cash_register/presentation/widgets/kassa_chart_tooltip.h"
#include "features/cash_register/presentation/widgets/kassa_kpi_card.h"
#include "features/cash_register/presentation/widgets/kassa_no_access.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/error_view.h"
#include "testkit/test_registry.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;
using kassapagetest::PageRig;
using kassapagetest::Reply;

namespace {

const QString chartTimelineRoute = u"api/mobile/shops/{shop}/cash-register/timeline"_s;

// The net is derived, so it cannot disagree with the two amounts, while the running balance is
// free: 500 in and 200 out give a net of 300 even when the balance passed is -300.
Json chartBucket(const char* date, double income, double expense, double balance) {
    return Json{{"date", date},
                {"income", income},
                {"expense", expense},
                {"net", income - expense},
                {"running_balance", balance}};
}

// The page on a rig whose clock reads noon of day, with the timeline answering buckets.
struct ChartRig : PageRig {
    // The clock and an empty timeline are in place before any page exists, so a test that never
    // calls answer() sees the state without buckets. Noon keeps the day well away from midnight on
    // both sides.
    explicit ChartRig(QDate day = QDate(2025, 1, 31), QString userType = u"OWNER"_s, Json rights = Json::object())
        : PageRig(std::move(userType), std::move(rights)) {
        tc->clock().setNowMs(QDateTime(day, QTime(12, 0)).toMSecsSinceEpoch());
        answer(Json::array());
    }
    // Replaces the reply for later requests only. The period and currency in it are fixed whatever
    // was asked for, so tests about the period have to look at the query and not at the reply.
    void answer(Json buckets) {
        service.reply("GET", chartTimelineRoute,
                      Reply::json(200, Json{{"period", "month"}, {"currency_code", "UZS"}, {"buckets", buckets}}));
    }
    // The page becomes a child of the rig's window, which owns it. The helpers that read chartPage
    // dereference it without a check, so they may be used only after this call.
    KassaBalanceChartPage* open() {
        chartPage = new KassaBalanceChartPage(container(), window.get());
        window->layout()->addWidget(chartPage);
        chartPage->show();
        settle();
        return chartPage;
    }
    QStringList lastQuery() const { return queryOf("GET", chartTimelineRoute); }
    // Looks the columns up by their translated label, so a test that passes Russian names must
    // have switched the language first. Returns null when no such series is on the chart, which is
    // how a switched-off card is recognised.
    QBarSet* set(const QString& label) const {
        for (QAbstractSeries* s : chartPage->chart()->chart()->series())
            if (auto* bars = qobject_cast<QStackedBarSeries*>(s))
                for (QBarSet* set : bars->barSets())
                    if (set->label() == label) return set;
        return nullptr;
    }
    QLineSeries* balanceLine() const {
        for (QAbstractSeries* s : chartPage->chart()->chart()->series())
            if (auto* line = qobject_cast<QLineSeries*>(s)) return line;
        return nullptr;
    }
    QString cardValue(KassaBalanceChartPage::Card card) const { return chartPage->card(card)->value()->text(); }

    KassaBalanceChartPage* chartPage = nullptr;
};

// The caller must keep the returned guard in a named variable: a discarded one would be destroyed
// at once and put Uzbek back before the page opens.
auto chartInRussian() {
    l10n::setLanguage(u"ru");
    return qScopeGuard([] { l10n::setLanguage(u"uz"); });
}

}  // namespace

// Tests that need a page build their own ChartRig, so replies and the clock do not leak from one
// to the next. The language is global and is restored by the guard from chartInRussian(). A slot
// ending in _data supplies the rows for the slot of the same name.
class KassaBalanceChartPageTest : public QObject {
    Q_OBJECT
private slots:
    // The granularity number is used both as the segment's index and as the enum value: 0 is week,
    // 1 is month and 2 is year. A shift of 0 presses no chevron.
    void theChevronsAndThePickerMoveThePeriod_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("granularity");
        QTest::addColumn<int>("shift");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("label");
        // Stepping by months lands on the first of the month, so the 31st needs no counterpart in
        // February: 31 January 2025 goes to 1 February 2025.
        QTest::newRow("month, the 31st, next") << QDate(2025, 1, 31) << 1 << 1 << u"2025-02-01"_s << u"Февраль 2025"_s;
        QTest::newRow("month, back over the year")
            << QDate(2025, 1, 15) << 1 << -1 << u"2024-12-01"_s << u"Декабрь 2024"_s;
        // 2025 has no 29 February, and the expected day rolls over to 1 March instead of falling
        // back to the 28th, as QDate::addYears() would do.
        QTest::newRow("year from 29 February") << QDate(2024, 2, 29) << 2 << 1 << u"2025-03-01"_s << u"2025"_s;
        QTest::newRow("year back to a leap year") << QDate(2025, 3, 10) << 2 << -1 << u"2024-03-10"_s << u"2024"_s;
        // 5 January 2025 is a Sunday and closes a week that began on Monday 30 December, so the
        // label spans two years. The query carries the anchor itself, not the week's first day;
        // one step adds seven days and gives the 12th.
        QTest::newRow("week on a Sunday")
            << QDate(2025, 1, 5) << 0 << 0 << u"2025-01-05"_s << u"30 Декабрь — 05 Январь"_s;
        QTest::newRow("week, next") << QDate(2025, 1, 5) << 0 << 1 << u"2025-01-12"_s << u"06 Январь — 12 Январь"_s;
    }
    void theChevronsAndThePickerMoveThePeriod() {
        QFETCH(QDate, today);
        QFETCH(int, granularity);
        QFETCH(int, shift);
        QFETCH(QString, date);
        QFETCH(QString, label);
        ChartRig rig(today);
        const auto russian = chartInRussian();
        KassaBalanceChartPage* page = rig.open();
        // The page has to open on month by itself, so this is checked before any segment is
        // pressed.
        QVERIFY(rig.lastQuery().contains(u"period=month"_s));
        QTest::mouseClick(page->periodBar()->segments()[granularity], Qt::LeftButton);
        rig.settle();
        if (shift)
            QTest::mouseClick(shift > 0 ? page->periodBar()->nextButton() : page->periodBar()->previousButton(),
                              Qt::LeftButton);
        rig.settle();
        QVERIFY2(rig.lastQuery().contains(u"date="_s + date), qPrintable(rig.lastQuery().join(u'&')));
        QVERIFY(rig.lastQuery().contains(u"period="_s + kassaGranularityWire(KassaGranularity(granularity))));
        QCOMPARE(page->periodBar()->anchorButton()->text(), label);
        QVERIFY(page->periodBar()->segments()[granularity]->isChecked());
        // Another granularity starts again from today.
        QTest::mouseClick(page->periodBar()->segments()[(granularity + 1) % 3], Qt::LeftButton);
        rig.settle();
        QCOMPARE(page->anchor(), today);
    }

    // The chevrons may leave the picker's range; the picker then opens at its nearest day and a
    // picked day becomes the anchor.
    void thePickerOpensInsideItsRange() {
        ChartRig rig;
        KassaBalanceChartPage* page = rig.open();
        // The first step goes from 31 January to 1 February 2025, and the other thirteen add a
        // month each, ending on 1 March 2026.
        for (int i = 0; i < 14; ++i) page->shift(1);
        QCOMPARE(page->anchor(), QDate(2026, 3, 1));
        QTest::mouseClick(page->periodBar()->anchorButton(), Qt::LeftButton);
        rig.settle();
        auto* calendar = rig.host->topDialog()->findChild<QCalendarWidget*>(u"datePickerCalendar"_s);
        QCOMPARE(calendar->selectedDate(), QDate(2026, 2, 1));
        QCOMPARE(calendar->minimumDate(), QDate(2020, 1, 1));
        // Opening the picker moves only the calendar's selection to 1 February 2026; the anchor
        // stays where the chevrons left it until a day is accepted.
        QCOMPARE(page->anchor(), QDate(2026, 3, 1));
        calendar->setSelectedDate(QDate(2024, 6, 12));
        QTest::mouseClick(overlaytest::button(rig.host->topDialog(), u"datePickerOk"_s), Qt::LeftButton);
        rig.settle();
        // A picked day is kept exactly, unlike a month step, which would have given the first of
        // June.
        QCOMPARE(page->anchor(), QDate(2024, 6, 12));
        QVERIFY(rig.lastQuery().contains(u"date=2024-06-12"_s));
        QVERIFY(rig.lastQuery().contains(u"period=month"_s));
    }

    void theCardsAndColumnsComeFromTheBuckets() {
        ChartRig rig;
        const auto russian = chartInRussian();
        rig.answer(Json::array({chartBucket("2025-01-01", 500, 200, -300)}));
        KassaBalanceChartPage* page = rig.open();
        QCOMPARE(page->bodyState(), KassaBalanceChartPage::Body::Chart);
        // Incomes and expenses are each divided by their own largest value and expenses point
        // down: 500/500 is 1 and 200/200 becomes -1. The two columns are equally long although the
        // amounts differ.
        QCOMPARE(rig.set(u"Доходы"_s)->at(0), 1.0);
        QCOMPARE(rig.set(u"Расходы"_s)->at(0), -1.0);
        QCOMPARE(rig.balanceLine()->at(0).y(), -300.0);
        // The balance line is drawn in money against its own axis, because the columns' range of
        // -1.1 to 1.1 could not hold -300.
        QCOMPARE(rig.balanceLine()->attachedAxes().last(), static_cast<QAbstractAxis*>(page->chart()->balanceAxis()));
        QCOMPARE(page->chart()->balanceAxis()->objectName(), u"balanceAxis"_s);
        QVERIFY(page->chart()->balanceAxis()->min() <= -300);
        QCOMPARE(page->chart()->valueAxis()->min(), -1.1);
        QCOMPARE(page->chart()->valueAxis()->max(), 1.1);
        // The columns' own scale names what their ends stand for.
        QCOMPARE(page->chart()->columnsAxis()->categoriesLabels(), (QStringList{u"-200"_s, u"0"_s, u"500"_s}));
        QCOMPARE(page->chart()->columnsAxis()->endValue(u"500"_s), 1.0);

        // No income at all: factor one, empty columns; expenses scale to the largest.
        rig.answer(Json::array({chartBucket("2025-01-01", 0, 700, 0), chartBucket("2025-01-02", 0, 500, 0)}));
        QTest::mouseClick(page->refreshButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.set(u"Доходы"_s)->at(0), 0.0);
        QCOMPARE(rig.set(u"Доходы"_s)->at(1), 0.0);
        // The largest expense, 700, sets the scale, so the second bucket reaches 500/700 of the
        // full depth. The card below adds both up to 1 200 and shows the sum as negative.
        QCOMPARE(rig.set(u"Расходы"_s)->at(1), -500.0 / 700.0);
        QCOMPARE(rig.cardValue(KassaBalanceChartPage::expensesCard), u"-1 200 UZS"_s);
        QCOMPARE(rig.cardValue(KassaBalanceChartPage::incomesCard), u"0 UZS"_s);

        // Each card switches its series; all three off leave the axes and three dimmed cards.
        for (const auto card : {KassaBalanceChartPage::incomesCard, KassaBalanceChartPage::balanceCard,
                                KassaBalanceChartPage::expensesCard}) {
            QCOMPARE(page->cardOpacity(card), 1.0);
            QTest::mouseClick(page->card(card), Qt::LeftButton);
            QCOMPARE(page->cardOpacity(card), 0.45);
        }
        // With every series gone the axes stay on the chart. The columns' scale loses its labels,
        // as there are no column ends left to name, while the category axis keeps both buckets.
        QVERIFY(page->chart()->chart()->series().isEmpty());
        QCOMPARE(int(page->chart()->chart()->axes().size()), 4);
        QVERIFY(page->chart()->columnsAxis()->categoriesLabels().isEmpty());
        QCOMPARE(page->chart()->categoryAxis()->count(), 2);
        QVERIFY(page->summaryRow()->isVisible());
        // A second click brings the balance back alone; the other two switches keep their own
        // state.
        QTest::mouseClick(page->card(KassaBalanceChartPage::balanceCard), Qt::LeftButton);
        QVERIFY(rig.balanceLine());
        QVERIFY(!rig.set(u"Доходы"_s));
    }

    void noBucketsShowZeroTotalsAndNoData() {
        ChartRig rig;
        const auto russian = chartInRussian();
        KassaBalanceChartPage* page = rig.open();
        QCOMPARE(page->bodyState(), KassaBalanceChartPage::Body::Empty);
        QCOMPARE(page->emptyLabel()->text(), u"Данные не найдены"_s);
        // The totals stay in view when there are no buckets, whereas a failed load hides them.
        QVERIFY(page->summaryRow()->isVisible());
        QCOMPARE(rig.cardValue(KassaBalanceChartPage::incomesCard), u"0 UZS"_s);
        QCOMPARE(rig.cardValue(KassaBalanceChartPage::balanceCard), u"0 UZS"_s);
        QCOMPARE(rig.cardValue(KassaBalanceChartPage::expensesCard), u"0 UZS"_s);
    }

    void aFailedLoadShowsTheErrorAndItsRetry() {
        ChartRig rig;
        rig.service.reply("GET", chartTimelineRoute, Reply::json(404, Json{{"message", "Xatolik yuz berdi"}}));
        KassaBalanceChartPage* page = rig.open();
        QCOMPARE(page->bodyState(), KassaBalanceChartPage::Body::Error);
        QVERIFY(!page->summaryRow()->isVisible());
        // The period bar survives an error, so the user can still move to another period.
        QVERIFY(page->periodBar()->isVisible());
        rig.answer(Json::array({chartBucket("2025-01-01", 10, 0, 10)}));
        // Counted after the failed load, so a higher number later can come only from the retry and
        // not from the first request.
        const int before = rig.count(chartTimelineRoute);
        QTest::mouseClick(page->errorView()->retryButton(), Qt::LeftButton);
        rig.settle();
        QVERIFY(rig.count(chartTimelineRoute) > before);
        QCOMPARE(page->bodyState(), KassaBalanceChartPage::Body::Chart);
    }

    // The right to the statistics alone does not open the chart; the right to the charts does.
    // isVisible() also needs every parent to be shown, so each check covers the page's choice
    // between its two parts.
    void theRightsAreAskedFirst() {
        ChartRig seller(QDate(2025, 1, 31), u"seller"_s, Json{{"view-cash-statistics", 1}});
        QVERIFY(seller.open()->noAccess()->isVisible());
        ChartRig allowed(QDate(2025, 1, 31), u"seller"_s, Json{{"view-cash-charts", 1}});
        QVERIFY(allowed.open()->content()->isVisible());
    }

    // A day's axis label leaves out the year, so equal days of different years read the same,
    // while the tooltip keeps the full date. Text that is not a date comes back unchanged.
    void theLabelsAndTheTooltipReadTheDates_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("axis");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("month bucket") << u"2024-03"_s << u"03.24"_s << u"03.2024"_s;
        QTest::newRow("day bucket") << u"2024-03-07"_s << u"07.03"_s << u"07.03.2024"_s;
        QTest::newRow("unreadable") << u"week 9"_s << u"week 9"_s << u"week 9"_s;
    }
    void theLabelsAndTheTooltipReadTheDates() {
        QFETCH(QString, date);
        QFETCH(QString, axis);
        QFETCH(QString, tooltip);
        QCOMPARE(kassaShortDate(date), axis);
        QCOMPARE(kassaTooltipDate(date), tooltip);
    }

    void hoveringABucketShowsItsFigures() {
        ChartRig rig;
        const auto russian = chartInRussian();
        // Two buckets share a label: the first of them answers for both.
        rig.answer(Json::array({chartBucket("2024-03-07", 500, 200, 1500), chartBucket("2024-03-08", 0, 900, 600),
                                chartBucket("2025-03-08", 50, 0, 650)}));
        KassaBalanceChartPage* page = rig.open();
        KassaBalanceChart* chart = page->chart();
        // The last two buckets both read 08.03 on the axis, yet each keeps its own slot, so the
        // count is three and not two.
        QCOMPARE(chart->categoryAxis()->count(), 3);
        // Qt sends no move to where the pointer already is.
        QTest::mouseMove(chart->viewport(), QPoint(2, 2));
        QTest::mouseMove(chart->viewport(), chart->bucketCentre(0));
        rig.settle();
        QVERIFY(chart->tooltip()->isVisible());
        QCOMPARE(chart->tooltip()->lines(), QStringList({u"07.03.2024"_s, u"Доходы: 500 UZS"_s, u"Расходы: 200 UZS"_s,
                                                         u"Итог: +300 UZS"_s, u"Баланс: 1 500 UZS"_s}));
        QTest::mouseClick(chart->viewport(), Qt::LeftButton, {}, chart->bucketCentre(2));
        QCOMPARE(chart->trackedBucket(), 1);
        // Pointing at bucket 2 is answered by bucket 1, whose net is 0 - 900 = -900; bucket 2
        // itself would have given +50.
        QCOMPARE(chart->tooltip()->lines().at(3), u"Итог: -900 UZS"_s);
        QTest::mouseMove(chart->viewport(), QPoint(1, 1));
        QVERIFY(!chart->tooltip()->isVisible());
    }

    // The value is divided by the largest fitting unit and unneeded zeros are dropped: 1500/1000
    // reads 1.5K and 3e9 reads 3B. The sign is kept, and below a thousand there is no suffix.
    void theBalanceScaleReadsCompactly_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("small") << 950.0 << u"950"_s;
        QTest::newRow("thousands") << 1500.0 << u"1.5K"_s;
        QTest::newRow("millions below zero") << -2250000.0 << u"-2.25M"_s;
        QTest::newRow("billions") << 3e9 << u"3B"_s;
    }
    void theBalanceScaleReadsCompactly() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(kassaCompactNumber(value), text);
    }

    void theHelpExplainsTheChart() {
        ChartRig rig;
        const auto russian = chartInRussian();
        KassaBalanceChartPage* page = rig.open();
        QTest::mouseClick(page->helpButton(), Qt::LeftButton);
        rig.settle();
        QVERIFY(rig.host->topDialog());
        auto* close = rig.host->topDialog()->findChild<AppButton*>(u"helpClose"_s);
        QCOMPARE(close->text(), u"Понятно"_s);
        QTest::mouseClick(close, Qt::LeftButton);
        rig.settle();
        QVERIFY(!rig.host->topDialog());
    }
};

// The test class is declared with Q_OBJECT in a .cpp file, so the .moc include after this line is
// required; without it the class's meta-object would be undefined at link time.
BEXLORA_TEST(KassaBalanceChartPageTest)
#include "kassa_balance_chart_page_test.moc"
