/*
 * Runs the inbox's providers against a scripted service and a clock that the tests move by hand.
 * Each test builds its own rig, signs in, scripts the shops and then selects one, and checks both
 * the values the providers give and how many requests reached each route. The scripted answers are
 * derived from the shop's id: shop 3 counts 30 and lists order 3, shop 4 counts 40 and lists order
 * 4, so a value shows which shop it was loaded for.
 */
#include "features/orders_inbox/orders_inbox_controller.h"

#include "core/permissions/capabilities.h"
#include "core/shop/ledger_reloads.h"
#include "features/orders_inbox/orders_inbox_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace ordersinboxtest;

namespace {
// The list of a shop: its id's order on every page.
void scriptInboxList(testkit::FakeService& service) {
    // A last page of 2 gives the tests a second page to turn to.
    service.handle("GET", incomingRoute, [](const testkit::Request& r) {
        const int shop = r.params.value(u"shop"_s).toInt();
        return Reply::json(200, Json{{"data", {order(shop)}}, {"meta", {{"last_page", 2}}}});
    });
}
}  // namespace

class OrdersInboxControllerTest : public QObject {
    Q_OBJECT
private slots:
    // With no shop to select, the shop id is 0 and both loaders return before they reach the
    // repository.
    void withoutAShopNothingIsAsked() {
        Rig rig;
        rig.signIn();
        rig.scriptShops();
        // Scripted after scriptShops() so that the empty list takes the place of its two shops.
        rig.service.reply("GET", u"api/mobile/shops/user-shops"_s, Reply::json(200, Json{{"data", Json::array()}}));
        scriptInboxList(rig.service);
        QCOMPARE(rig.tc->waitForSettled(ordersInboxProvider).value(), IncomingOrdersPage{});
        QCOMPARE(rig.tc->waitForSettled(incomingOrdersCountProvider).value(), 0);
        // Three whole periods pass, so a timer armed by mistake would show up as a request on the
        // count's route.
        rig.tc->advance(3 * incomingOrdersCountPeriodMs);
        QCOMPARE(rig.service.count("GET", incomingRoute), 0);
        QCOMPARE(rig.service.count("GET", countRoute), 0);
    }

    // Whoever may not handle orders, or whose rights come without the shop's information,
    // counts 0: no request, and no timer that would ask later.
    void noCountWithoutTheRight_data() {
        QTest::addColumn<bool>("owner");
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("info");
        QTest::addColumn<int>("count");
        // The expected 30 is shop 3 times 10, as the rig scripts it. An owner needs no separate
        // right.
        QTest::newRow("owner") << true << false << true << 30;
        QTest::newRow("seller with the right") << false << true << true << 30;
        QTest::newRow("seller without it") << false << false << true << 0;
        // Here the shop information answers 500, so even an owner counts 0.
        QTest::newRow("no shop information") << true << false << false << 0;
    }
    void noCountWithoutTheRight() {
        QFETCH(bool, owner);
        QFETCH(bool, right);
        QFETCH(bool, info);
        QFETCH(int, count);
        Rig rig;
        rig.signIn(1, owner ? u"OWNER"_s : u"SELLER"_s);
        // The seller without the right still holds another one, which shows that it is this
        // particular right that is looked at.
        rig.scriptShops(owner, right ? Json{{"manage-user-orders", true}} : Json{{"add-debt", true}}, info);
        rig.selectShop(3);
        QCOMPARE(rig.tc->waitForSettled(incomingOrdersCountProvider).value(), count);
        const int asked = rig.service.count("GET", countRoute);
        // A count above 0 must come from exactly one request, and a 0 from none.
        QCOMPARE(asked, count ? 1 : 0);
        if (!count) {
            // With the rights known and refused, nothing at all may wait on the clock: the loader
            // returned before arming its timer.
            if (info) QCOMPARE(rig.tc->clock().pendingCount(), 0);
            rig.tc->advance(3 * incomingOrdersCountPeriodMs);
            QCOMPARE(rig.service.count("GET", countRoute), 0);
        }
    }

