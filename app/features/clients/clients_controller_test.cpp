/*
 * Drives the clients query, its loader and the helpers that invalidate the client and debtor lists
 * against a fake service, and judges them mostly by the requests that arrive. Each test builds its
 * own rig, selects a shop and steps the test container until the loaders settle. A reply has to be
 * planted before the load that is to consume it. Where reloads are expected a subscription is held
 * meanwhile, because the clients loader is auto-disposed.
 */
#include "features/clients/clients_controller.h"

#include "features/clients/clients_test_support.h"
#include "features/debtors/debtors_controller.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using clientstest::Reply;

namespace {
using ClientQueryItems = QList<QPair<QString, QString>>;

const QString clientListPath = u"api/mobile/clients/search"_s;

// The clients page and every loader of the debtors home, listened to.
struct ListsWatch {
    // The callbacks are empty because the subscriptions serve only to keep the five loaders in
    // use, so that an invalidation makes them load again.
    explicit ListsWatch(ProviderContainer& c)
        : clients(c.listen(clientsProvider, [] {})),
          debtors(c.listen(debtorsProvider, [] {})),
          directory(c.listen(debtorsDirectoryProvider, [] {})),
          total(c.listen(shopDebtTotalProvider, [] {})),
          folders(c.listen(clientFoldersProvider, [] {})) {}
    bool loaded(ProviderContainer& c) const {
        return !c.read(clientsProvider).isLoading() && !c.read(debtorsProvider).isLoading() &&
               !c.read(debtorsDirectoryProvider).isLoading() && !c.read(shopDebtTotalProvider).isLoading() &&
               !c.read(clientFoldersProvider).isLoading();
    }
    Subscription clients, debtors, directory, total, folders;
};
}  // namespace

class ClientsStateTest : public QObject {
    Q_OBJECT
private slots:
    void theQueryFollowsSearchPageAndShop() {
        clientstest::Rig rig;
        rig.selectShop();
        ProviderContainer& c = rig.container();
        // Held to the end of the test, so that the loader follows the query changes below without
        // being read again.
        const Subscription keep = c.listen(clientsProvider, [] {});
        QVERIFY(rig.tc->waitForSettled(clientsProvider).hasValue());
        QCOMPARE(rig.lastQuery(clientListPath),
                 (ClientQueryItems{{u"shop_id"_s, u"3"_s}, {u"page"_s, u"1"_s}, {u"include_balances"_s, u"true"_s}}));

        // Page 3 comes first so that the search has a page to reset: the query goes from page 3
        // without text to page 1 with "Ali", and the later setPage(2) keeps that text.
        rig.query().setPage(3);
        rig.query().setSearch(u"  Ali "_s);
        QCOMPARE(c.read(clientsQueryProvider), (ClientsQuery{1, u"Ali"_s}));
        rig.query().setPage(2);
        QCOMPARE(c.read(clientsQueryProvider), (ClientsQuery{2, u"Ali"_s}));
        // Every request of the burst is answered before the next step, so the last one to
        // arrive is the next step's own; the burst's may arrive in any order.
        const auto allAnswered = [&] {
            // The loader can be done with its newest answer while an older request is still on the
            // wire, so the work in flight has to reach zero as well.
            return !c.read(clientsProvider).isLoading() && rig.tc->clock().realWorkInFlight() == 0;
        };
        QVERIFY(rig.tc->runUntil(allAnswered));
        const ClientQueryItems pageTwo{
            {u"shop_id"_s, u"3"_s}, {u"page"_s, u"2"_s}, {u"search"_s, u"Ali"_s}, {u"include_balances"_s, u"true"_s}};
        bool askedForPageTwo = false;
        // Searched among all the requests instead of taking the last one, which may belong to an
        // earlier step of the burst.
        for (const testkit::Request& r : rig.service.requests("GET", clientListPath))
            askedForPageTwo = askedForPageTwo || r.query.queryItems(QUrl::FullyDecoded) == pageTwo;
        QVERIFY(askedForPageTwo);
        // A blank text trims to nothing, and the request then carries no search item at all, not
        // an empty one.
        rig.query().setSearch(u" "_s);
        QVERIFY(rig.tc->runUntil(allAnswered));
        QCOMPARE(rig.lastQuery(clientListPath),
                 (ClientQueryItems{{u"shop_id"_s, u"3"_s}, {u"page"_s, u"1"_s}, {u"include_balances"_s, u"true"_s}}));

        // There is no wait between the search and the switch to shop 7: the switch has to drop
        // "Vali" even when its request may not have been answered yet.
        rig.query().setSearch(u"Vali"_s);
        rig.selectShop(7);
        QVERIFY(rig.tc->runUntil(allAnswered));
        QCOMPARE(c.read(clientsQueryProvider), ClientsQuery{});
        QCOMPARE(rig.lastQuery(clientListPath),
                 (ClientQueryItems{{u"shop_id"_s, u"7"_s}, {u"page"_s, u"1"_s}, {u"include_balances"_s, u"true"_s}}));
    }

