/*
 * Checks the statistics' notifiers and loaders against a scripted service, through the container
 * of the test rig. A test signs in or selects a shop, subscribes to the loaders it needs, lets the
 * container settle, then compares the providers' values with the requests the service recorded.
 * Changes go through the notifiers, so a test sees both the value that was set and the resets it
 * causes in other providers. Requests are counted after settling, because the loaders finish
 * asynchronously. The data-driven tests take their rows from the function of the same name ending
 * in _data.
 */
#include "features/statistics/statistics_controller.h"

#include "core/shop/shop_providers.h"
#include "features/statistics/statistics_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace statstest;
using namespace stats;

namespace {
// Every statistics loader, listened to.
void statsListenAll(ProviderContainer& c, Subscriptions& keep) {
    // The callbacks are empty because only the subscriptions matter: they hold the loaders in use
    // for as long as keep lives, so a changed query or a refresh leads to requests that a test can
    // count.
    keep += c.listen(chartStatsProvider, [] {});
    keep += c.listen(statisticBalancesProvider, [] {});
    keep += c.listen(debitCreditSumProvider, [] {});
    keep += c.listen(shopDebtorsProvider, [] {});
    keep += c.listen(shopCreditorsProvider, [] {});
    keep += c.listen(hisobTotalsProvider, [] {});
    keep += c.listen(shopTransactionsProvider, [] {});
    keep += c.listen(clientStatsSummaryProvider, [] {});
    keep += c.listen(statsDebtTotalProvider, [] {});
    keep += c.listen(installmentClientsProvider, [] {});
    keep += c.listen(supplierBalancesProvider, [] {});
}

// Counts the recorded requests whose path holds one of the statistics fragments, whatever their
// method; a request that matches several fragments still counts once. The hyphen in "/shop-"
// matters: api/mobile/shops/4/shop-debtors matches through its last part, while api/mobile/shops/4
// alone would not.
int statsRequests(const Rig& rig) {
    int n = 0;
    for (const auto& r : rig.service.requests())
        if (r.path.contains(u"/monitoring/"_s) || r.path.contains(u"/shop-"_s) || r.path.contains(u"balances"_s) ||
            r.path.contains(u"client-summary"_s) || r.path.endsWith(u"/debts"_s) ||
            r.path.contains(u"installment-clients"_s))
            ++n;
    return n;
}
}  // namespace

class StatisticsControllerTest : public QObject {
    Q_OBJECT
private slots:
    // With a signed-in user but no selected shop, the loaders have to settle on an empty value
    // rather than stay pending: none for the optional ones, a default page or state for the
    // others.
    void withoutAShopNothingIsAsked() {
        Rig rig;
        rig.signIn();
        ProviderContainer& c = rig.container();
        Subscriptions keep;
        statsListenAll(c, keep);
        rig.tc->settle();
        QVERIFY(!rig.tc->waitForSettled(chartStatsProvider).value());
        QCOMPARE(rig.tc->waitForSettled(shopDebtorsProvider).value(), Paged<ShopDebtor>{});
        QCOMPARE(rig.tc->waitForSettled(installmentClientsProvider).value(), InstallmentClientsState{});
        QVERIFY(!rig.tc->waitForSettled(supplierBalancesProvider).value());
        // The result is the failure, so an empty one means that none occurred. It looks the same
        // as after a successful recalculation; only the POST count below shows that nothing was
        // sent.
        QVERIFY(!rig.run(recalculateSupplierBalances(c)).value());
        QCOMPARE(statsRequests(rig), 0);
        QCOMPARE(rig.service.count("POST", recalculateRoute), 0);
    }

