/*
 * Drives the statistics page with simulated clicks and key presses against a test service,
 * checking what is shown as well as which requests went out. The rig fixes the clock, answers the
 * chart and summary routes of both kinds and refuses the periods a test names. A typical test
 * opens a page, acts, lets the rig settle and compares. Tests that compare Russian text hold a
 * guard that sets the language back to Uzbek when they end.
 */
#include "features/cash_register/presentation/kassa_statistics_page.h"

#include "features/cash_register/presentation/kassa_page_test_support.h"
#include "features/cash_register/presentation/widgets/kassa_category_list_model.h"
#include "features/cash_register/presentation/widgets/kassa_category_row_delegate.h"
#include "features/cash_register/presentation/widgets/kassa_category_table.h"
#include "features/cash_register/presentation/widgets/kassa_chart_tooltip.h"
#include "features/cash_register/presentation/widgets/kassa_doughnut.h"
#include "features/cash_register/presentation/widgets/kassa_period_chips.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"

#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCore/QScopeGuard>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>

using namespace Qt::StringLiterals;
using kassapagetest::PageRig;
using kassapagetest::Reply;

namespace {

// Each kind has its own pair of routes, so a test can tell from the route which kind a page asked
// for.
const QString statsChartRoute = u"api/mobile/shops/{shop}/expenses/chart"_s;
const QString statsSummaryRoute = u"api/mobile/shops/{shop}/expenses/categories-summary"_s;
const QString statsIncomeChartRoute = u"api/mobile/shops/{shop}/incomes/chart"_s;
const QString statsIncomeSummaryRoute = u"api/mobile/shops/{shop}/incomes/categories-summary"_s;

// The percentages 150 and -5 lie outside 0 to 100, while the other numbers add up: 600000 and
// 300000 make the total of 900000, and 2 and 12 make the 14 transactions.
Json statsChart() {
    return Json{{"from", "2025-01-01"},
                {"to", "2025-01-31"},
                {"total_amount", 900000},
                {"total_transactions", 14},
                {"currency_code", "UZS"},
                {"categories",
                 {{{"category_id", 5},
                   {"category_name", "Ijara"},
                   {"amount", 600000},
                   {"percentage", 150},
                   {"color", "#EB5757"},
                   {"transaction_count", 2}},
                  {{"category_id", 6},
                   {"category_name", "Transport"},
                   {"amount", 300000},
                   {"percentage", -5},
                   {"color", "#27AE60"},
                   {"transaction_count", 12}}}}};
}

// The first row names a chart category but carries no id; the second matches none.
Json statsSummary() {
    // The total equals the chart's, but the currency text is "so'm" and not "UZS", so the shown
    // currency tells which of the two parts supplied the total.
    return Json{{"summaryDate", "31.01.2025"},
                {"totalAmount", 900000},
                {"totalCurrency", "so'm"},
                {"summaryMessage", "Записей за период: 14"},
                {"categories",
                 {{{"name", "Ijara"}, {"amount", 600000}, {"percent", 150}, {"color", "#EB5757"}},
                  {{"name", "Boshqa"}, {"amount", 300000}, {"percent", -5}}}}};
}

// Both kinds' statistics answer; a period named in refused gets 422.
struct StatsRig : PageRig {
    // The default user is an owner with no rights listed; a test about rights passes its own user
    // type and rights.
    explicit StatsRig(QString userType = u"OWNER"_s, Json rights = Json::object())
        : PageRig(std::move(userType), std::move(rights)) {
        // Noon local time on the last day of the chart's period. The page turns the clock into a
        // local date, so the day is the same in whatever time zone the test runs.
        tc->clock().setNowMs(QDateTime(QDate(2025, 1, 31), QTime(12, 0)).toMSecsSinceEpoch());
        for (const QString& route : {statsChartRoute, statsIncomeChartRoute}) answerWith(route, statsChart());
        for (const QString& route : {statsSummaryRoute, statsIncomeSummaryRoute}) answerWith(route, statsSummary());
    }
    // Also called in the middle of a test, to bring back a good answer on a route that was made to
    // fail.
    void answerWith(const QString& route, Json body) {
        // The handler shares ownership of the list and looks at it on each request. Periods added
        // after the handler was set are therefore refused too.
        service.handle("GET", route, [body, refused = refused](const testkit::Request& r) {
            if (refused->contains(r.queryValue(u"period"_s))) return Reply::json(422, Json{{"message", "Yo'q"}});
            return Reply::json(200, body);
        });
    }
    // Deletes the page opened before, so a pointer from an earlier call must not be used
    // afterwards. The container stays, and with it the range chosen for each kind.
    KassaStatisticsPage* open(bool incomes = false) {
        delete statsPage;
        statsPage = new KassaStatisticsPage(container(), incomes, window.get());
        window->layout()->addWidget(statsPage);
        statsPage->show();
        settle();
        return statsPage;
    }
    void chooseChip(KassaPeriod period) {
        // The period must be among the chips: for any other, indexOf() gives -1, which is no valid
        // index.
        const int i = int(kassaChipPeriods().indexOf(period));
        QTest::mouseClick(statsPage->periodChips()->chips()[i], Qt::LeftButton);
        settle();
    }
    KassaRange range(bool incomes = false) { return container().read(kassaStatsRangeProvider(incomes)); }