    // Every 60 s from the start of the last fetch, however long that took; a failure counts 0
    // until the next round.
    void theCountIsFetchedEveryMinute() {
        Rig rig;
        rig.signIn();
        rig.scriptShops();
        rig.selectShop(3);
        // Held to the end of the test, so the count still has a listener each time its timer
        // fires.
        const Subscription keep = rig.container().listen(incomingOrdersCountProvider, [] {});
        QCOMPARE(rig.tc->waitForSettled(incomingOrdersCountProvider).value(), 30);
        const qint64 firstAt = rig.tc->clock().nowMs();
        // Scripted after the first fetch, so the 403 meets the second round and the 7 the third.
        // The 7 is sent as a string and must still be read as a number.
        rig.service.sequence("GET", countRoute,
                             {Reply::json(403, Json{{"message", "Xato"}}), Reply::json(200, Json{{"count", "7"}})});
        // One millisecond short of the period, at 59,999 ms, there is still only the first
        // request; the next millisecond brings the second.
        rig.tc->advance(incomingOrdersCountPeriodMs - 1);
        QCOMPARE(rig.service.count("GET", countRoute), 1);
        // QtTest also fails the test if an expected message does not come, so this checks that the
        // failure is logged.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: "_s));
        rig.tc->advance(1);
        // The rebuilt count is loading until its request is answered, so its value is compared
        // only after that.
        QVERIFY(rig.tc->runUntil([&] { return !rig.container().read(incomingOrdersCountProvider).isLoading(); }, 0));
        QCOMPARE(rig.service.count("GET", countRoute), 2);
        // The refused round gives 0 as a plain value and not as an error, and the timer armed
        // before it still brings the next round.
        QCOMPARE(rig.container().read(incomingOrdersCountProvider).value(), 0);
        rig.tc->advance(incomingOrdersCountPeriodMs);
        QCOMPARE(rig.service.count("GET", countRoute), 3);
        QCOMPARE(rig.container().read(incomingOrdersCountProvider).value(), 7);
        // 59,999 + 1 + 60,000 ms: two whole periods on the clock, so the failed round did not
        // shift the schedule.
        QCOMPARE(rig.tc->clock().nowMs() - firstAt, 2 * incomingOrdersCountPeriodMs);
        // One timer at a time, also after an invalidation from outside.
        rig.container().invalidate(incomingOrdersCountProvider);
        rig.tc->settle();
        // The invalidation fetches at once, without waiting for the period to end.
        QCOMPARE(rig.service.count("GET", countRoute), 4);
        rig.tc->advance(incomingOrdersCountPeriodMs);
        // One more period adds one request, 5 and not 6: the build that was invalidated left no
        // timer of its own.
        QCOMPARE(rig.service.count("GET", countRoute), 5);
    }

    // A fetch that takes time (here a retried 502) does not push the next round back.
    void theMinuteCountsFromTheStartOfAFetch() {
        Rig rig;
        rig.signIn();
        rig.scriptShops();
        rig.selectShop(3);
        (void)rig.tc->waitForSettled(capabilitiesProvider);
        // The capabilities are loaded by now, so the start taken below is the moment the count's
        // own fetch begins. Its 502 is retried within the same fetch, which makes two requests but
        // one round.
        rig.service.sequence("GET", countRoute, {Reply::empty(502), Reply::json(200, Json{{"count", 2}})});
        const Subscription keep = rig.container().listen(incomingOrdersCountProvider, [] {});
        const qint64 start = rig.tc->clock().nowMs();
        QCOMPARE(rig.tc->waitForSettled(incomingOrdersCountProvider).value(), 2);
        QCOMPARE(rig.service.count("GET", countRoute), 2);
        // Makes sure the retry did take time on the clock; otherwise the rest would prove nothing
        // about a slow fetch.
        QVERIFY(rig.tc->clock().nowMs() > start);
        // Moves to 59,999 ms after the start and not after the answer. Had the retry taken 500 ms,
        // this would advance by 59,499.
        rig.tc->advance(start + incomingOrdersCountPeriodMs - 1 - rig.tc->clock().nowMs());
        QCOMPARE(rig.service.count("GET", countRoute), 2);
        rig.tc->advance(1);
        // The third request comes exactly 60,000 ms after the start of the fetch.
        QCOMPARE(rig.service.count("GET", countRoute), 3);
    }

