/*
 * Tests the cash register's loaders, filter, rights and writes against a scripted service, mostly
 * by counting GET requests per route. Most cases build a KassaStage, which signs in, scripts the
 * answers, selects shop 7 and keeps the loaders watched. A case then takes counts(), changes
 * something, settles, and compares reloaded() with the names it expects. Other cases drive a bare
 * Rig, because they need their own answers in place before the first load. The order matters
 * throughout: answers are scripted before the shop is selected, and counts are taken just before
 * the change under test.
 */
#include "features/cash_register/cash_register_controller.h"

#include "core/permissions/capabilities.h"
#include "features/cash_register/cash_register_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QMap>
#include <QtTest/QTest>

#include <functional>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using cashregistertest::Reply;
using cashregistertest::Rig;

namespace {

// The loaders a cash register page watches, each told apart by the route it asks.
const QMap<QString, QString> kassaStageRoutes{
    {u"incomes"_s, u"api/mobile/shops/{shop}/incomes"_s},
    // Only the category rows ask the expenses route: the stage watches the incomes list alone.
    {u"categoryRows"_s, u"api/mobile/shops/{shop}/expenses"_s},
    {u"incomesBalance"_s, u"api/mobile/shops/{shop}/incomes/balance"_s},
    {u"expensesBalance"_s, u"api/mobile/shops/{shop}/expenses/balance"_s},
    {u"timeline"_s, u"api/mobile/shops/{shop}/cash-register/timeline"_s},
    {u"chart"_s, u"api/mobile/shops/{shop}/incomes/chart"_s},
    {u"summary"_s, u"api/mobile/shops/{shop}/incomes/categories-summary"_s},
    {u"categories"_s, u"api/mobile/shops/{shop}/income-categories"_s},
    {u"shop"_s, cashregistertest::shopRoute},
    {u"rights"_s, cashregistertest::permissionsRoute},
};

// One right is given as the number 1 and the other as true. rightsFollowTheShopsView expects
// viewStatistics to be on with this answer, so a numeric 1 has to count as granted.
const Json kassaStageRights{{"data", {{"permissions", {{"view-cash-statistics", 1}, {"add-cash-income", true}}}}}};

// Every endpoint of the loaders answered; shops 7 (currency 3 in its information) and 8.
void scriptKassaService(testkit::FakeService& service, const QString& userType = u"seller"_s) {
    // Copied into a std::string, which the JSON type takes, and captured by value below because
    // the handler is called long after this function has returned.
    const std::string type = userType.toStdString();
    service.handle("GET", cashregistertest::shopRoute, [type](const testkit::Request& r) {
        const int shop = r.params.value(u"shop"_s).toInt();
        Json data{{"id", shop}};
        // Shop 7's information says currency 3 while its list entry says 2, so a query with
        // currency_id=3 shows that the information won. Shop 8 gets no currency here, which leaves
        // the 4 of its list entry as the fallback.
        if (shop == 7) data["currency_id"] = 3;
        return Reply::json(200, Json{{"user_type", type}, {"data", data}});
    });
    service.reply(
        "GET", cashregistertest::userShopsRoute,
        Reply::json(200, Json{{"data",
                               {{{"id", 7}, {"name", "Bir"}, {"currency", {{"id", 2}, {"code", "UZS"}}}},
                                {{"id", 8}, {"name", "Ikki"}, {"currency", {{"id", 4}, {"code", "USD"}}}}}}}));
    // One row with a total of 1, shared by the incomes list and the category rows. The tests look
    // at which requests are made, so the rows themselves can stay minimal.
    const Json page{{"data", {{{"id", 1}}}}, {"meta", {{"total", 1}}}};
    service.reply("GET", kassaStageRoutes[u"incomes"_s], Reply::json(200, page));
    service.reply("GET", kassaStageRoutes[u"categoryRows"_s], Reply::json(200, page));
    service.reply("GET", kassaStageRoutes[u"incomesBalance"_s], Reply::json(200, Json{{"total_income", 5}}));
    service.reply("GET", kassaStageRoutes[u"expensesBalance"_s], Reply::json(200, Json{{"balance", 5}}));
    service.reply("GET", kassaStageRoutes[u"timeline"_s], Reply::json(200, Json{{"period", "week"}}));
    // The chart names its category with id 4, the summary further down by name alone. The
    // statistics test depends on that difference to tell which of the two answers its categories
    // came from.
    service.reply("GET", kassaStageRoutes[u"chart"_s],
                  Reply::json(200, Json{{"categories", {{{"category_id", 4}, {"category_name", "Savdo"}}}}}));
    service.reply("GET", kassaStageRoutes[u"summary"_s], Reply::json(200, Json{{"categories", {{{"name", "Savdo"}}}}}));
    service.reply("GET", kassaStageRoutes[u"categories"_s], Reply::json(200, Json{{"data", {{{"id", 4}}}}}));
    service.reply("GET", cashregistertest::permissionsRoute, Reply::json(200, kassaStageRights));
}

// A signed-in user in shop 7 with every loader of the cash register watched.
struct KassaStage {
    // The answers must be scripted before the shop is selected and the loaders are watched,
    // otherwise the first requests would meet a service without answers. Ending with settle()
    // means that a test starts from a finished first load, so later counts hold nothing but the
    // reloads the test caused.
    explicit KassaStage(const QString& userType = u"seller"_s) {
        rig.signIn(1, userType);
        scriptKassaService(rig.service, userType);
        rig.selectShop(7);
        ProviderContainer& c = rig.container();
        const auto quiet = [] {};
        // The list, the statistics and the categories are watched for incomes (true), while the
        // category rows belong to the expenses. A write that touches just the expense categories
        // therefore reloads nothing here.
        watching += c.listen(kassaListProvider(true), quiet);
        watching += c.listen(kassaIncomesBalanceProvider, quiet);
        watching += c.listen(kassaExpensesBalanceProvider, quiet);
        watching += c.listen(kassaTimelineProvider(timelineKey), quiet);
        watching += c.listen(kassaStatsProvider(true), quiet);
        watching += c.listen(kassaCategoryTransactionsProvider(categoryKey), quiet);
        watching += c.listen(kassaCategoriesProvider(true), quiet);
        watching += c.listen(kassaPermsProvider, quiet);
        settle();
    }