    // The statistics currency is the shop information's, else the selected shop's, else 1; the
    // suppliers' is the information's default supplier currency, else the shop's.
    void currencies_data() {
        QTest::addColumn<QByteArray>("info");  // the information's data; "null": none held
        QTest::addColumn<QByteArray>("shopCurrency");
        QTest::addColumn<int>("stats");
        QTest::addColumn<int>("suppliers");
        QTest::newRow("information") << R"({"currency_id":5})"_ba
                                     << R"({"id":3})"_ba << 5 << 5;
        QTest::newRow("shop record") << R"({})"_ba
                                     << R"({"id":3})"_ba << 3 << 3;
        QTest::newRow("no information") << "null"_ba
                                        << R"({"id":3})"_ba << 3 << 3;
        QTest::newRow("neither") << R"({})"_ba
                                 << "null"_ba << 1 << 1;
        // The supplier currency may arrive as text: "2" is read as 2, and the statistics currency
        // stays at the information's 5.
        QTest::newRow("supplier text") << R"({"currency_id":5,"default_supplier_currency_id":"2"})"_ba
                                       << "null"_ba << 5 << 2;
        // A fractional number is cut, not rounded: 4.7 gives 4. The statistics currency has no
        // source in this row and falls back to 1.
        QTest::newRow("supplier number") << R"({"default_supplier_currency_id":4.7})"_ba
                                         << "null"_ba << 1 << 4;
        // Empty text counts as no supplier currency, so the suppliers follow the shop's 5.
        QTest::newRow("supplier empty") << R"({"currency_id":5,"default_supplier_currency_id":""})"_ba
                                        << "null"_ba << 5 << 5;
        // Text that is no number must not turn into currency 0; it falls through to the shop
        // record's 3.
        QTest::newRow("supplier no number") << R"({"default_supplier_currency_id":"x"})"_ba
                                            << R"({"id":3})"_ba << 3 << 3;
    }
    void currencies() {
        QFETCH(QByteArray, info);
        QFETCH(QByteArray, shopCurrency);
        QFETCH(int, stats);
        QFETCH(int, suppliers);
        // The information as held: the shop's own reader refuses some of these kinds, the
        // statistics read what is held.
        const Json data = Json::parse(info.toStdString());
        // Stays empty for the "null" row, which is different from the {} rows: there the
        // information is held but names no currency.
        std::optional<ShopInfo> held;
        if (!data.is_null()) {
            held = ShopInfo{};
            held->id = 3;
            if (data.contains("currency_id")) held->currencyId = data["currency_id"].get<qint64>();
            // The raw JSON is kept beside the typed fields because the default supplier currency
            // is given to the held information only here.
            held->data = std::make_shared<const Json>(data);
        }
        Rig rig(false, {currentShopInfoProvider.overrideWithValue(held)});
        rig.selectOwnedShop(Json::object(), Json::parse(shopCurrency.toStdString()));
        ProviderContainer& c = rig.container();
        Subscriptions keep;
        keep += c.listen(currentShopInfoProvider, [] {});
        // The currencies are derived from the information, so it has to settle before they are
        // read.
        rig.tc->waitForSettled(currentShopInfoProvider);
        QCOMPARE(c.read(statsCurrencyProvider), stats);
        QCOMPARE(c.read(supplierCurrencyProvider), suppliers);
    }

    void aNewShopResetsTheQueriesButThePeriod() {
        Rig rig;
        rig.answerAll();
        rig.selectOwnedShop();
        ProviderContainer& c = rig.container();
        Subscriptions keep;
        statsListenAll(c, keep);
        rig.tc->settle();
        // The filters go in before the page is set: update() returns to page 1, so the other order
        // would lose page 5.
        c.notifier(statsDebtorsQueryProvider).update([](StatsDebtorsQuery q) {
            q.dueDebts = true;
            q.fromAmount = u"100"_s;
            return q;
        });
        c.notifier(statsDebtorsQueryProvider).setPage(5);
        c.notifier(hisobPeriodProvider).select(HisobPeriod::week);
        c.notifier(chartQueryProvider).shift(-1);
        c.notifier(statsCurrencyProvider).set(2);
        rig.tc->settle();
        // The currency change to 2 leaves the debtors' page at 5, yet the list is requested again
        // with the new currency.
        QCOMPARE(c.read(statsDebtorsQueryProvider).page, 5);
        QCOMPARE(rig.service.lastRequest("GET", debtorsRoute)->queryValue(u"currency_id"_s), u"2"_s);

        rig.selectShop(4);
        rig.tc->settle();
        // After the switch to shop 4 the filters, the page, the chart range and the chosen
        // currency 2 are gone, while the week chosen for the totals stays.
        QCOMPARE(c.read(statsDebtorsQueryProvider), StatsDebtorsQuery{});
        QVERIFY(!c.read(chartQueryProvider).hasRange());
        QCOMPARE(c.read(statsCurrencyProvider), 1);
        QCOMPARE(c.read(hisobPeriodProvider), HisobPeriod::week);
        // The whole query is compared, so a filter left over from the former shop, such as the
        // amount 100, would fail here.
        QCOMPARE(rig.queryOf("GET", debtorsRoute), (QStringList{u"page=1"_s, u"currency_id=1"_s}));
        QCOMPARE(rig.pathOf("GET", debtorsRoute), u"api/mobile/shops/4/shop-debtors"_s);
    }

