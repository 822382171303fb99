/*
 * Runs the feed's controller and its access providers against a scripted service, checking both
 * the queries sent and the state that results. Answers are registered on the Rig before a Feed is
 * built, because the Feed constructor already runs the first load. Time is driven by hand: the
 * container's clock releases that first load, while the service's own clock releases delayed
 * answers. The first class covers opening, paging, filters, failures and overtaken loads, the
 * second who may see each source.
 */
#include "features/transactions_feed/transactions_feed_controller.h"

#include "core/state/container.h"
#include "core/state/subscription.h"
#include "features/transactions_feed/transactions_feed_test_support.h"
#include "testkit/pump.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace feedtest;
using namespace feed;

namespace {

// The values follow FeedKey's field order: currency 1, shop 3. filtersReload() relies on currency
// 1 being the opening one.
FeedKey clientKey(std::optional<QString> direction = std::nullopt, FeedPeriod period = FeedPeriod::allTime) {
    return FeedKey{1, std::move(direction), period, 3, FeedSource::client};
}

// Answers each history page with rows[page - 1] rows (none past the end) and fixed totals.
void answerPages(Rig& rig, QList<int> rows) {
    // rows is captured by value because the handler is called long after this function has
    // returned.
    rig.service.handle("GET", clientHistoryRoute, [rows](const devserver::Request& r) {
        const int page = r.queryValue(u"page"_s).toInt();
        // With rows {20, 20}, pages 1 and 2 get 20 rows each and page 3 gets none. A missing page
        // parameter reads as 0 and also gets none.
        const int n = page >= 1 && page <= rows.size() ? rows[page - 1] : 0;
        // Ids start at page * 100, so a row's id tells which page it came from: the first row of
        // page 2 has id 200.
        return devserver::Reply::json(200, Json{{"data", feedRows(n, page * 100)}});
    });
    // Comes back as FeedSummary{200, 500, "UZS"}: chiqim is the first amount there and kirim the
    // second.
    rig.service.reply("GET", clientSummaryRoute,
                      devserver::Reply::json(200, Json{{"kirim", 500}, {"chiqim", 200}, {"currency_code", "UZS"}}));
}

// An opened feed whose first load has been started. It keeps a reference to the Rig, so the Rig
// has to be declared before it and outlive it.
struct Feed {
    Feed(Rig& rig, FeedKey key) : rig(rig), key(std::move(key)) {
        // Uses this->key because the parameter of the same name has been moved from. The
        // subscription keeps the auto-disposed provider in use for as long as the Feed lives.
        keep += rig.container().listen(feedProvider(this->key), [] {});
        // The first load starts at the next turn of the clock.
        testkit::advance(rig.tc->clock(), 0);
        // Lets the answers that are due arrive, so a test normally starts with the first page in
        // the state; a delayed answer leaves it loading.
        rig.tc->settle();
    }
    // Returns a copy, so tests have to fetch it again after each action.
    FeedState state() const { return rig.container().read(feedProvider(key)); }
    FeedController& controller() { return rig.container().notifier(feedProvider(key)); }
    Rig& rig;
    FeedKey key;
    Subscriptions keep;
};

}  // namespace

class FeedControllerTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test feeds these rows to openingDirection() one at a time, matching the two by the _data
    // suffix.
    void openingDirection_data() {
        QTest::addColumn<QString>("direction");  // "-": none
        QTest::addColumn<QString>("sent");       // "-": not sent
        QTest::newRow("none") << u"-"_s << u"-"_s;
        QTest::newRow("all") << u"all"_s << u"-"_s;
        // Letter case counts: the capitals are not taken as kirim, so no direction is sent.
        QTest::newRow("capitals") << u"KIRIM"_s << u"-"_s;
        QTest::newRow("kirim") << u"kirim"_s << u"kirim"_s;
        QTest::newRow("chiqim") << u"chiqim"_s << u"chiqim"_s;
    }
    void openingDirection() {
        QFETCH(QString, direction);
        QFETCH(QString, sent);
        Rig rig;
        rig.signIn();
        // Fixes the end of thisMonth: on 5 March the range runs from 1 to 5 March.
        rig.setToday(QDate(2024, 3, 5));
        answerPages(rig, {3});
        Feed feed(rig, clientKey(direction == u"-" ? std::nullopt : std::optional(direction), FeedPeriod::thisMonth));
        const auto request = rig.service.lastRequest("GET", clientHistoryRoute);
        QVERIFY(request);
        // No direction means the parameter is absent, not sent empty.
        QCOMPARE(request->query.hasQueryItem(u"direction"_s), sent != u"-");
        if (sent != u"-") QCOMPARE(request->queryValue(u"direction"_s), sent);
        // Compares the whole query, which also shows that the totals are asked for without the
        // direction, even when the feed has one.
        QCOMPARE(rig.queryOf("GET", clientSummaryRoute),
                 QStringList({u"currency_id=1"_s, u"start_date=2024-03-01"_s, u"end_date=2024-03-05"_s}));
        const FeedState s = feed.state();
        QVERIFY(!s.isLoading);
        QCOMPARE(s.items.size(), 3);
        QCOMPARE(s.summary, (FeedSummary{200, 500, u"UZS"_s}));
    }

    // A short page ends the data; a full one is followed by one more request.
    void paging() {
        Rig rig;
        rig.signIn();
        // One row short of a full page of 20.
        answerPages(rig, {19});
        {
            // The inner scope ends this feed and its subscription before the second one is opened.
            Feed feed(rig, clientKey());
            QVERIFY(!feed.state().hasMore);
            // Returns at the hasMore check, so the count stays at the single request made on
            // opening.
            rig.run(feed.controller().loadMore());
            QCOMPARE(rig.service.count("GET", clientHistoryRoute), 1);
        }
        // Empties the request log, so what is looked up below belongs to the second feed.
        rig.service.clearRequests();
        answerPages(rig, {20, 20});
        Feed feed(rig, clientKey(u"kirim"_s));
        QVERIFY(feed.state().hasMore);
        rig.run(feed.controller().loadMore());
        const auto request = rig.service.lastRequest("GET", clientHistoryRoute);
        QCOMPARE(request->queryValue(u"page"_s), u"2"_s);
        QCOMPARE(request->queryValue(u"per_page"_s), u"20"_s);
        FeedState s = feed.state();
        QCOMPARE(s.items.size(), 40);
        // Index 20 is the first row after the 20 of page 1; id 200 shows that page 2 was appended
        // behind them and replaced nothing.
        QCOMPARE(s.items[20].id, 200);
        QCOMPARE(s.page, 2);
        // Page 2 was full as well, so a third request stays possible although the script has no
        // more rows.
        QVERIFY(s.hasMore);
        QVERIFY(!s.isLoadingMore);

        // A failed further page keeps the rows and stops paging.
        rig.service.reply("GET", clientHistoryRoute, devserver::Reply::json(500, Json::object()));
        rig.run(feed.controller().loadMore());
        s = feed.state();
        QCOMPARE(s.items.size(), 40);
        QVERIFY(!s.hasMore);
        QVERIFY(s.errorMessage);
        // Counted before and after another loadMore(), to show that the failure has stopped the
        // requests themselves and not just the rows.
        const int asked = rig.service.count("GET", clientHistoryRoute);
        rig.run(feed.controller().loadMore());
        QCOMPARE(rig.service.count("GET", clientHistoryRoute), asked);
    }

    // Follows the number of history requests through each filter change. A real change adds one,
    // while the same currency and custom without a range add none: 1 on opening, 3 after two
    // toggles, 4 after the new currency.
    void filtersReload() {
        Rig rig;
        rig.signIn();
        rig.setToday(QDate(2024, 3, 5));
        answerPages(rig, {2});
        Feed feed(rig, clientKey());
        auto history = [&] { return rig.service.count("GET", clientHistoryRoute); };
        auto sentDirection = [&] {
            const auto r = rig.service.lastRequest("GET", clientHistoryRoute);
            // "-" stands for a parameter that was not sent, as in the openingDirection() rows.
            return r->query.hasQueryItem(u"direction"_s) ? r->queryValue(u"direction"_s) : u"-"_s;
        };
        QCOMPARE(history(), 1);
        rig.run(feed.controller().toggleDirection(u"chiqim"_s));
        QCOMPARE(history(), 2);
        QCOMPARE(sentDirection(), u"chiqim"_s);
        QCOMPARE(feed.state().direction, u"chiqim"_s);
        // The same direction a second time clears the filter, and that too has to reload.
        rig.run(feed.controller().toggleDirection(u"chiqim"_s));
        QCOMPARE(history(), 3);
        QCOMPARE(sentDirection(), u"-"_s);
        QCOMPARE(feed.state().direction, std::nullopt);

        rig.run(feed.controller().setCurrency(1));
        QCOMPARE(history(), 3);
        rig.run(feed.controller().setCurrency(2));
        QCOMPARE(history(), 4);
        // The key still says currency 1; the 2 shows that requests take the currency from the
        // state.
        QCOMPARE(rig.service.lastRequest("GET", clientSummaryRoute)->queryValue(u"currency_id"_s), u"2"_s);

        // Returns before the state is touched, so neither the period nor the request count
        // changes.
        rig.run(feed.controller().setPeriod(FeedPeriod::custom));
        QCOMPARE(history(), 4);
        const FeedDateRange picked{QDate(2023, 1, 2), QDate(2023, 2, 3)};
        rig.run(feed.controller().setPeriod(FeedPeriod::custom, picked));
        QCOMPARE(feed.state().range, picked);
        QCOMPARE(rig.service.lastRequest("GET", clientHistoryRoute)->queryValue(u"start_date"_s), u"2023-01-02"_s);
        rig.run(feed.controller().setPeriod(FeedPeriod::thisMonth));
        // Were the picked range kept, it would win over the period and the dates below would still
        // be those of 2023.
        QCOMPARE(feed.state().range, std::nullopt);
        QCOMPARE(rig.service.lastRequest("GET", clientHistoryRoute)->queryValue(u"start_date"_s), u"2024-03-01"_s);
        QCOMPARE(rig.service.lastRequest("GET", clientHistoryRoute)->queryValue(u"end_date"_s), u"2024-03-05"_s);
    }

    void failures() {
        Rig rig;
        rig.signIn();
        answerPages(rig, {2});
        Feed feed(rig, clientKey());
        // Good totals come first, so that the failing load below has something to keep.
        QCOMPARE(feed.state().summary, (FeedSummary{200, 500, u"UZS"_s}));

        // Failed totals keep the old ones; the rows still load.
        rig.service.reply("GET", clientSummaryRoute, devserver::Reply::json(500, Json::object()));
        rig.run(feed.controller().load());
        FeedState s = feed.state();
        QCOMPARE(s.summary, (FeedSummary{200, 500, u"UZS"_s}));
        QCOMPARE(s.items.size(), 2);
        // The rows arrived after the totals had failed, and their success does not wipe the
        // message.
        QVERIFY(s.errorMessage);

        // A failed first page: no rows, no paging; the next load clears the error.
        rig.service.reply("GET", clientHistoryRoute,
                          devserver::Reply::json(200, Json{{"data", {{{"id", 1}, {"amount", "100"}}}}}));
        // The reply has status 200, but its row cannot be read, which fails the whole page. The
        // totals still fail too; the page's message is the one left, being written last.
        rig.run(feed.controller().load());
        s = feed.state();
        QVERIFY(s.items.isEmpty());
        QVERIFY(!s.hasMore);
        QCOMPARE(s.errorMessage, u"Kechirasiz, noma'lum xatolik yuz berdi"_s);
        // Restores both routes. With the totals still failing, the error would be set again and
        // the check below could not pass.
        answerPages(rig, {1});
        rig.run(feed.controller().load());
        QCOMPARE(feed.state().errorMessage, std::nullopt);
        QCOMPARE(feed.state().items.size(), 1);
    }

    // Only the newest load writes: a slow answer to an older query is dropped.
    void staleLoadDropped() {
        Rig rig;
        rig.signIn();
        // The unfiltered query is answered 1000 ms late and the kirim one at once, so the older
        // load finishes after the newer one.
        rig.service.handle("GET", clientHistoryRoute, [](const devserver::Request& r) {
            if (r.queryValue(u"direction"_s) == u"kirim")
                return devserver::Reply::json(200, Json{{"data", feedRows(1)}});
            return devserver::Reply::json(200, Json{{"data", feedRows(20)}}).after(1000);
        });
        rig.service.reply("GET", clientSummaryRoute, devserver::Reply::json(200, Json::object()));
        Feed feed(rig, clientKey());
        // The constructor has settled, yet the first load still waits for its rows.
        QVERIFY(feed.state().isLoading);
        // Starts the second load while the first waits, and completes it with one row.
        rig.run(feed.controller().toggleDirection(u"kirim"_s));
        QCOMPARE(feed.state().items.size(), 1);
        // Moves past the 1000 ms, so the old answer really arrives and has to be turned away by
        // the generation check.
        testkit::advance(rig.serviceClock, 1500);
        rig.tc->settle();
        const FeedState s = feed.state();
        // Had the late answer been written, there would be 20 rows here and hasMore would be true.
        QCOMPARE(s.items.size(), 1);
        QVERIFY(!s.isLoading);
        QVERIFY(!s.hasMore);
    }
};