    // Waits in two steps: first until the four slower chains are no longer loading, then
    // tc->settle() lets the remaining work finish. Call it after each change and before counts()
    // or reloaded(), or requests still on their way would be missed or credited to the next step.
    void settle() {
        rig.tc->runUntil([this] {
            // Reading a provider here also makes it start again if it was invalidated, so the
            // condition sees the new load rather than the old value.
            ProviderContainer& c = rig.container();
            return !c.read(kassaListProvider(true)).isLoading() && !c.read(kassaStatsProvider(true)).isLoading() &&
                   !c.read(kassaPermissionsProvider).isLoading() &&
                   !c.read(kassaCategoryTransactionsProvider(categoryKey)).isLoading();
        });
        rig.tc->settle();
    }

    // Counts GET requests alone. Adding an income POSTs to the very route that the incomes list
    // reads, and that write must not pass for a reload.
    QMap<QString, int> counts() const {
        QMap<QString, int> out;
        for (auto it = kassaStageRoutes.begin(); it != kassaStageRoutes.end(); ++it)
            out[it.key()] = rig.service.count("GET", it.value());
        return out;
    }

    // The loaders that asked again since before.
    QStringList reloaded(const QMap<QString, int>& before) const {
        // A loader is listed once however often it asked again. QMap iterates by key, so the names
        // come out sorted, and expected lists must be written in that order: categoryRows, chart,
        // expensesBalance, incomes and so on.
        QStringList out;
        const QMap<QString, int> now = counts();
        for (auto it = now.begin(); it != now.end(); ++it)
            if (it.value() != before.value(it.key())) out << it.key();
        return out;
    }

    // Returns a reference into the container, so it is valid no longer than the stage's rig.
    KassaFilterController& filter() { return rig.container().notifier(kassaFilterProvider); }

    // Members are destroyed in reverse order, so watching, declared last, drops its subscriptions
    // while the rig and its container still exist. Keep it below rig.
    Rig rig;
    const KassaTimelineKey timelineKey{u"2025-03-09"_s, u"week"_s};
    // Page 1 of category 12 among the expenses. theLoadersAskWithTheFilter finds the same numbers
    // in the query as page=1 and category_id=12.
    const KassaCategoryPageKey categoryKey{12, false, 1};
    Subscriptions watching;
};

using KassaWrite = std::function<bool(ProviderContainer&, Rig&)>;

}  // namespace

// Lets a std::function be stored in a QTest data column and fetched back in writes(). The macro
// specialises a Qt template, so it stands outside the anonymous namespace.
Q_DECLARE_METATYPE(KassaWrite)

class CashRegisterControllerTest : public QObject {
    Q_OBJECT
private slots:
    void withoutAShopNothingIsAsked() {
        Rig rig;
        rig.signIn(1, u"OWNER"_s);
        scriptKassaService(rig.service);
        // Replaces the list of two shops scripted a line earlier with an empty one, so there is no
        // shop to select. Several tests below rely on the same rule that the later reply for a
        // route is the one used.
        rig.service.reply("GET", cashregistertest::userShopsRoute, Reply::json(200, Json{{"data", Json::array()}}));
        testkit::TestContainer& tc = *rig.tc;
        // Without a shop a loader must finish with an empty value instead of staying in loading or
        // failing. value() is read straight after the wait, so an error would show up here as
        // well.
        QCOMPARE(tc.waitForSettled(kassaListProvider(true)).value(), KassaPage{});
        QCOMPARE(tc.waitForSettled(kassaIncomesBalanceProvider).value(), std::nullopt);
        QCOMPARE(tc.waitForSettled(kassaExpensesBalanceProvider).value(), std::nullopt);
        QCOMPARE(tc.waitForSettled(kassaTimelineProvider(KassaTimelineKey{u"2025-03-09"_s, u"week"_s})).value(),
                 KassaTimeline::empty());
        QCOMPARE(tc.waitForSettled(kassaStatsProvider(false)).value(), KassaStats{});
        QCOMPARE(tc.waitForSettled(kassaCategoryTransactionsProvider(KassaCategoryPageKey{12, true, 1})).value(),
                 KassaPage{});
        QVERIFY(tc.waitForSettled(kassaCategoriesProvider(false)).value().isEmpty());
        QCOMPARE(tc.waitForSettled(kassaShopInfoProvider).value(), std::nullopt);
        // The account's type is OWNER here, and still the rights are none: the type of the account
        // counts for nothing until there is a shop to own.
        QCOMPARE(tc.waitForSettled(kassaPermissionsProvider).value(), KassaPermissions::none());
        // This provider yields the rights themselves, without the loading and error states around
        // them, so it is compared directly and not through value().
        QCOMPARE(rig.container().read(kassaPermsProvider), KassaPermissions::none());
        QCOMPARE(rig.container().read(kassaFilterProvider), KassaFilter{});
        // The shop route's pattern also answers for the shop list.
        for (const QString& route : kassaStageRoutes)
            QCOMPARE(rig.service.count("GET", route), route == cashregistertest::shopRoute
                                                          ? rig.service.count("GET", cashregistertest::userShopsRoute)
                                                          : 0);
    }