    // A new shop list that keeps the selected shop's id changes nothing.
    void theSameShopAgainKeepsTheQuery() {
        clientstest::Rig rig;
        rig.selectShop();
        ProviderContainer& c = rig.container();
        rig.query().setSearch(u"Ali"_s);
        // The reply keeps id 3 and changes only the name, so the selected shop's data differs
        // while the id that the query watches does not.
        rig.service.reply("GET", u"api/mobile/shops/user-shops"_s,
                          Reply::json(200, Json{{"data", {{{"id", 3}, {"name", "Uch (yangi)"}}}}}));
        c.invalidate(userShopsProvider);
        rig.tc->waitForSettled(userShopsProvider);
        rig.tc->settle();
        // Shows that the new list really took effect; without this check the kept search would
        // prove nothing.
        QCOMPARE(c.read(selectedShopProvider)->name, std::optional<QString>(u"Uch (yangi)"_s));
        QCOMPARE(c.read(clientsQueryProvider).search, u"Ali"_s);
    }

    void withoutAShopThePageIsEmpty() {
        clientstest::Rig rig;
        // With no shop in the list there is none to select, so the loader returns its empty page
        // before it reaches the repository, and the request count stays 0.
        rig.service.reply("GET", u"api/mobile/shops/user-shops"_s, Reply::json(200, Json{{"data", Json::array()}}));
        rig.selectShop();
        QCOMPARE(rig.tc->waitForSettled(clientsProvider).value(), Paged<ShopClient>{});
        QCOMPARE(rig.count(clientListPath), 0);
    }

    void aRowWithATextIdFailsTheLoad() {
        clientstest::Rig rig;
        // The first load gets a good row and the reload gets an id written as text, so the failure
        // meets a loader that already has a value to keep.
        rig.service.sequence("GET", clientListPath,
                             {Reply::json(200, Json{{"data", {clientstest::clientRow(4, "Ali")}}}),
                              Reply::json(200, Json::parse(R"({"data": [{"id": "5"}]})"))});
        rig.selectShop();
        QCOMPARE(rig.tc->waitForSettled(clientsProvider).value().data.size(), 1);
        rig.container().invalidate(clientsProvider);
        const AsyncValue<Paged<ShopClient>> failed = rig.tc->waitForSettled(clientsProvider);
        QVERIFY(failed.hasError());
        QCOMPARE(failed.error().kind, ApiFailureKind::unknown);
        QCOMPARE(failed.value().data[0].id, 4);  // what was shown stays
    }

    // Each helper reloads exactly the loaders it names: one request each, and nothing else.
    void eachInvalidationReloadsItsOwnLoaders_data() {
        QTest::addColumn<bool>("clientLists");  // else the debtor lists
        QTest::addColumn<QStringList>("reloaded");
        QTest::newRow("client lists") << true
                                      << QStringList{u"clients/search"_s, u"shops/3/shop-clients"_s,
                                                     u"shops/3/debts"_s};
        QTest::newRow("debtor lists") << false
                                      << QStringList{u"shops/3/shop-clients"_s, u"shops/3/clients-directory"_s,
                                                     u"shops/3/debts"_s, u"shops/3/client-folders"_s};
    }
    void eachInvalidationReloadsItsOwnLoaders() {
        QFETCH(bool, clientLists);
        QFETCH(QStringList, reloaded);
        clientstest::Rig rig;
        rig.selectShop();
        ProviderContainer& c = rig.container();
        const ListsWatch watch(c);
        QVERIFY(rig.tc->runUntil([&] { return watch.loaded(c); }));
        rig.tc->settle();
        // The first loads are finished and their requests forgotten here, so that what is counted
        // below comes from the invalidation alone.
        rig.service.clearRequests();

        if (clientLists)
            invalidateClientLists(c);
        else
            invalidateDebtorLists(c);
        QVERIFY(rig.tc->runUntil([&] { return watch.loaded(c); }));
        rig.tc->settle();
        QStringList arrived;
        for (const testkit::Request& r : rig.service.requests())
            arrived.push_back(devserver::FakeServer::normalisedPath(r.path).mid(4));  // without "api/"
        // Both lists are sorted because the order of arrival is not fixed. Comparing whole lists,
        // not sets, also catches a loader that asks twice.
        arrived.sort();
        reloaded.sort();
        QCOMPARE(arrived, reloaded);
    }
};

BEXLORA_TEST(ClientsStateTest)
#include "clients_controller_test.moc"
