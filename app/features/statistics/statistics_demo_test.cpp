/*
 * Runs the statistics repository against the demo service and checks that its answers fit the
 * readers and agree with each other. A test signs in, sets the program's clock to the machine's
 * day, selects the demo's owned shop and then calls the repository directly, without the
 * providers. Since the demo's amounts depend on the day, the checks rest on signs, order, sizes
 * and relations between figures rather than on fixed sums. Two tests go further: one switches
 * endpoints off and on, the other compares a seller's rights with the owner's.
 */
#include "features/statistics/statistics_controller.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/time/clock.h"
#include "devserver/demo/statistics.h"
#include "devserver/demo/world.h"
#include "features/statistics/statistics_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace statstest;
using namespace stats;

namespace {
// The demo's ledger lives on the calendar of the machine; the program's clock is set to it.
QDate statsDemoToday() { return format::localDay(Clock::system().nowMs()); }
}  // namespace

// The readers over what the demo service answers for the owned shop.
class StatisticsDemoTest : public QObject {
    Q_OBJECT
private slots:
    void theOwnedShopsStatistics() {
        const QDate today = statsDemoToday();  // read once: the checks below share the day
        Rig rig(true);
        rig.signIn();
        rig.setToday(today);
        rig.selectShop(devserver::demoOwnedShopId);
        StatisticsRepository& repo = rig.repo();
        const qint64 shop = devserver::demoOwnedShopId;

        // Without a range the chart covers the current period of its format. A month has one point
        // per day, labelled day-month, so the first of March would be 03 after "01-".
        const ChartStats month = rig.run(repo.getChart(shop, 1, {ChartFormat::month, {}, {}}))->data();
        QCOMPARE(month.points.size(), today.daysInMonth());
        QCOMPARE(month.points.first().date, u"01-"_s + today.toString(u"MM"_s));
        QCOMPARE(month.currency, u"UZS"_s);
        const ChartStats year = rig.run(repo.getChart(shop, 1, {ChartFormat::year, {}, {}}))->data();
        // A year has one point per month, labelled month-year, up to "12-" and the current year.
        QCOMPARE(year.points.size(), 12);
        QCOMPARE(year.points.last().date, u"12-"_s + QString::number(today.year()));
        QVERIFY(year.totalDebts() > 0);
        const ChartStats week = rig.run(repo.getChart(shop, 1, {ChartFormat::week, {}, {}}))->data();
        // A week has seven points from Monday on, labelled with full ISO dates, unlike the month's
        // short labels.
        QCOMPARE(week.points.size(), 7);
        QCOMPARE(week.points.first().date, format::isoDay(format::mondayOf(today)));

        const DebitCreditSum sums = rig.run(repo.getDebitAndCreditSum(shop, 1))->data();
        QVERIFY(sums.debtAmount() > 0);
        QVERIFY(rig.run(repo.getStatisticBalances(shop, 1))->isSuccess());
        QVERIFY(statsAmount(rig.run(repo.getShopDebts(shop, 1))->data().totalAmount) > 0);

        StatsDebtorsQuery query;
        query.sort = StatsDebtorSort::highestDebt;
        const Paged<ShopDebtor> debtors = rig.run(repo.getClientList(shop, 1, StatsClientList::debtors, query))->data();
        QVERIFY(!debtors.data.isEmpty());
        for (qsizetype i = 0; i < debtors.data.size(); ++i) {
            // A debtor's balance is negative. The highest debt first therefore means rising
            // balances: -5000 comes before -300.
            QVERIFY(statsAmount(debtors.data[i].balance) < 0);
            if (i) QVERIFY(statsAmount(debtors.data[i].balance) >= statsAmount(debtors.data[i - 1].balance));
        }
        // The amount is given as a user would type it, with spaces between the groups, and still
        // has to filter as 1000000.
        query.fromAmount = u"1 000 000"_s;
        query.dueDebts = true;
        const Paged<ShopDebtor> big = rig.run(repo.getClientList(shop, 1, StatsClientList::debtors, query))->data();
        for (const ShopDebtor& d : big.data) {
            // The filter works on the size of the debt, so "from 1000000" means a balance of
            // -1000000 or lower. Both filters have to hold for the same client.
            QVERIFY(statsAmount(d.balance) <= -1000000);
            QVERIFY(d.hasOverdueDebt);
        }
        const Paged<ShopDebtor> creditors =
            rig.run(repo.getClientList(shop, 1, StatsClientList::creditors, {}))->data();
        // Creditors are the opposite side: their balances are above zero.
        for (const ShopDebtor& d : creditors.data) QVERIFY(statsAmount(d.balance) > 0);

        const std::optional<ClientStatsSummary> summary = rig.run(repo.getClientSummary(shop, 1))->data();
        QVERIFY(summary);
        QCOMPARE(summary->lookbackDays, 30);
        QVERIFY(summary->debtors.count > 0);
        const std::optional<HisobTotals> totals = rig.run(repo.getHisobTotals(shop, 1, HisobPeriod::month))->data();
        QVERIFY(totals && totals->previous);
        // The net is what came in less what was lent: repayments of 500 against new debts of 800
        // give -300.
        QCOMPARE(totals->net, totals->repayments - totals->debtsGiven);
        QVERIFY(rig.run(repo.getShopTransactions(shop, 1, 1, HisobPeriod::all))->data().paginator.total > 0);
        QVERIFY(!rig.run(repo.getInstallmentClients(shop, 1, 1))->data().unavailable);
        QVERIFY(rig.run(repo.getSupplierBalances(shop, 1))->data().income);
        QVERIFY(rig.run(repo.recalculateSupplierBalances(shop))->isSuccess());
    }