    // Who owns the shop: its information's user type, else the shop's role in the user's
    // shops, else the account's type, and that only when the information answered.
    void ownership_data() {
        QTest::addColumn<int>("infoStatus");
        // "-" is a marker of this test, not a value sent to the code: ownership() then leaves the
        // user_type key out of the JSON altogether.
        QTest::addColumn<QString>("infoType");  // "-": not in the answer
        QTest::addColumn<QString>("listType");  // "-": not in the shop list
        QTest::addColumn<QString>("sessionType");
        QTest::addColumn<bool>("owner");
        // Together with the next row and the OWNER rows this pins that upper and lower case make
        // no difference to the role.
        QTest::newRow("information: Owner") << 200 << u"Owner"_s << u"seller"_s << u"seller"_s << true;
        QTest::newRow("information: owner") << 200 << u"owner"_s << u"-"_s << u"seller"_s << true;
        QTest::newRow("information: seller") << 200 << u"seller"_s << u"-"_s << u"OWNER"_s << false;
        QTest::newRow("empty information type, list owner") << 200 << QString() << u"OWNER"_s << u"seller"_s << true;
        QTest::newRow("empty information type, list seller") << 200 << QString() << u"seller"_s << u"OWNER"_s << false;
        QTest::newRow("no role anywhere: the account's") << 200 << u"-"_s << u"-"_s << u"OWNER"_s << true;
        QTest::newRow("no role anywhere: seller") << 200 << u"-"_s << u"-"_s << u"seller"_s << false;
        // Differs from the "no role anywhere: the account's" row in the status alone. With 200 the
        // OWNER account owns the shop, with 403 it does not, so a failed lookup cannot hand out
        // the owner's rights.
        QTest::newRow("information failed: never the account's") << 403 << u"-"_s << u"-"_s << u"OWNER"_s << false;
        // The list is a source of its own: its role still decides when the information has failed.
        QTest::newRow("information failed, list owner") << 403 << u"-"_s << u"owner"_s << u"seller"_s << true;
    }
    void ownership() {
        QFETCH(int, infoStatus);
        QFETCH(QString, infoType);
        QFETCH(QString, listType);
        QFETCH(QString, sessionType);
        QFETCH(bool, owner);
        Rig rig;
        rig.signIn(1, sessionType);
        // Gives usual answers for the whole service first. The shop's information and the shop
        // list are then overridden for the row, and this must happen before selectShop(7) sets the
        // loaders going.
        scriptKassaService(rig.service);
        Json info{{"data", {{"id", 7}}}};
        if (infoType != u"-") info["user_type"] = infoType.toStdString();
        rig.service.reply("GET", cashregistertest::shopRoute,
                          infoStatus == 200 ? Reply::json(200, info) : Reply::json(infoStatus, Json{{"message", "x"}}));
        Json shop{{"id", 7}, {"name", "Bir"}};
        if (listType != u"-") shop["user_type"] = listType.toStdString();
        rig.service.reply("GET", cashregistertest::userShopsRoute,
                          Reply::json(200, Json{{"data", Json::array({shop})}}));
        rig.selectShop(7);
        // Holding the subscription keeps the ownership provider alive and up to date while the two
        // answers it is built from arrive one after the other.
        Subscription watching = rig.container().listen(kassaIsOwnerProvider, [] {});
        const AsyncValue<KassaPermissions> rights = rig.tc->waitForSettled(kassaPermissionsProvider);
        rig.tc->settle();
        QCOMPARE(rig.container().read(kassaIsOwnerProvider), owner);
        // An owner gets the full set made in code. Anyone else gets what the permissions route
        // answered, so the expected value is parsed from the same JSON that the service was
        // scripted with.
        QCOMPARE(rights.value(), owner ? KassaPermissions::owner()
                                       : KassaPermissions::fromJson(kassaStageRights["data"]["permissions"]));
        QCOMPARE(rig.container().read(kassaPermsProvider), rights.value());
        // The owner's rights are never asked for.
        QCOMPARE(rig.service.count("GET", cashregistertest::permissionsRoute) == 0, owner);
    }

    // A refused rights request ends as a plain value with no rights and not as an error, so a page
    // has no error to handle and simply finds nothing allowed. The user is a seller because an
    // owner's rights would not be requested at all.
    void failedRightsGiveNoAccess() {
        Rig rig;
        rig.signIn(1, u"seller"_s);
        scriptKassaService(rig.service);
        rig.service.reply("GET", cashregistertest::permissionsRoute, Reply::json(403, Json{{"message", "no"}}));
        rig.selectShop(7);
        const AsyncValue<KassaPermissions> rights = rig.tc->waitForSettled(kassaPermissionsProvider);
        QVERIFY(!rights.hasError());
        QCOMPARE(rights.value(), KassaPermissions::none());
        QCOMPARE(rig.container().read(kassaPermsProvider), KassaPermissions::none());
        QVERIFY(!rig.container().read(kassaIsOwnerProvider));
    }