    void aNewCurrencyResetsTheTransactionsAndInstalments() {
        Rig rig;
        rig.selectOwnedShop();
        ProviderContainer& c = rig.container();
        c.notifier(statsTransactionsPageProvider).setPage(3);
        // Currency first, then page: setCurrency() starts again at page 1, so the reverse order
        // would give {7, 1} instead of {7, 2}.
        c.notifier(installmentQueryProvider).setCurrency(7);
        c.notifier(installmentQueryProvider).setPage(2);
        c.notifier(statsCreditorsQueryProvider).setPage(2);
        QCOMPARE(c.read(installmentQueryProvider), (InstallmentQuery{7, 2}));
        c.notifier(statsCurrencyProvider).set(2);
        QCOMPARE(c.read(statsTransactionsPageProvider), 1);
        // The instalments' own currency 7 is dropped along with page 2, so the query follows the
        // statistics currency again. The creditors' page is not tied to the currency and stays at
        // 2.
        QCOMPARE(c.read(installmentQueryProvider), InstallmentQuery{});
        QCOMPARE(c.read(statsCreditorsQueryProvider).page, 2);
    }

    void periodSelection() {
        Rig rig;
        rig.selectOwnedShop();
        ProviderContainer& c = rig.container();
        c.notifier(statsTransactionsPageProvider).setPage(4);
        // Month is already the initial period, so selecting it again is no change and page 4
        // survives. Only the move to week below returns the list to page 1.
        c.notifier(hisobPeriodProvider).select(HisobPeriod::month);
        QCOMPARE(c.read(statsTransactionsPageProvider), 4);
        c.notifier(hisobPeriodProvider).select(HisobPeriod::week);
        QCOMPARE(c.read(hisobPeriodProvider), HisobPeriod::week);
        QCOMPARE(c.read(statsTransactionsPageProvider), 1);
    }

    void queryOperations() {
        Rig rig;
        rig.selectOwnedShop();
        rig.setToday(QDate(2024, 3, 15));
        ProviderContainer& c = rig.container();
        ChartQueryController& chart = c.notifier(chartQueryProvider);
        // No range is set yet, so the shift counts from today, 15 March 2024: one month back is 1
        // to 29 February, a leap year. The two shifts that follow count from the range's start and
        // go through March to April.
        chart.shift(-1);
        QCOMPARE(c.read(chartQueryProvider), (ChartQuery{ChartFormat::month, QDate(2024, 2, 1), QDate(2024, 2, 29)}));
        chart.shift(1);
        chart.shift(1);
        QCOMPARE(c.read(chartQueryProvider), (ChartQuery{ChartFormat::month, QDate(2024, 4, 1), QDate(2024, 4, 30)}));
        chart.setRange(QDate(2025, 3, 10), QDate(2025, 4, 25));
        // The start decides, not the end: 10 March 2025 lies in March, so the next period is
        // April. Counting from the end, 25 April, would give May.
        chart.shift(1);
        QCOMPARE(c.read(chartQueryProvider), (ChartQuery{ChartFormat::month, QDate(2025, 4, 1), QDate(2025, 4, 30)}));
        // A new format drops the range, since its dates belonged to the former format;
        // clearRange() below drops the range too but keeps the format.
        chart.setFormat(ChartFormat::week);
        QCOMPARE(c.read(chartQueryProvider), (ChartQuery{ChartFormat::week, {}, {}}));
        chart.setRange(QDate(2025, 3, 10), QDate(2025, 4, 25));
        chart.clearRange();
        QCOMPARE(c.read(chartQueryProvider), (ChartQuery{ChartFormat::week, {}, {}}));

        StatsDebtorsQueryController& debtors = c.notifier(statsDebtorsQueryProvider);
        // Page 3 is set first so that the return to page 1 on a filter change can be seen.
        debtors.setPage(3);
        debtors.update([](StatsDebtorsQuery q) { return q.copyWith({.dueDebts = true}); });
        QCOMPARE(c.read(statsDebtorsQueryProvider).page, 1);
        QVERIFY(c.read(statsDebtorsQueryProvider).dueDebts);
        QCOMPARE(StatsDebtorsQuery{}.activeCount(), 0);
        // Four fields are assigned but the active count is 3, so the count is not simply the
        // number of fields set.
        StatsDebtorsQuery busy;
        busy.sort = StatsDebtorSort::oldest;
        busy.fromAmount = u"1"_s;
        busy.toAmount = u"2"_s;
        busy.overpayment = true;
        QCOMPARE(busy.activeCount(), 3);
        // An optional field is changed through a function, because leaving it out already means
        // "keep the value". Returning an empty optional clears the lower amount and leaves the
        // upper amount at 2.
        const StatsDebtorsQuery cleared =
            busy.copyWith({.fromAmount = [](const auto&) { return std::optional<QString>(); }});
        QVERIFY(!cleared.fromAmount);
        QCOMPARE(cleared.toAmount, u"2"_s);
        debtors.clear();
        QVERIFY(!c.read(statsDebtorsQueryProvider).hasFilters());
    }