class FeedAccessTest : public QObject {
    Q_OBJECT
private:
    // Settles first, so an answer that is already due is counted before the access is read.
    static std::optional<bool> access(Rig& rig, FeedSource source) {
        rig.tc->settle();
        return rig.container().read(feedSourceAccessProvider(source));
    }

private slots:
    void sellerPermissions_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QByteArray>("permissions");
        // The order has to be that of allFeedSources, since sellerPermissions() pairs the two by
        // index.
        QTest::addColumn<QList<int>>("open");  // client, supplier, employee; -1 unknown
        QTest::newRow("seller without statistics")
            << u"seller"_s << R"({"view-statistics":false,"view-employees":true})"_ba << QList<int>{0, 0, 1};
        // view-employees is missing from the map, and a missing key counts as not allowed.
        QTest::newRow("seller with statistics")
            << u"seller"_s << R"({"view-statistics":true})"_ba << QList<int>{1, 1, 0};
        // The number 1 and the string "true" are both refused, so neither opens a source.
        QTest::newRow("only the literal true counts")
            << u"seller"_s << R"({"view-statistics":1,"view-employees":"true"})"_ba << QList<int>{0, 0, 0};
        // The account's own type does not open a shop it only sells in.
        QTest::newRow("owner account selling here")
            << u"OWNER"_s << R"({"view-statistics":false,"view-employees":true})"_ba << QList<int>{0, 0, 1};
    }
    void sellerPermissions() {
        QFETCH(QString, account);
        QFETCH(QByteArray, permissions);
        QFETCH(QList<int>, open);
        Rig rig;
        rig.service.reply(
            "GET", permissionsRoute,
            devserver::Reply::json(200, Json{{"data", {{"permissions", Json::parse(permissions.toStdString())}}}}));
        // The first argument is the role in the shop, the second the account's own type; the last
        // row sets them against each other.
        rig.selectShopAs("SELLER", account);
        Subscriptions keep;
        // Listening to all three keeps the auto-disposed providers alive while the request runs.
        for (FeedSource s : allFeedSources) keep += rig.container().listen(feedSourceAccessProvider(s), [] {});
        // Access is none until the permissions are in, so the clock is run until there is an
        // answer, and the test fails if none comes.
        QVERIFY(testkit::runUntil(rig.tc->clock(), [&] {
            return rig.container().read(feedSourceAccessProvider(FeedSource::client)).has_value();
        }));
        // Compared as optionals, so an unknown access does not pass for a refused one.
        for (int i = 0; i < 3; ++i) QCOMPARE(access(rig, allFeedSources[i]), std::optional<bool>(open[i] == 1));
    }

    void ownerSeesAllWithoutAsking() {
        Rig rig;
        // Gives a request an answer, should one be made, so that the count at the end is what
        // decides the test.
        rig.service.reply("GET", permissionsRoute, devserver::Reply::json(200, Json::object()));
        // The reverse of the owner account that only sells: here the shop's role is owner and the
        // account is a seller's.
        rig.selectShopAs("OWNER", u"seller"_s);
        Subscriptions keep;
        for (FeedSource s : allFeedSources) keep += rig.container().listen(feedSourceAccessProvider(s), [] {});
        for (FeedSource s : allFeedSources) QCOMPARE(access(rig, s), std::optional<bool>(true));
        // For an owner the access provider returns before it watches the permissions. Listening to
        // them directly makes that provider run as well, and shows that it skips the request by
        // itself.
        keep += rig.container().listen(feedSellerPermissionsProvider, [] {});
        rig.tc->settle();
        QCOMPARE(rig.service.count("GET", permissionsRoute), 0);
    }

    // After a failed read the answer has to be a definite false: none would leave the sources
    // looking as if they were still loading.
    void failedReadCloses() {
        Rig rig;
        rig.service.reply("GET", permissionsRoute, devserver::Reply::json(500, Json::object()));
        rig.selectShopAs("SELLER", u"seller"_s);
        Subscriptions keep;
        for (FeedSource s : allFeedSources) keep += rig.container().listen(feedSourceAccessProvider(s), [] {});
        // Waits on one source only; the three share a single permissions provider, so its failure
        // settles them all.
        QVERIFY(testkit::runUntil(rig.tc->clock(), [&] {
            return rig.container().read(feedSourceAccessProvider(FeedSource::employee)).has_value();
        }));
        for (FeedSource s : allFeedSources) QCOMPARE(access(rig, s), std::optional<bool>(false));
    }
};

// The .moc include below is needed because these Q_OBJECT classes are defined in a .cpp and not in
// a header.
BEXLORA_TEST(FeedControllerTest)
BEXLORA_TEST(FeedAccessTest)
#include "transactions_feed_controller_test.moc"