    void theLoadersAskWithTheFilter() {
        KassaStage stage;
        Rig& rig = stage.rig;
        // Taken from the test container's clock, not the machine's, because the expected chart
        // date has to match the date the loader works with.
        const QDate today = rig.tc->clock().now().toLocalTime().date();
        // The untouched filter sends neither payment_group nor period: all time and every payment
        // type are expressed by leaving the parameters out. The order of the parameters is
        // compared too.
        QCOMPARE(rig.queryOf("GET", kassaStageRoutes[u"incomes"_s]),
                 (QStringList{u"currency_id=3"_s, u"per_page=20"_s, u"page=1"_s}));
        QCOMPARE(rig.queryOf("GET", kassaStageRoutes[u"incomesBalance"_s]), QStringList{u"currency_id=3"_s});
        // The statistics keep a range of their own, this month by default, which is why a period
        // is sent here although the list above sends none.
        QCOMPARE(rig.queryOf("GET", kassaStageRoutes[u"chart"_s]),
                 (QStringList{u"currency_id=3"_s, u"period=this_month"_s, u"date="_s + kassaApiDate(today)}));
        QCOMPARE(rig.queryOf("GET", kassaStageRoutes[u"timeline"_s]),
                 (QStringList{u"currency_id=3"_s, u"period=week"_s, u"date=2025-03-09"_s}));
        QCOMPARE(rig.queryOf("GET", kassaStageRoutes[u"categoryRows"_s]),
                 (QStringList{u"currency_id=3"_s, u"per_page=20"_s, u"page=1"_s, u"category_id=12"_s}));

        stage.filter().setRange(KassaRange::customDays(QDate(2025, 3, 3), QDate(2025, 3, 9)));
        stage.settle();
        stage.filter().setPaymentGroup(u"cash"_s);
        stage.settle();
        // The page is set last on purpose. Changing the range or the payment group puts both pages
        // back to 1, so an earlier setPage would be lost and page=2 would not appear in the query.
        stage.filter().setPage(true, 2);
        stage.settle();
        QCOMPARE(rig.queryOf("GET", kassaStageRoutes[u"incomes"_s]),
                 (QStringList{u"currency_id=3"_s, u"per_page=20"_s, u"page=2"_s, u"payment_group=cash"_s,
                              u"period=custom"_s, u"from=2025-03-03"_s, u"to=2025-03-09"_s}));
        // The balances take the currency, the group and the range but send no page, since a
        // balance covers more than one page of rows.
        QCOMPARE(rig.queryOf("GET", kassaStageRoutes[u"expensesBalance"_s]),
                 (QStringList{u"currency_id=3"_s, u"payment_group=cash"_s, u"period=custom"_s, u"from=2025-03-03"_s,
                              u"to=2025-03-09"_s}));
        // A category's rows stay those of all time in every payment type.
        QCOMPARE(rig.queryOf("GET", kassaStageRoutes[u"categoryRows"_s]),
                 (QStringList{u"currency_id=3"_s, u"per_page=20"_s, u"page=1"_s, u"category_id=12"_s}));
    }

    // Lists and balances follow the whole filter; the rest follows its currency alone.
    void whatAFilterChangeReloads() {
        KassaStage stage;
        // The counts only ever grow, so a fresh snapshot is taken before each of the three
        // changes. Reusing an old one would report the earlier reloads again.
        auto before = stage.counts();
        stage.filter().setPaymentGroup(u"cash"_s);
        stage.settle();
        QCOMPARE(stage.reloaded(before), (QStringList{u"expensesBalance"_s, u"incomes"_s, u"incomesBalance"_s}));

        before = stage.counts();
        // This turns the page of the expenses, and the watched incomes list is asked again all the
        // same, because the lists and balances depend on the filter as a whole and not on the
        // fields they use.
        stage.filter().setPage(false, 2);
        stage.settle();
        QCOMPARE(stage.reloaded(before), (QStringList{u"expensesBalance"_s, u"incomes"_s, u"incomesBalance"_s}));

        before = stage.counts();
        // A new currency also reaches the timeline, the statistics and the category rows. The
        // category list, the rights and the shop's information do not depend on it and stay out of
        // the expected list.
        stage.filter().setCurrency(5);
        stage.settle();
        QCOMPARE(stage.reloaded(before), (QStringList{u"categoryRows"_s, u"chart"_s, u"expensesBalance"_s, u"incomes"_s,
                                                      u"incomesBalance"_s, u"summary"_s, u"timeline"_s}));
    }