    std::shared_ptr<QStringList> refused = std::make_shared<QStringList>();
    KassaStatisticsPage* statsPage = nullptr;
};

// The result has to be kept in a named variable. If it were dropped, the guard would run at once
// and Uzbek would be back before the first comparison. Held that way, it also runs when a failed
// check leaves the test early.
auto statsInRussian() {
    l10n::setLanguage(u"ru");
    return qScopeGuard([] { l10n::setLanguage(u"uz"); });
}

}  // namespace

class KassaStatisticsPageTest : public QObject {
    Q_OBJECT
private slots:
    void aRefusedPeriodGoesBackToTheLastGoodOne_data() {
        QTest::addColumn<int>("earlier");
        QTest::addColumn<bool>("thisMonthRefused");
        QTest::addColumn<int>("restored");
        // No chip is clicked before the refused one here, so the range to restore is the one the
        // page opened with.
        QTest::newRow("after this month") << int(KassaPeriod::thisMonth) << false << int(KassaPeriod::thisMonth);
        QTest::newRow("after 7 days") << int(KassaPeriod::last7Days) << false << int(KassaPeriod::last7Days);
    }
    void aRefusedPeriodGoesBackToTheLastGoodOne() {
        QFETCH(int, earlier);
        QFETCH(int, restored);
        StatsRig rig;
        const auto russian = statsInRussian();
        *rig.refused << u"last_365_days"_s;
        KassaStatisticsPage* page = rig.open();
        // The page opens on this month, so only another period needs a click.
        if (KassaPeriod(earlier) != KassaPeriod::thisMonth) rig.chooseChip(KassaPeriod(earlier));
        // Counted just before the refused click, because opening the page and choosing an earlier
        // chip make requests of their own.
        const int before = rig.count(statsChartRoute);
        rig.chooseChip(KassaPeriod::last365Days);
        // Comparing the whole list also proves that the toast came once and that no other came
        // with it.
        QCOMPARE(rig.toasts(), QStringList{u"Этот период пока недоступен, попробуйте позже"_s});
        QCOMPARE(rig.range().period, KassaPeriod(restored));
        // The chips must follow the restored range too, not stay on the one that was clicked.
        QCOMPARE(page->periodChips()->range().period, KassaPeriod(restored));
        // Asked for the refused period, then for the restored one again.
        QCOMPARE(rig.count(statsChartRoute), before + 2);
        QCOMPARE(rig.queryOf("GET", statsChartRoute).filter(u"period="_s),
                 QStringList{u"period="_s + kassaPeriodWireText(KassaPeriod(restored))});
        QCOMPARE(page->bodyState(), KassaStatisticsPage::Body::Stats);
    }