    void refreshReloadsTenLoaders() {
        Rig rig;
        rig.answerAll();
        rig.selectOwnedShop();
        ProviderContainer& c = rig.container();
        Subscriptions keep;
        statsListenAll(c, keep);
        rig.tc->settle();
        const int before = statsRequests(rig);
        const int suppliers = rig.service.count("GET", supplierBalancesRoute);
        // One request for each of the eleven loaders; the differences below rest on this starting
        // count.
        QCOMPARE(before, 11);
        refreshStatistics(c);
        rig.tc->settle();
        // The full refresh repeats ten of the eleven requests. The supplier balances are counted
        // separately to show that they are the one left out.
        QCOMPARE(statsRequests(rig) - before, 10);
        QCOMPARE(rig.service.count("GET", supplierBalancesRoute), suppliers);
        refreshClientTotals(c);
        rig.tc->settle();
        // The sums and the balances add two requests to the ten, which makes 12. Each of those two
        // routes has then been asked three times: first load, full refresh and totals refresh.
        QCOMPARE(statsRequests(rig) - before, 12);
        QCOMPARE(rig.service.count("GET", sumRoute), 3);
        QCOMPARE(rig.service.count("GET", balancesRoute), 3);
    }

    void recalculationReloadsWhateverTheOutcome() {
        Rig rig;
        rig.answerAll();
        rig.selectOwnedShop();
        ProviderContainer& c = rig.container();
        rig.service.reply("GET", supplierBalancesRoute, Reply::json(200, Json{{"income", 1}}));
        // The replies are used in order: the first recalculation is refused with 422, the second
        // succeeds.
        rig.service.sequence("POST", recalculateRoute,
                             {Reply::json(422, Json{{"message", "Bo'lmadi"}}), Reply::json(200, Json::object())});
        Subscriptions keep;
        keep += c.listen(supplierBalancesProvider, [] {});
        rig.tc->waitForSettled(supplierBalancesProvider);
        const std::optional<ApiFailure> failed = rig.run(recalculateSupplierBalances(c)).value();
        QCOMPARE(failed->message, u"Bo'lmadi"_s);
        rig.tc->settle();
        // The first load plus the reload after the refused recalculation make 2; the successful
        // one below brings it to 3. Settling first is needed because the reload may still be
        // running when the task returns.
        QCOMPARE(rig.service.count("GET", supplierBalancesRoute), 2);
        QVERIFY(!rig.run(recalculateSupplierBalances(c)).value());
        rig.tc->settle();
        QCOMPARE(rig.service.count("GET", supplierBalancesRoute), 3);
    }

    void instalmentTotal_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("currency");
        QTest::addColumn<double>("total");
        // The total of currency 2 is sent as the text "20" and has to be read as the number 20.
        QTest::newRow("entry of the currency") << 200 << 2 << 20.0;
        // A list that arrived without the currency means a debt of 0; the balances' 77 must not
        // stand in for it.
        QTest::newRow("no entry") << 200 << 3 << 0.0;
        // Status 405 means that the service has no such list. The same body is sent, but it must
        // be ignored and the balances' 77 used.
        QTest::newRow("unavailable") << 405 << 3 << 77.0;
    }
    void instalmentTotal() {
        QFETCH(int, status);
        QFETCH(int, currency);
        QFETCH(double, total);
        Rig rig;
        rig.service.reply("GET", instalmentsRoute,
                          Reply::json(status, Json{{"data",
                                                    {{"currencies",
                                                      {{{"currency_id", 1}, {"total_remaining", 10}},
                                                       {{"currency_id", 2}, {"total_remaining", "20"}}}}}}}));
        rig.service.reply("GET", balancesRoute, Reply::json(200, Json{{"installment_balance", 77}}));
        rig.selectOwnedShop();
        ProviderContainer& c = rig.container();
        c.notifier(statsCurrencyProvider).set(currency);
        Subscriptions keep;
        keep += c.listen(installmentTotalProvider, [] {});
        // The total draws on both loaders, so both have to settle before it is read.
        rig.tc->waitForSettled(installmentClientsProvider);
        rig.tc->waitForSettled(statisticBalancesProvider);
        QCOMPARE(c.read(installmentTotalProvider), total);
    }
};

BEXLORA_TEST(StatisticsControllerTest)
#include "statistics_controller_test.moc"