    void theFiltersResetRules() {
        KassaStage stage;
        KassaFilterController& filter = stage.filter();
        ProviderContainer& c = stage.rig.container();
        // The information's currency first.
        QCOMPARE(c.read(kassaFilterProvider), (KassaFilter{3, std::nullopt, KassaRange::allTime(), 1, 1}));

        filter.setPage(true, 4);
        // The setters return the resulting filter. Its last two fields are the expenses page and
        // then the incomes page: setPage(true, 4) followed by setPage(false, 2) gives 2, 4, so
        // turning one list's page leaves the other's alone.
        QCOMPARE(filter.setPage(false, 2), (KassaFilter{3, std::nullopt, KassaRange::allTime(), 2, 4}));
        // Both pages, 2 and 4, fall back to 1, as pages counted in the old currency mean nothing
        // in the new one.
        QCOMPARE(filter.setCurrency(5), (KassaFilter{5, std::nullopt, KassaRange::allTime(), 1, 1}));
        QCOMPARE(filter.setPage(true, 3), (KassaFilter{5, std::nullopt, KassaRange::allTime(), 1, 3}));
        QCOMPARE(filter.setPaymentGroup(u"other"_s), (KassaFilter{5, u"other"_s, KassaRange::allTime(), 1, 1}));
        // Moves a page away from 1 again, so that the setRange below has something to reset. The
        // group "other" must survive that change.
        filter.setPage(false, 6);
        const KassaRange today{KassaPeriod::today};
        QCOMPARE(filter.setRange(today), (KassaFilter{5, u"other"_s, today, 1, 1}));
        QCOMPARE(filter.setPaymentGroup(std::nullopt), (KassaFilter{5, std::nullopt, today, 1, 1}));
        // The statistics range is separate from the filter's range. It is moved off its default
        // here so that the reset after the change of shop can be seen.
        c.notifier(kassaStatsRangeProvider(true)).set(today);
        stage.settle();

        // Leaving the cash register keeps every choice.
        stage.watching.clear();
        stage.rig.tc->settle();
        QCOMPARE(c.read(kassaFilterProvider), (KassaFilter{5, std::nullopt, today, 1, 1}));

        // Another shop: its currency (shop 8's information names none, its list entry 4), all
        // time, every group, page 1; the statistics back to this month.
        stage.rig.selectShop(8);
        (void)stage.rig.tc->waitForSettled(kassaShopInfoProvider);
        QCOMPARE(c.read(kassaFilterProvider), KassaFilter{4});
        QCOMPARE(c.read(kassaStatsRangeProvider(true)), KassaRange::thisMonth());
        // The range accepted in shop 7 is forgotten too, otherwise a refusal in shop 8 could bring
        // back a choice made for another shop.
        QCOMPARE(c.notifier(kassaStatsRangeProvider(true)).lastAccepted(), std::nullopt);
    }

    // The two statistics calls of one load, joined: a 422 of either refuses the period.
    void statistics_data() {
        QTest::addColumn<int>("chartStatus");
        QTest::addColumn<int>("summaryStatus");
        // For a partial result the text after the first space is also the expected failedPart:
        // "missing summary" gives "summary". Renaming these outcomes changes what statistics()
        // compares.
        QTest::addColumn<QString>("outcome");
        QTest::newRow("both") << 200 << 200 << u"both"_s;
        QTest::newRow("chart 422, summary fine") << 422 << 200 << u"rejected"_s;
        QTest::newRow("summary 422, chart fine") << 200 << 422 << u"rejected"_s;
        // The refusal wins even though the chart failed as well, and with a different status.
        // Whichever call returns the 422, the period counts as refused.
        QTest::newRow("chart 404, summary 422") << 404 << 422 << u"rejected"_s;
        QTest::newRow("summary 404") << 200 << 404 << u"missing summary"_s;
        QTest::newRow("chart 403") << 403 << 200 << u"missing chart"_s;
        // With no 422 and nothing to show, the load fails with the chart's error, so 403 is
        // expected and not the summary's 404.
        QTest::newRow("both fail") << 403 << 404 << u"chart's failure"_s;
    }
    void statistics() {
        QFETCH(int, chartStatus);
        QFETCH(int, summaryStatus);
        QFETCH(QString, outcome);
        Rig rig;
        rig.signIn();
        scriptKassaService(rig.service);
        const Json chart{{"categories", {{{"category_id", 4}, {"category_name", "Savdo"}}}}};
        const Json summary{{"categories", {{{"name", "Savdo"}}}}};
        // The chart answers late: the summary is asked meanwhile.
        rig.service.reply("GET", kassaStageRoutes[u"chart"_s],
                          Reply::json(chartStatus, chartStatus == 200 ? chart : Json{{"message", "chart"}}).after(500));
        rig.service.reply("GET", kassaStageRoutes[u"summary"_s],
                          Reply::json(summaryStatus, summaryStatus == 200 ? summary : Json{{"message", "summary"}}));
        rig.selectShop(7);
        // The information's currency is in: the filter stands.
        (void)rig.tc->waitForSettled(kassaShopInfoProvider);
        ProviderContainer& c = rig.container();
        const KassaRange week{KassaPeriod::thisWeek};
        // Set before the statistics are watched, so the first load already asks for this week.
        // Setting it afterwards would cause a second load and upset the count of one chart request
        // below.
        c.notifier(kassaStatsRangeProvider(true)).set(week);
        Subscription watching = c.listen(kassaStatsProvider(true), [] {});
        // The chart's answer is held until the service clock moves by 500, which has not happened
        // yet. Seeing the summary's request now proves that the two calls go out together. The
        // result must still be loading, since it waits for both.
        rig.tc->runUntil([&] { return rig.service.count("GET", kassaStageRoutes[u"summary"_s]) > 0; });
        QCOMPARE(rig.service.count("GET", kassaStageRoutes[u"chart"_s]), 1);
        QVERIFY(c.read(kassaStatsProvider(true)).isLoading());
        rig.serviceClock.advance(500);
        rig.tc->runUntil([&] { return !c.read(kassaStatsProvider(true)).isLoading(); });

        const AsyncValue<KassaStats> stats = c.read(kassaStatsProvider(true));
        const std::optional<KassaRange>& accepted = c.notifier(kassaStatsRangeProvider(true)).lastAccepted();
        if (outcome == u"rejected") {
            QVERIFY(stats.hasError());
            QVERIFY(isKassaPeriodRejected(stats.error()));
            // The message shown to the user is compared literally, so a change of its wording has
            // to be made here as well.
            QCOMPARE(stats.error().message, u"Bu davr hozircha mavjud emas, keyinroq urinib ko'ring"_s);
            QCOMPARE(accepted, std::nullopt);
            return;
        }
        if (outcome == u"chart's failure") {
            QVERIFY(stats.hasError());
            QVERIFY(!isKassaPeriodRejected(stats.error()));
            QCOMPARE(stats.error().statusCode, 403);
            QCOMPARE(accepted, std::nullopt);
            return;
        }
        QVERIFY(stats.hasValue());
        // One usable part is enough for the period to count as accepted. Both "missing" rows get
        // here, while the refused and the wholly failed loads returned above with nothing
        // accepted.
        QCOMPARE(accepted, week);
        const KassaStats& s = stats.value();
        QCOMPARE(s.chart.has_value(), outcome != u"missing chart");
        QCOMPARE(s.summary.has_value(), outcome != u"missing summary");
        QCOMPARE(s.failedPart, outcome == u"both" ? std::nullopt : std::optional<QString>(outcome.section(u' ', 1)));
        // With the chart present the first category carries its id 4. Without it the categories
        // come from the summary, which knows names alone, so the id is empty.
        QCOMPARE(s.categories().first().categoryId,
                 outcome == u"missing chart" ? std::nullopt : std::optional<qint64>(4));

        // A refused period goes back to the last accepted one.
        c.notifier(kassaStatsRangeProvider(true)).set(KassaRange{KassaPeriod::today});
        // Nothing runs between set and restore, so today is never loaded and cannot become the
        // accepted range. The week from the load above is still the one to return to.
        c.notifier(kassaStatsRangeProvider(true)).restoreLastAccepted();
        QCOMPARE(c.read(kassaStatsRangeProvider(true)), week);
    }

