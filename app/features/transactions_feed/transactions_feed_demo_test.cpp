/*
 * Checks the feed's repository and state holder against the demo service instead of canned
 * replies. The first test gathers whole feeds page by page and checks the rows against each other
 * and against the service's own summary, so no demo figure is written down here. The second drives
 * the state holder through its provider while a demo route makes further pages fail, then lets it
 * recover. Both need the same preparation before the first read: a signed-in rig, the clock set to
 * the present day, and the owned shop selected.
 */
#include "features/transactions_feed/transactions_feed_controller.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/state/container.h"
#include "core/state/subscription.h"
#include "core/time/clock.h"
#include "devserver/demo/transactions_feed.h"
#include "devserver/demo/world.h"
#include "features/transactions_feed/transactions_feed_test_support.h"
#include "shared/format/calendar_days.h"
#include "testkit/pump.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include <cmath>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace feedtest;
using namespace feed;

namespace {
// Every row of one feed of the owned shop, page by page.
QList<FeedItem> everyRow(Rig& rig, FeedSource source, std::optional<QString> direction = std::nullopt) {
    QList<FeedItem> all;
    // The bound ends the loop even if the service kept answering full pages; rows past page 200
    // would be left out.
    for (int page = 1; page <= 200; ++page) {
        const auto result = rig.run(rig.repo().getHistory(devserver::demoOwnedShopId, source, 1, direction,
                                                          u"2000-01-01"_s, u"2100-01-01"_s, page));
        // A failed page drops the rows gathered so far, so a caller sees an empty list and not a
        // partial one that could pass for the whole feed.
        if (!result->isSuccess()) return {};
        all += result->data();
        // A page shorter than feedPageSize is the last. When the rows fill their pages exactly,
        // one more request brings an empty page and ends the loop.
        if (result->data().size() < feedPageSize) break;
    }
    return all;
}

// Amounts carry no sign, the direction does: rows of kirim 100, chiqim 40 and kirim 5 total 105
// for "kirim" and 40 for "chiqim".
double total(const QList<FeedItem>& rows, const char16_t* direction) {
    double sum = 0;
    for (const FeedItem& row : rows)
        if (row.direction == QStringView(direction)) sum += row.amount;
    return sum;
}
}  // namespace

// The readers and the feed holder over what the demo service answers for the owned shop.
class TransactionsFeedDemoTest : public QObject {
    Q_OBJECT
private slots:
    void theOwnedShopsFeeds() {
        Rig rig(true);
        rig.signIn();
        rig.setToday(format::localDay(Clock::system().nowMs()));
        rig.selectShop(devserver::demoOwnedShopId);

        const QList<FeedItem> clients = everyRow(rig, FeedSource::client);
        // More than one page is required, so the checks below cover rows from beyond the first
        // page. An empty list after a failed request stops here too.
        QVERIFY(clients.size() > feedPageSize);
        bool saleDebt = false;
        for (const FeedItem& row : clients) {
            QVERIFY(row.direction == u"kirim"_s || row.direction == u"chiqim"_s);
            QVERIFY(row.amount > 0);
            // A deleted client takes its entries with it: every row is of a client still there.
            QVERIFY(!row.clientDeleted && row.clientName && !row.clientName->isEmpty());
            // Profit may appear on chiqim rows alone. The flag proves that at least one row had
            // it; otherwise this check could pass without ever running.
            if (row.profit) {
                QCOMPARE(row.direction, u"chiqim"_s);
                saleDebt = true;
            }
        }
        QVERIFY(saleDebt);
        // Newest first.
        QVERIFY(clients.first().date >= clients.last().date);

        const QList<FeedItem> incomes = everyRow(rig, FeedSource::client, u"kirim"_s);
        // The service's direction filter must find as many rows as counting them by hand in the
        // unfiltered list.
        QCOMPARE(incomes.size(), std::count_if(clients.begin(), clients.end(),
                                               [](const FeedItem& r) { return r.direction == u"kirim"_s; }));
        const FeedSummary sums = rig.run(rig.repo().getSummary(devserver::demoOwnedShopId, FeedSource::client, 1,
                                                               u"2000-01-01"_s, u"2100-01-01"_s))
                                     ->data();
        QCOMPARE(sums.currencyCode, u"UZS"_s);
        // The totals are floating-point sums that may have been added up in another order, hence
        // the tolerance. The summary is asked for the same dates as everyRow uses, or the two
        // would cover different rows.
        QVERIFY(std::fabs(sums.kirim - total(clients, u"kirim")) < 0.01);
        QVERIFY(std::fabs(sums.chiqim - total(clients, u"chiqim")) < 0.01);

        const QList<FeedItem> suppliers = everyRow(rig, FeedSource::supplier);
        QVERIFY(!suppliers.isEmpty());
        // A missing id becomes 0 and fails the same check as an id of zero.
        for (const FeedItem& row : suppliers) QVERIFY(row.clientId.value_or(0) > 0);
        // The employees' records come from the employees' book.
        QVERIFY(!rig.run(rig.repo().getHistory(devserver::demoOwnedShopId, FeedSource::employee, 1, std::nullopt,
                                               u"2000-01-01"_s, u"2100-01-01"_s, 1))
                     ->data()
                     .isEmpty());
    }

    // With the switch on, a further page fails: the rows shown stay and paging stops.
    void aFailingFurtherPageKeepsTheRows() {
        Rig rig(true);
        rig.signIn();
        rig.setToday(format::localDay(Clock::system().nowMs()));
        rig.selectShop(devserver::demoOwnedShopId);
        const auto flip = [&](bool fail) {
            const QString path = devserver::demoFeedSwitchRoute;
            auto call = [path, fail](RequestClient& c) { return c.post(path, Json{{"further_pages_fail", fail}}); };
            auto ignore = [](const Json&) { return Unit{}; };
            QVERIFY(rig.run(rig.container().read(apiClientProvider).call(call, ignore))->isSuccess());
        };
        flip(true);
        // The listener, the reads and the notifier calls below all use this one key, so that they
        // reach the same feed.
        const FeedKey key{1, std::nullopt, FeedPeriod::allTime, devserver::demoOwnedShopId, FeedSource::client};
        Subscriptions keep;
        keep += rig.container().listen(feedProvider(key), [] {});
        // Nobody calls load() here: listening, then running the clock and settling the pending
        // work, is enough to bring in the first page.
        testkit::advance(rig.tc->clock(), 0);
        rig.tc->settle();
        QCOMPARE(rig.container().read(feedProvider(key)).items.size(), feedPageSize);
        // The expected log line has to be announced before the call that writes it, and QtTest
        // fails the test if it never comes.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: .*history"_s));
        rig.run(rig.container().notifier(feedProvider(key)).loadMore());
        const FeedState s = rig.container().read(feedProvider(key));
        QCOMPARE(s.items.size(), feedPageSize);
        QVERIFY(!s.hasMore);
        QCOMPARE(s.errorMessage, std::optional(u"Amallarni yuklab bo'lmadi"_s));
        flip(false);
        // The failed page left hasMore false, so the feed is loaded anew before more is asked for.
        // The first page and one further page then make 2 * feedPageSize rows.
        rig.run(rig.container().notifier(feedProvider(key)).load());
        rig.run(rig.container().notifier(feedProvider(key)).loadMore());
        QCOMPARE(rig.container().read(feedProvider(key)).items.size(), 2 * feedPageSize);
    }
};

BEXLORA_TEST(TransactionsFeedDemoTest)
#include "transactions_feed_demo_test.moc"