    // The expected date is the day set on the rig's clock, which shows that the query takes today
    // from the container and not from the system.
    void allTimeSendsItsNameAndToday() {
        StatsRig rig;
        rig.open();
        rig.chooseChip(KassaPeriod::allTime);
        const QStringList query = rig.queryOf("GET", statsSummaryRoute);
        QVERIFY2(query.contains(u"period=all_time"_s) && query.contains(u"date=2025-01-31"_s),
                 qPrintable(query.join(u'&')));
    }

    // Both rows go through the same steps, so mouse and keyboard must have the same effect.
    void theTableMatchesRowsToTheChart_data() {
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("mouse") << false;
        QTest::newRow("keys") << true;
    }
    void theTableMatchesRowsToTheChart() {
        QFETCH(bool, byKeys);
        StatsRig rig;
        const auto russian = statsInRussian();
        KassaStatisticsPage* page = rig.open();
        QCOMPARE(page->total()->text(), u"900 000 so'm"_s);
        QCOMPARE(page->summaryMessage()->text(), u"Записей за период: 14"_s);
        QVERIFY(!page->failureNote()->isVisible());
        KassaCategoryTable* table = page->table();
        // Keeps watching the model while the test goes on and reports a breach of Qt's item model
        // rules as a test failure.
        QAbstractItemModelTester tester(table->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(table->model()->rowCount(), 2);
        // The summary row carries no id, so the 5 can only come from the chart, whose first
        // category is also named "Ijara".
        QCOMPARE(table->model()->at(0).categoryId, std::optional<qint64>(5));
        QVERIFY(table->delegate()->hasEdit(0));
        // The second row, "Boshqa", has no id, and without one there is nothing to edit.
        QVERIFY(!table->delegate()->hasEdit(1));
        QListView* list = table->list();
        // The mouse variant hits the centre of the row, which has to lie outside the pencil's
        // rectangle for the row to open.
        const auto clickRow = [&](int row) {
            if (byKeys) return widgettest::keyOnRow(list, row, Qt::Key_Return);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(table->model()->index(row)).center());
        };
        // Keys go to the focused widget, so the list must have focus first. Getting there with Tab
        // also shows that the list can be reached from the keyboard.
        if (byKeys) QVERIFY(widgettest::tabTo(list));
        // The row without an id goes first, while the list of calls is still empty; any call at
        // all would then be its doing.
        clickRow(1);
        QVERIFY(rig.nav.calls.empty());
        clickRow(0);
        QCOMPARE(rig.nav.lastLocation(), u"/kassa/category/expense/5"_s);
        // The share must arrive with the route as its extra value, not just the id within the
        // path.
        QCOMPARE(rig.nav.calls.back().extra.value<KassaCategoryShare>().name, u"Ijara"_s);
        // The pencil edits instead of opening.
        const QRect row = list->visualRect(table->model()->index(0));
        if (byKeys)
            widgettest::keyOnRow(list, 0, Qt::Key_Space, 1);
        else
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, kassacategories::editRect(row).center());
        rig.settle();
        // The one call is the opening of row 0 from before, so the pencil has added no navigation.
        QCOMPARE(rig.nav.calls.size(), std::size_t(1));
        QVERIFY(rig.host->topDialog());
    }

    // The fill is a fraction of the bar: 150 stops at 1.0, -5 at 0.0, and 40 gives 0.4.
    void theBarIsClampedButThePercentIsAsSent_data() {
        QTest::addColumn<int>("percent");
        QTest::addColumn<double>("fill");
        QTest::newRow("above 100") << 150 << 1.0;
        QTest::newRow("below 0") << -5 << 0.0;
        QTest::newRow("within") << 40 << 0.4;
    }
    void theBarIsClampedButThePercentIsAsSent() {
        QFETCH(int, percent);
        QFETCH(double, fill);
        QCOMPARE(kassaShareFill(percent), fill);
    }

    void aSellerWithoutTheRightEditsNothing() {
        // This seller may view but has no editing right. Row 0 does have an id, so the missing
        // pencil is due to the right alone.
        StatsRig rig(u"seller"_s, Json{{"view-cash-statistics", 1}});
        KassaStatisticsPage* page = rig.open();
        QVERIFY(page->content()->isVisible());
        QVERIFY(!page->table()->delegate()->hasEdit(0));
        // A right to add expenses does not open the statistics; this user gets the no-access page.
        StatsRig none(u"seller"_s, Json{{"add-cash-expense", 1}});
        QVERIFY(none.open()->noAccess()->isVisible());
    }

    void aFailedPartIsNamedAndTheRestShown() {
        StatsRig rig;
        const auto russian = statsInRussian();
        // Set before the page opens, so its first load already lacks the chart while the summary
        // still answers.
        rig.service.reply("GET", statsChartRoute, Reply::json(404, Json{{"message", "Xato"}}));
        KassaStatisticsPage* page = rig.open();
        QCOMPARE(page->bodyState(), KassaStatisticsPage::Body::Stats);
        QVERIFY(page->failureNote()->isVisible());
        QCOMPARE(page->failureNote()->text(), u"Данные графика не загружены"_s);
        QVERIFY(!page->showsDoughnut());
        QCOMPARE(page->doughnutEmpty()->text(), u"Нет данных"_s);
        // Both rows are still there, as the summary lists them without the chart's help.
        QCOMPARE(page->table()->model()->rowCount(), 2);
        // Without the chart no row finds its id.
        QVERIFY(!page->table()->model()->at(0).categoryId);

        // Now the parts change places: the chart answers again and the summary fails. The page
        // notices only after a reload, hence the click on refresh.
        rig.answerWith(statsChartRoute, statsChart());
        rig.service.reply("GET", statsSummaryRoute, Reply::json(404, Json{{"message", "Xato"}}));
        QTest::mouseClick(page->refreshButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(page->failureNote()->text(), u"Сводка расходов не загружена"_s);
        // The amount is the same in both parts; "UZS" is what shows that the chart has stepped in
        // for the summary.
        QCOMPARE(page->total()->text(), u"900 000 UZS"_s);
        QVERIFY(page->showsDoughnut());
        QVERIFY(!page->summaryMessage()->isVisible());
    }

    void theDoughnutNamesATappedSlice() {
        StatsRig rig;
        KassaStatisticsPage* page = rig.open();
        KassaDoughnut* doughnut = page->doughnut();
        QCOMPARE(doughnut->series()->count(), 2);
        QCOMPARE(doughnut->series()->holeSize(), 0.65);
        QCOMPARE(doughnut->series()->pieSize(), 0.95);
        QCOMPARE(doughnut->series()->slices()[0]->color(), QColor(u"#EB5757"_s));
        // The number in the middle is the chart's transaction count, 14, not an amount.
        QCOMPARE(doughnut->centreValue()->text(), u"14"_s);
        // The centre must let mouse events through, or it would catch clicks meant for the chart.
        QVERIFY(doughnut->centre()->testAttribute(Qt::WA_TransparentForMouseEvents));
        QTest::mouseClick(doughnut->viewport(), Qt::LeftButton, {}, doughnut->slicePoint(1));
        QVERIFY(doughnut->tooltip()->isVisible());
        // Slice 1 is the chart's second category. Its amount reads "so'm", the summary's currency,
        // although the chart itself says "UZS".
        QCOMPARE(doughnut->tooltip()->lines(), QStringList{u"Transport: 300 000 so'm"_s});
    }

    // The range lives in the container, in one provider per kind, and not in the page. Choosing 7
    // days for expenses leaves incomes at this month, and the choice is still there when the
    // expenses page is built anew.
    void eachKindKeepsItsOwnPeriod() {
        StatsRig rig;
        rig.open(false);
        rig.chooseChip(KassaPeriod::last7Days);
        KassaStatisticsPage* incomes = rig.open(true);
        QCOMPARE(incomes->periodChips()->range().period, KassaPeriod::thisMonth);
        QVERIFY(rig.queryOf("GET", statsIncomeChartRoute).contains(u"period=this_month"_s));
        QCOMPARE(rig.open(false)->periodChips()->range().period, KassaPeriod::last7Days);
    }
};

BEXLORA_TEST(KassaStatisticsPageTest)
#include "kassa_statistics_page_test.moc"