    void whatTheClientListsShow() {
        const QDate today = statsDemoToday();
        Rig rig(true);
        rig.signIn();
        rig.setToday(today);
        rig.selectShop(devserver::demoOwnedShopId);
        StatisticsRepository& repo = rig.repo();
        const qint64 shop = devserver::demoOwnedShopId;

        const Paged<ShopDebtor> debtors = rig.run(repo.getClientList(shop, 1, StatsClientList::debtors, {}))->data();
        // The demo needs enough debtors for a second page, otherwise paging could not be seen in
        // the list.
        QVERIFY(debtors.paginator.lastPage > 1);
        StatsDebtorsQuery due;
        due.dueDebts = true;
        QVERIFY(!rig.run(repo.getClientList(shop, 1, StatsClientList::debtors, due))->data().data.isEmpty());
        QVERIFY(!rig.run(repo.getClientList(shop, 1, StatsClientList::creditors, {}))->data().data.isEmpty());

        const InstallmentClientsState instalments = rig.run(repo.getInstallmentClients(shop, 1, 1))->data();
        // The page is optional, so it is checked before it is dereferenced below.
        QVERIFY(instalments.page);
        QStringList codes;
        for (const ShopInstallmentCurrency& c : instalments.page->currencies)
            codes << c.currencyCode.value_or(QString());
        // The order counts as well: UZS comes first, then USD.
        QCOMPARE(codes, (QStringList{u"UZS"_s, u"USD"_s}));
        bool overdue = false;
        for (const ShopInstallmentClient& c : instalments.page->clients) overdue = overdue || c.overdueCount > 0;
        QVERIFY(overdue);
        const std::optional<ClientStatsSummary> summary = rig.run(repo.getClientSummary(shop, 1))->data();
        QVERIFY(summary->installments.total > 0);
        QVERIFY(summary->installments.overdueCount > 0);
        QVERIFY(summary->installments.overdueAmount > 0);
        // The summary's count is compared with the clients on page 1, so the demo's instalment
        // clients have to fit on that page.
        QCOMPARE(summary->installments.count, int(instalments.page->clients.size()));

        QVERIFY(rig.run(repo.getShopTransactions(shop, 1, 1, HisobPeriod::all))->data().paginator.lastPage > 1);
        const std::optional<HisobTotals> week = rig.run(repo.getHisobTotals(shop, 1, HisobPeriod::week))->data();
        QVERIFY(week && week->previous);
    }

    void theSwitchesTakeEndpointsAway() {
        Rig rig(true);
        rig.signIn();
        rig.setToday(statsDemoToday());
        rig.selectShop(devserver::demoOwnedShopId);
        const qint64 shop = devserver::demoOwnedShopId;
        // Sets all three switches in one request. The chart's switch names the failure, so it gets
        // the opposite value: flip(false) removes the summary and the instalment list and makes
        // the chart fail.
        const auto flip = [&](bool on) {
            const QString path = devserver::demoStatisticsSwitchRoute;
            auto call = [path, on](RequestClient& c) {
                return c.post(path, Json{{"client_summary", on}, {"installment_clients", on}, {"chart_fails", !on}});
            };
            // Only the success of the call matters, so the reader drops the body.
            auto ignore = [](const Json&) { return Unit{}; };
            QVERIFY(rig.run(rig.container().read(apiClientProvider).call(call, ignore))->isSuccess());
        };
        flip(false);
        // A missing summary is an empty value and a missing instalment list sets a flag; neither
        // is a failure. The chart's 500 below is one.
        QVERIFY(!rig.run(rig.repo().getClientSummary(shop, 1))->data());
        QVERIFY(rig.run(rig.repo().getInstallmentClients(shop, 1, 1))->data().unavailable);
        // The expected message is announced before the call that logs it; Qt Test fails the test
        // if it does not appear.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: .*chart"_s));
        const auto chart = rig.run(rig.repo().getChart(shop, 1, {}));
        QVERIFY(chart->isFailure());
        QCOMPARE(chart->failure().statusCode, 500);
        flip(true);
        QVERIFY(rig.run(rig.repo().getClientSummary(shop, 1))->data());
        QVERIFY(!rig.run(rig.repo().getInstallmentClients(shop, 1, 1))->data().unavailable);
        QVERIFY(rig.run(rig.repo().getChart(shop, 1, {}))->isSuccess());
    }

    // A seated seller's rights hold for that seller's requests only; the owner keeps the shop.
    void theSellersRightsAreTheirOwn() {
        Rig rig(true);
        // Signs in as the demo's seller, who may see the chart but gets 403 for the supplier
        // balances.
        rig.signIn(devserver::demoChartsSellerId, u"SELLER"_s);
        rig.setToday(statsDemoToday());
        rig.selectShop(devserver::demoOwnedShopId);
        const qint64 shop = devserver::demoOwnedShopId;
        QVERIFY(rig.run(rig.repo().getChart(shop, 1, {}))->isSuccess());
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: .*supplier-balances"_s));
        const auto denied = rig.run(rig.repo().getSupplierBalances(shop, 1));
        QVERIFY(denied->isFailure());
        QCOMPARE(denied->failure().statusCode, 403);

        // After the restart, the sign-in, the day and the shop are set again, this time for the
        // owner, whose request for the same balances succeeds.
        rig.start();
        rig.signIn();
        rig.setToday(statsDemoToday());
        rig.selectShop(devserver::demoOwnedShopId);
        QVERIFY(rig.run(rig.repo().getSupplierBalances(shop, 1))->isSuccess());
    }
};

BEXLORA_TEST(StatisticsDemoTest)
#include "statistics_demo_test.moc"