    // Walks through the query's transitions: a new page keeps the status, while a new status, or
    // none, goes back to page 1.
    void theQuery() {
        Rig rig;
        rig.signIn();
        rig.scriptShops();
        rig.selectShop(3);
        auto& query = rig.container().notifier(ordersInboxQueryProvider);
        QCOMPARE(rig.container().read(ordersInboxQueryProvider), (OrdersInboxQuery{u"pending,accepted"_s, 1}));
        query.setPage(3);
        QCOMPARE(rig.container().read(ordersInboxQueryProvider), (OrdersInboxQuery{u"pending,accepted"_s, 3}));
        query.setStatus(std::nullopt);
        QCOMPARE(rig.container().read(ordersInboxQueryProvider), (OrdersInboxQuery{std::nullopt, 1}));
        query.setPage(2);
        // Set while on page 2, so the page 1 expected below can only come from the change of
        // status.
        query.setStatus(u"fulfilled"_s);
        QCOMPARE(rig.container().read(ordersInboxQueryProvider), (OrdersInboxQuery{u"fulfilled"_s, 1}));
    }

    // The list follows the query; another shop starts the query over and reloads list and count.
    void aNewShopResetsTheQueryAndReloads() {
        Rig rig;
        rig.signIn();
        rig.scriptShops();
        scriptInboxList(rig.service);
        rig.selectShop(3);
        // Both loaders have listeners throughout, as on a screen that shows the list beside the
        // badge.
        const Subscription list = rig.container().listen(ordersInboxProvider, [] {});
        const Subscription count = rig.container().listen(incomingOrdersCountProvider, [] {});
        QCOMPARE(rig.tc->waitForSettled(ordersInboxProvider).value().items.first().id, 3);
        QCOMPARE(rig.tc->waitForSettled(ordersInboxProvider).value().lastPage, 2);
        QCOMPARE(rig.tc->waitForSettled(incomingOrdersCountProvider).value(), 30);
        // The list is awaited after each change, so the status and the page are sent in separate
        // requests and the last one carries both.
        rig.container().notifier(ordersInboxQueryProvider).setStatus(u"fulfilled"_s);
        (void)rig.tc->waitForSettled(ordersInboxProvider);
        rig.container().notifier(ordersInboxQueryProvider).setPage(2);
        (void)rig.tc->waitForSettled(ordersInboxProvider);
        QCOMPARE(rig.queryOf("GET", incomingRoute), (QStringList{u"status=fulfilled"_s, u"page=2"_s}));

        rig.selectShop(4);
        // Read right after the switch, with no wait: the query must be back to its default before
        // the new shop's list is asked for.
        QCOMPARE(rig.container().read(ordersInboxQueryProvider), OrdersInboxQuery{});
        QCOMPARE(rig.tc->waitForSettled(ordersInboxProvider).value().items.first().id, 4);
        QCOMPARE(rig.tc->waitForSettled(incomingOrdersCountProvider).value(), 40);
        QCOMPARE(rig.service.lastRequest("GET", incomingRoute)->path, u"api/mobile/shops/4/user-orders/incoming"_s);
        // The new shop's request carries the default status and page 1, with nothing left of the
        // fulfilled filter or page 2.
        QCOMPARE(rig.queryOf("GET", incomingRoute), (QStringList{u"status=pending,accepted"_s, u"page=1"_s}));
    }