    // Everything showing amounts is asked again, while the category list, the rights and the
    // shop's information are left alone. Page 3 is chosen first because a filter rebuilt from its
    // defaults would show page 1 and be noticed.
    void invalidateKassaKeepsChoicesAndLists() {
        KassaStage stage;
        stage.filter().setPage(true, 3);
        stage.settle();
        const KassaFilter chosen = stage.rig.container().read(kassaFilterProvider);
        const auto before = stage.counts();
        invalidateKassa(stage.rig.container());
        stage.settle();
        QCOMPARE(stage.reloaded(before), (QStringList{u"categoryRows"_s, u"chart"_s, u"expensesBalance"_s, u"incomes"_s,
                                                      u"incomesBalance"_s, u"summary"_s, u"timeline"_s}));
        QCOMPARE(stage.rig.container().read(kassaFilterProvider), chosen);
    }

    // Each write reloads what it changed, and nothing when it failed.
    void writes_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("route");
        QTest::addColumn<KassaWrite>("write");
        QTest::addColumn<QStringList>("reloads");
        // Sorted by name, like the output of reloaded(), since the two lists are compared item by
        // item.
        const QStringList figures{u"categoryRows"_s,   u"chart"_s,   u"expensesBalance"_s, u"incomes"_s,
                                  u"incomesBalance"_s, u"summary"_s, u"timeline"_s};
        const KassaEntry entry{100, 3, 4, u"x"_s, u"cash"_s};
        // The lambda holds its own copy of entry, as the rows are run after this function has
        // returned. Adding is judged by saved(), the other writes by isSuccess().
        QTest::newRow("add") << "POST"_ba << u"api/mobile/shops/{shop}/incomes"_s
                             << KassaWrite([entry](ProviderContainer& c, Rig& r) {
                                    return r.run(addKassaEntry(c, entry, true))->saved();
                                })
                             << figures;
        // An expense is changed, yet the incomes list is expected to reload too: the figures are
        // refreshed together, whichever kind was written.
        QTest::newRow("update") << "PUT"_ba << u"api/mobile/shops/{shop}/expenses/{id}"_s
                                << KassaWrite([entry](ProviderContainer& c, Rig& r) {
                                       return r.run(updateKassaEntry(c, entry, 9, false))->isSuccess();
                                   })
                                << figures;
        QTest::newRow("delete") << "DELETE"_ba << u"api/mobile/shops/{shop}/incomes/{id}"_s
                                << KassaWrite([](ProviderContainer& c, Rig& r) {
                                       return r.run(deleteKassaEntry(c, 9, true))->isSuccess();
                                   })
                                << figures;
        QTest::newRow("backfill") << "POST"_ba << u"api/mobile/shops/{shop}/kassa-sync/backfill/{kind}"_s
                                  << KassaWrite([](ProviderContainer& c, Rig& r) {
                                         return r.run(backfillKassa(c, KassaSyncSwitch::repayments))->isSuccess();
                                     })
                                  << figures;
        // A new category changes the category list alone. Renaming or deleting one, further down,
        // also reloads the chart and the summary, because both show categories.
        QTest::newRow("new category")
            << "POST"_ba << u"api/mobile/shops/{shop}/income-categories"_s
            << KassaWrite([](ProviderContainer& c, Rig& r) {
                   return r.run(createKassaCategory(c, u"Savdo"_s, QString(), true))->isSuccess();
               })
            << QStringList{u"categories"_s};
        // No reload is expected because the stage watches the income categories, and this one is
        // created among the expenses.
        QTest::newRow("new category of the other kind")
            << "POST"_ba << u"api/mobile/shops/{shop}/expense-categories"_s
            << KassaWrite([](ProviderContainer& c, Rig& r) {
                   return r.run(createKassaCategory(c, u"Rent"_s, QString(), false))->isSuccess();
               })
            << QStringList{};
        QTest::newRow("renamed category")
            << "PATCH"_ba << u"api/mobile/shops/{shop}/income-categories/{id}"_s
            << KassaWrite([](ProviderContainer& c, Rig& r) {
                   return r.run(updateKassaCategory(c, 4, u"B"_s, QString(), true))->isSuccess();
               })
            << QStringList{u"categories"_s, u"chart"_s, u"summary"_s};
        QTest::newRow("deleted category") << "DELETE"_ba << u"api/mobile/shops/{shop}/income-categories/{id}"_s
                                          << KassaWrite([](ProviderContainer& c, Rig& r) {
                                                 return r.run(deleteKassaCategory(c, 4, true))->isSuccess();
                                             })
                                          << QStringList{u"categories"_s, u"chart"_s, u"summary"_s};
        // The shop's information is asked again but the rights are not, because the scripted shop
        // answers the same as before. rightsFollowTheShopsView covers the case where the answer
        // differs.
        QTest::newRow("sync switch")
            << "PATCH"_ba << u"api/mobile/shops/{shop}/kassa-sync"_s << KassaWrite([](ProviderContainer& c, Rig& r) {
                   return r.run(setKassaSync(c, KassaSyncSwitch::supplierPayments, true))->isSuccess();
               })
            << QStringList{u"shop"_s};
    }
    void writes() {
        QFETCH(QByteArray, method);
        QFETCH(QString, route);
        QFETCH(KassaWrite, write);
        QFETCH(QStringList, reloads);
        KassaStage stage;
        ProviderContainer& c = stage.rig.container();
        // Moves the filter off its defaults, so that the last comparison can tell a kept filter
        // from a reset one.
        stage.filter().setPage(true, 2);
        stage.settle();
        const KassaFilter chosen = c.read(kassaFilterProvider);

        // The refused write runs first on the same stage. It must report failure and cause no
        // request, which also leaves the loaders untouched for the successful run that follows.
        stage.rig.service.reply(method, route, Reply::json(422, Json{{"message", "no"}}));
        auto before = stage.counts();
        QVERIFY(!write(c, stage.rig));
        stage.settle();
        QCOMPARE(stage.reloaded(before), QStringList{});

        // An empty object is enough for success: the result of a write rests on the status, not on
        // fields in the body.
        stage.rig.service.reply(method, route, Reply::json(200, Json::object()));
        before = stage.counts();
        QVERIFY(write(c, stage.rig));
        stage.settle();
        QCOMPARE(stage.reloaded(before), reloads);
        QCOMPARE(c.read(kassaFilterProvider), chosen);
    }

    // A new answer of the shop's view (a sync switch flipped) asks for the rights again.
    void rightsFollowTheShopsView() {
        KassaStage stage;
        bool supplierPayments = false;
        // The flag is captured by reference, so each request sees its current value. The answer
        // changes when the flag does, without scripting the route again.
        stage.rig.service.handle("GET", cashregistertest::shopRoute, [&supplierPayments](const testkit::Request&) {
            return Reply::json(200, Json{{"user_type", "seller"},
                                         {"data",
                                          {{"id", 7},
                                           {"currency_id", 3},
                                           {"kassa_sync_settings", {{"supplier_chiqim_enabled", supplierPayments}}}}}});
        });
        stage.rig.service.reply("PATCH", u"api/mobile/shops/{shop}/kassa-sync"_s, Reply::json(200, Json::object()));
        const auto before = stage.counts();
        // Flipped before the write, because the reload that the write triggers must already find
        // the new setting.
        supplierPayments = true;
        QVERIFY(
            stage.rig.run(setKassaSync(stage.rig.container(), KassaSyncSwitch::supplierPayments, true))->isSuccess());
        stage.settle();
        // The new answer still names currency 3, so the filter stays as it was and no list or
        // figure is asked again.
        QCOMPARE(stage.reloaded(before), (QStringList{u"rights"_s, u"shop"_s}));
        QVERIFY(stage.rig.container().read(kassaShopInfoProvider).value()->supplierChiqimEnabled);
        QVERIFY(stage.rig.container().read(kassaPermsProvider).viewStatistics);
    }

    void routes() {
        QCOMPARE(KassaRoutes::statistics(true), u"/kassa/statistics/income"_s);
        QCOMPARE(KassaRoutes::statistics(false), u"/kassa/statistics/expense"_s);
        QCOMPARE(KassaRoutes::category(12, true), u"/kassa/category/income/12"_s);
        QCOMPARE(KassaRoutes::category(3, false), u"/kassa/category/expense/3"_s);
        // The kind must match "income" exactly, in lower case. Any other text is simply not the
        // income kind, and no error is raised for it.
        QVERIFY(KassaRoutes::isIncomeKind(u"income"));
        QVERIFY(!KassaRoutes::isIncomeKind(u"expence"));
        QVERIFY(!KassaRoutes::isIncomeKind(u"Income"));
        QCOMPARE(KassaRoutes::categoryIdOf(u"12"), 12);
        // An id has to be a number from its first to its last character and may not be negative.
        // Such texts give an empty result, so the caller must check before using it.
        QCOMPARE(KassaRoutes::categoryIdOf(u"-3"), std::nullopt);
        QCOMPARE(KassaRoutes::categoryIdOf(u"12a"), std::nullopt);
        // tab=income selects tab 1 and tab=expense tab 0. The add flag is on for the value 1 only:
        // add=true in the next line leaves it off.
        QCOMPARE(KassaRoutes::mainArgsOf(QUrlQuery(u"tab=income&add=1"_s)), (KassaRoutes::MainArgs{1, true}));
        QCOMPARE(KassaRoutes::mainArgsOf(QUrlQuery(u"tab=expense&add=true"_s)), (KassaRoutes::MainArgs{0, false}));
        QCOMPARE(KassaRoutes::mainArgsOf(QUrlQuery()), KassaRoutes::MainArgs{});
    }

    // The check takes a listed entry for the lost one only when amount, note and payment type
    // are the same and it was made since the send (less the clocks' slack). The check's entry
    // reads back as kept.
    void theCheckKnowsTheSentEntry_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("paymentType");
        QTest::addColumn<qint64>("madeAfterSendMs");
        QTest::addColumn<bool>("matches");
        QTest::newRow("the same") << 250.75 << u"Ijara"_s << u"card"_s << qint64(1000) << true;
        // The time may lie before the send by up to clockSlackMs. This row stays one second inside
        // that limit and the next goes one second beyond it, so moving the limit by more than a
        // second breaks one of them.
        QTest::newRow("within the slack")
            << 250.75 << u"Ijara"_s << u"card"_s << -(KassaEntrySent::clockSlackMs - 1000) << true;
        QTest::newRow("before the slack")
            << 250.75 << u"Ijara"_s << u"card"_s << -(KassaEntrySent::clockSlackMs + 1000) << false;
        // This row and the two after it change a single field each, with the time at the moment of
        // sending, so a mismatch can come from that field alone.
        QTest::newRow("another amount") << 250.0 << u"Ijara"_s << u"card"_s << qint64(0) << false;
        QTest::newRow("another note") << 250.75 << u"Svet"_s << u"card"_s << qint64(0) << false;
        QTest::newRow("another payment type") << 250.75 << u"Ijara"_s << u"cash"_s << qint64(0) << false;
    }
    void theCheckKnowsTheSentEntry() {
        QFETCH(double, amount);
        QFETCH(QString, description);
        QFETCH(QString, paymentType);
        QFETCH(qint64, madeAfterSendMs);
        QFETCH(bool, matches);
        const KassaEntrySent sent{.shopId = 7,
                                  .income = false,
                                  .entry = {250.75, 2, 4, u"Ijara"_s, u"card"_s},
                                  .sentAtMs = 1'766'000'000'000};
        // Built in UTC because the text made from it below ends in Z. A local time would shift the
        // entry by the zone's offset and could push it across the slack.
        const QDateTime made = QDateTime::fromMSecsSinceEpoch(sent.sentAtMs + madeAfterSendMs, Qt::UTC);
        // The row goes through the real JSON parser, so the reading of created_at is tested along
        // with the match. The format adds three zeros to the milliseconds, giving six decimals:
        // 250 ms would read .250000Z.
        const KassaTransaction row = KassaTransaction::fromJson(
            Json{{"id", 9},
                 {"amount", amount},
                 {"description", description.toStdString()},
                 {"payment_type", paymentType.toStdString()},
                 {"created_at", made.toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz'000Z'"_s).toStdString()}},
            u"expence"_s);
        QCOMPARE(sent.matches(row), matches);

        // Saving and reading back must lose nothing: the JSON text is compared as a whole and the
        // entry once more on its own, so a field missing from both directions of the conversion
        // still shows.
        const std::optional<KassaEntrySent> kept = KassaEntrySent::fromJson(sent.toJson());
        QVERIFY(kept);
        QCOMPARE(kept->toJson(), sent.toJson());
        QCOMPARE(kept->entry, sent.entry);
        // A record with nothing but the shop is rejected as a whole, rather than read with the
        // other fields left at defaults that could match a wrong entry.
        QVERIFY(!KassaEntrySent::fromJson("{\"shop_id\":7}"));
    }
};

// The .moc include that follows is needed because a Q_OBJECT class is defined in a .cpp file.
// QTest finds the private slots through that generated code, and runs a slot once per row of its
// _data partner.
BEXLORA_TEST(CashRegisterControllerTest)
#include "cash_register_controller_test.moc"