    // Unlike the count, the list keeps its failure, with the service's message unchanged for the
    // page to show.
    void aListFailureIsTheLoadersError() {
        Rig rig;
        rig.signIn();
        rig.scriptShops();
        rig.service.reply("GET", incomingRoute, Reply::json(422, Json{{"message", "Ruxsat yo'q"}}));
        rig.selectShop(3);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: "_s));
        const auto list = rig.tc->waitForSettled(ordersInboxProvider);
        QVERIFY(list.hasError());
        QCOMPARE(list.error().message, u"Ruxsat yo'q"_s);
    }

    // A status change reloads the list and the count; a fulfilment the debtors too.
    void aStatusChangeReloads_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<int>("ledgerReloads");
        QTest::newRow("accepted") << u"accepted"_s << true << 0;
        QTest::newRow("fulfilled") << u"fulfilled"_s << true << 1;
        // A refused fulfilment must not touch the debtors, although its status is the one that
        // would reload them.
        QTest::newRow("refused") << u"fulfilled"_s << false << 0;
    }
    void aStatusChangeReloads() {
        QFETCH(QString, status);
        QFETCH(bool, succeeds);
        QFETCH(int, ledgerReloads);
        Rig rig;
        auto reloads = std::make_shared<LedgerReloads>();
        // Shared with the callback below, which may be copied, so every copy adds to the same
        // number.
        auto debtorReloads = std::make_shared<int>(0);
        reloads->add(LedgerChange::clientTransaction,
                     [debtorReloads](const ReloadTarget&, std::optional<qint64>) { ++*debtorReloads; });
        // The override has to be in place before the rig starts and builds its container.
        rig.extraOverrides.push_back(ledgerReloadsProvider.overrideWithValue(*reloads));
        rig.start();
        rig.signIn();
        rig.scriptShops();
        scriptInboxList(rig.service);
        rig.service.reply("PATCH", statusRoute,
                          succeeds ? Reply::json(200, Json{{"data", order(3, "accepted")}})
                                   : Reply::json(422, Json{{"message", "Bo'lmaydi"}}));
        rig.selectShop(3);
        const Subscription list = rig.container().listen(ordersInboxProvider, [] {});
        const Subscription count = rig.container().listen(incomingOrdersCountProvider, [] {});
        (void)rig.tc->waitForSettled(ordersInboxProvider);
        (void)rig.tc->waitForSettled(incomingOrdersCountProvider);
        if (!succeeds) QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: "_s));
        // Order 3, paid "nasiya", without a comment.
        const auto result = rig.run(changeIncomingOrderStatus(rig.container(), {3, status, u"nasiya"_s, {}}));
        QCOMPARE(result->isSuccess(), succeeds);
        // The change only marks the loaders as stale; their requests run while the rig settles,
        // and are counted after that.
        rig.tc->settle();
        QCOMPARE(rig.service.lastRequest("PATCH", statusRoute)->path, u"api/mobile/shops/3/user-orders/3/status"_s);
        // One request is the first load and the second is the reload, so a refused change leaves
        // it at one.
        QCOMPARE(rig.service.count("GET", incomingRoute), succeeds ? 2 : 1);
        QCOMPARE(rig.service.count("GET", countRoute), succeeds ? 2 : 1);
        QCOMPARE(*debtorReloads, ledgerReloads);
    }

    void canManageUserOrders_data() {
        QTest::addColumn<bool>("owner");
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("may");
        QTest::newRow("owner") << true << false << true;
        QTest::newRow("seller with the right") << false << true << true;
        QTest::newRow("seller") << false << false << false;
    }
    void canManageUserOrders() {
        QFETCH(bool, owner);
        QFETCH(bool, right);
        QFETCH(bool, may);
        Capabilities caps;
        caps.isOwner = owner;
        caps.permissions.manageUserOrders = right;
        // The leading :: is needed, as this test slot has the same name and would hide the
        // function under test.
        QCOMPARE(::canManageUserOrders(caps), may);
    }
};

BEXLORA_TEST(OrdersInboxControllerTest)
#include "orders_inbox_controller_test.moc"
