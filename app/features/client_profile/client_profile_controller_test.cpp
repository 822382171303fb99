/*
 * Runs the client profile's providers and write functions against a scripted service and checks
 * both the values shown and the requests sent. A case builds a Rig, scripts answers, selects the
 * shop, then opens providers through subscriptions or waits for them to settle. An answer has to
 * be scripted before the load that asks for it, and a subscription has to be held for as long as
 * its provider should stay open. Reloads are proved by request counts taken before and after an
 * action, with the clock advanced in between so that the loads can finish.
 */
#include "features/client_profile/client_profile_controller.h"

#include "core/permissions/capabilities.h"
#include "features/client_profile/client_profile_test_support.h"
#include "features/clients/clients_controller.h"
#include "features/debtors/debtors_controller.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using testkit::Reply;

namespace {
using profiletest::clientId;

// Builds the client card's answer. A missing preferred currency or an empty list leaves its key
// out altogether, with no null or empty array sent: cardJson(3, {1, 2}) carries
// preferred_currency_id 3 and enabled_currency_ids [1,2], while cardJson(nullopt, {}) carries just
// id and name.
Json cardJson(std::optional<qint64> preferred, const QList<qint64>& enabled) {
    Json data{{"id", clientId}, {"name", "Ali"}};
    if (preferred) data["preferred_currency_id"] = *preferred;
    if (!enabled.isEmpty()) {
        Json ids = Json::array();
        for (qint64 id : enabled) ids.push_back(id);
        data["enabled_currency_ids"] = ids;
    }
    return Json{{"data", data}};
}

// Settles before reading, so that a change made right before the call, such as a pick, is
// reflected in the value returned.
qint64 shownCurrency(profiletest::Rig& rig) {
    rig.tc->settle();
    return rig.container().read(effectiveCurrencyIdProvider(clientId));
}

// Keeps the order of the list, so comparing the result checks the order of the currencies as well
// as which ones are there.
QList<qint64> idsOf(const QList<CurrencyInfo>& currencies) {
    QList<qint64> ids;
    for (const CurrencyInfo& c : currencies) ids.push_back(c.id);
    return ids;
}

// Requests per route, for the routes the ledger's loaders use.
struct LedgerRoutes {
    // The entries above the inner comment are reloaded by one of the invalidation helpers under
    // test; those below it must keep their counts. Client 8 stands for a client other than the one
    // being invalidated. A loader added to a helper needs its route here, or its reload goes
    // unnoticed.
    QList<QPair<QByteArray, QString>> routes{{"GET", profiletest::clientPath()},
                                             {"GET", u"api/mobile/clients/7/summary"_s},
                                             {"GET", u"api/mobile/clients/8/summary"_s},
                                             {"GET", u"api/mobile/clients/history/7"_s},
                                             {"GET", u"api/mobile/debts/31"_s},
                                             {"GET", u"api/mobile/repayments/40"_s},
                                             {"GET", u"api/mobile/sms/client/7/debts"_s},
                                             {"GET", u"api/mobile/shops/5/shop-clients"_s},
                                             {"GET", u"api/mobile/shops/5/debts"_s},
                                             // Loaders no helper names:
                                             {"GET", u"api/mobile/sms/client/7/actions"_s},
                                             {"GET", u"api/mobile/sms/client/7/installments"_s},
                                             {"GET", u"api/mobile/shops/5/user-orders/incoming"_s},
                                             {"GET", u"api/mobile/shops/5/clients-directory"_s},
                                             {"GET", u"api/mobile/currencies"_s},
                                             {"GET", u"api/mobile/shops/5"_s}};

    // Keyed by path alone, so two methods on one path would overwrite each other; all routes here
    // are GET. QMap iterates in key order, and the expected lists in the invalidation test rely on
    // that.
    QMap<QString, int> counts(const profiletest::Rig& rig) const {
        QMap<QString, int> out;
        for (const auto& [method, path] : routes) out[path] = rig.service.count(method, path);
        return out;
    }
};
}  // namespace

// Checks which currency a client's page shows: the user's pick first, then the client's preferred
// currency, then the shop's, each of the latter two only if it is among the client's currencies,
// then the first of the client's. With nothing loaded it is 1.
class EffectiveCurrencyTest : public QObject {
    Q_OBJECT
private slots:
    void thePickThePreferredThenTheShops_data() {
        QTest::addColumn<int>("preferred");  // 0: none
        QTest::addColumn<QList<qint64>>("clientCurrencies");
        QTest::addColumn<int>("shopCurrency");
        QTest::addColumn<int>("shown");
        // Both 2 and 1 are in {1, 2}, so this row shows that the preferred currency goes before
        // the shop's.
        QTest::newRow("preferred among the client's") << 2 << QList<qint64>{1, 2} << 1 << 2;
        QTest::newRow("preferred not theirs, shop currency is") << 3 << QList<qint64>{1, 2} << 1 << 1;
        // Neither 3 nor 5 is in {1, 2}, so the choice falls to the first entry, 1.
        QTest::newRow("neither is theirs: the first") << 3 << QList<qint64>{1, 2} << 5 << 1;
        QTest::newRow("no preferred, shop not theirs") << 0 << QList<qint64>{2, 3} << 1 << 2;
        // With no enabled ids on the card, the client's currencies fall back to what the shop
        // offers, here just 5.
        QTest::newRow("no preferred, the shop's") << 0 << QList<qint64>{} << 5 << 5;
    }
    void thePickThePreferredThenTheShops() {
        QFETCH(int, preferred);
        QFETCH(QList<qint64>, clientCurrencies);
        QFETCH(int, shopCurrency);
        QFETCH(int, shown);
        profiletest::Rig rig;
        rig.shopInfo(shopCurrency, {shopCurrency});
        // The row's 0 becomes nullopt, so the card omits the preferred currency and does not name
        // a currency 0.
        rig.answer("GET", profiletest::clientPath(),
                   cardJson(preferred ? std::optional<qint64>(preferred) : std::nullopt, clientCurrencies));
        rig.selectShop();
        // Held so that the provider stays open until the release further down, which is itself
        // part of the check.
        Subscription keep = rig.container().listen(effectiveCurrencyIdProvider(clientId), [] {});
        rig.tc->waitForSettled(clientCurrenciesProvider(clientId));
        QCOMPARE(shownCurrency(rig), qint64(shown));

        // A pick wins over everything, and is kept while the program runs.
        rig.container().notifier(selectedCurrencyProvider(clientId)).set(3);
        // In the first three rows the client has only {1, 2}, so a pick of 3 stands without being
        // checked against the client's currencies.
        QCOMPARE(shownCurrency(rig), 3);
        // Drops the only subscription the test holds and settles, so the next comparison shows
        // that the pick outlives the page that listened to it.
        keep = {};
        rig.tc->settle();
        QCOMPARE(shownCurrency(rig), 3);
    }

    // Covers the time between the card's arrival and the catalogue's. Preferred 3 is not among the
    // client's {1, 2}, but that can't be known before the catalogue is there, so 3 is shown at
    // first. Once the list loads, 3 drops out, the shop's 5 is not in it either, and the first
    // entry, 1, takes over.
    void aPreferredCurrencyStandsWhileTheClientsCurrenciesLoad() {
        profiletest::Rig rig;
        rig.shopInfo(5, {5});
        // The catalogue's answer is held back by 5000 on the service clock, while the card comes
        // at once. That gap is what the test looks into.
        rig.catalogue({1, 2, 3, 5}, 5000);
        rig.answer("GET", profiletest::clientPath(), cardJson(3, {1, 2}));
        rig.selectShop();
        Subscription keep = rig.container().listen(effectiveCurrencyIdProvider(clientId), [] {});
        rig.tc->waitForSettled(clientInfoProvider(clientId));
        // Confirms that the list is still loading; if it were there already, the next comparison
        // would not be about the loading state.
        QVERIFY(!rig.container().read(clientCurrenciesProvider(clientId)).hasValue());
        QCOMPARE(shownCurrency(rig), 3);

        rig.serviceClock.advance(5000);
        // Advancing the service clock only makes the answer due. The container still has to take
        // it in, hence the wait for the value.
        QVERIFY(rig.tc->runUntil([&] { return rig.container().read(clientCurrenciesProvider(clientId)).hasValue(); }));
        QCOMPARE(idsOf(rig.container().read(clientCurrenciesProvider(clientId)).value()), (QList<qint64>{1, 2}));
        QCOMPARE(shownCurrency(rig), 1);
    }

    // Without a shop the card is asked for under shop id 0. Card and catalogue both fail here, so
    // there is no preferred currency, no list and no shop currency to choose from, and 1 is the
    // last resort.
    void withoutShopOrCardTheShownCurrencyIsOne() {
        profiletest::Rig rig(false);
        rig.service.reply("GET", profiletest::clientPath(clientId, 0), Reply::empty(500));
        rig.service.reply("GET", u"api/mobile/currencies"_s, Reply::empty(500));
        rig.selectShop();
        Subscription keep = rig.container().listen(effectiveCurrencyIdProvider(clientId), [] {});
        rig.tc->advance(5000);
        QVERIFY(!rig.container().read(clientCurrenciesProvider(clientId)).hasValue());
        QCOMPARE(shownCurrency(rig), 1);
    }
};

// Checks how a client's currencies are built from the card's enabled ids and the catalogue, and
// how the balances then ask for one summary per currency, in the same order.
class ClientCurrenciesTest : public QObject {
    Q_OBJECT
private slots:
    void theClientsOwnCurrenciesComeFromTheCatalogue_data() {
        QTest::addColumn<QList<qint64>>("enabled");
        QTest::addColumn<QList<qint64>>("currencies");
        // The client's list isn't cut down to what the shop offers: 2 stays although the shop
        // doesn't have it.
        QTest::newRow("one the shop lacks") << QList<qint64>{2} << QList<qint64>{2};
        // The card says 5 then 1, the result is 1 then 5: the catalogue sets the order and the
        // card only selects.
        QTest::newRow("catalogue order") << QList<qint64>{5, 1} << QList<qint64>{1, 5};
        // Id 99 matches nothing in the catalogue, which leaves an empty selection. That is treated
        // like a card without enabled ids, so the result is the same {1} as in the next row.
        QTest::newRow("unknown to the catalogue") << QList<qint64>{99} << QList<qint64>{1};
        QTest::newRow("none") << QList<qint64>{} << QList<qint64>{1};
    }
    void theClientsOwnCurrenciesComeFromTheCatalogue() {
        QFETCH(QList<qint64>, enabled);
        QFETCH(QList<qint64>, currencies);
        profiletest::Rig rig;
        rig.answer("GET", profiletest::clientPath(), cardJson(std::nullopt, enabled));
        // Echoes the requested currency back as the balance, so currency 5 answers "-5". Each
        // balance thereby tells which request it came from, and the loop at the end can check that
        // the balances line up with the currencies.
        rig.service.handle("GET", u"api/mobile/clients/7/summary"_s, [](const testkit::Request& r) {
            return Reply::json(200,
                               Json{{"data", {{"left_balance", "-" + r.queryValue(u"currency_id"_s).toStdString()}}}});
        });
        rig.selectShop();
        // The card is loaded and kept open first, since the enabled ids that decide which
        // summaries are requested come with it.
        Subscription card = rig.container().listen(clientInfoProvider(clientId), [] {});
        rig.tc->waitForSettled(clientInfoProvider(clientId));
        const AsyncValue<QList<ClientSummary>> balances = rig.tc->waitForSettled(clientBalancesProvider(clientId));
        QCOMPARE(idsOf(rig.container().read(clientCurrenciesProvider(clientId)).value()), currencies);
        QCOMPARE(balances.value().size(), currencies.size());
        for (qsizetype i = 0; i < currencies.size(); ++i)
            QCOMPARE(balances.value()[i].leftBalance, std::optional(u"-"_s + QString::number(currencies[i])));
    }

    // Currency 1 answers normally and currency 2 is refused with 422. The balances become an error
    // carrying the service's message; the one good summary is not shown as a partial list, which
    // could be taken for the whole debt.
    void oneFailedSummaryFailsTheBalances() {
        profiletest::Rig rig;
        rig.answer("GET", profiletest::clientPath(), cardJson(std::nullopt, {1, 2}));
        rig.service.handle("GET", u"api/mobile/clients/7/summary"_s, [](const testkit::Request& r) {
            if (r.queryValue(u"currency_id"_s) == u"2") return Reply::json(422, Json{{"message", "Valyuta yo'q"}});
            return Reply::json(200, Json{{"data", {{"left_balance", 0}}}});
        });
        rig.selectShop();
        Subscription card = rig.container().listen(clientInfoProvider(clientId), [] {});
        rig.tc->waitForSettled(clientInfoProvider(clientId));
        const AsyncValue<QList<ClientSummary>> balances = rig.tc->waitForSettled(clientBalancesProvider(clientId));
        QVERIFY(balances.hasError());
        QCOMPARE(balances.error().message, u"Valyuta yo'q"_s);
    }
};

// Checks the single loaders: when they send nothing, which failures they show or hide, and how
// page and filter reach the request.
class ClientProfileLoadersTest : public QObject {
    Q_OBJECT
private slots:
    // The card doesn't need a shop and is still requested, with shop id 0. Orders, SMS settings
    // and transaction settings do need one: they settle with an empty list or nullopt, not with an
    // error, and leave the service alone.
    void withoutAShopTheShopBoundLoadersAskNothing() {
        profiletest::Rig rig(false);
        rig.answer("GET", profiletest::clientPath(clientId, 0), cardJson(std::nullopt, {}));
        rig.selectShop();
        QCOMPARE(rig.tc->waitForSettled(clientInfoProvider(clientId)).value().name, std::optional(u"Ali"_s));
        QCOMPARE(rig.service.count("GET", profiletest::clientPath(clientId, 0)), 1);
        QVERIFY(rig.tc->waitForSettled(clientOrdersProvider(clientId)).value().isEmpty());
        QCOMPARE(rig.tc->waitForSettled(shopSmsSettingsProvider).value(), std::nullopt);
        QCOMPARE(rig.tc->waitForSettled(clientTransactionSettingsProvider(clientId)).value(), std::nullopt);
        // With no shop selected the id in a path would be 0, so these are the paths the three
        // loaders above would have used.
        for (const QString& path : {u"api/mobile/shops/0/user-orders/incoming"_s, u"api/mobile/shops/0/sms-settings"_s,
                                    u"api/mobile/shops/0/clients/7/transaction-settings"_s})
            QCOMPARE(rig.service.count("GET", path), 0);
    }

    // A shop is selected, so only the client id 0 can be what stops the first request. The second
    // half is the counterpart: the same loader with a real client id does ask and returns the one
    // order.
    void ordersOfClientZeroAskNothing() {
        profiletest::Rig rig;
        rig.selectShop();
        QVERIFY(rig.tc->waitForSettled(clientOrdersProvider(0)).value().isEmpty());
        QCOMPARE(rig.service.count("GET", u"api/mobile/shops/5/user-orders/incoming"_s), 0);
        rig.answer("GET", u"api/mobile/shops/5/user-orders/incoming"_s, Json{{"data", Json::array({{{"id", 2}}})}});
        QCOMPARE(rig.tc->waitForSettled(clientOrdersProvider(clientId)).value().size(), 1);
    }

    // A failed load of the transaction settings reads as nullopt, just like having none, so
    // callers can't tell the two apart. The SMS settings, loaded in the same shop, keep the
    // service's error and message.
    void linkedClientSettingsHideAFailure() {
        profiletest::Rig rig;
        rig.service.reply("GET", u"api/mobile/shops/5/clients/7/transaction-settings"_s, Reply::empty(500));
        rig.selectShop();
        const AsyncValue<std::optional<ClientTransactionSettings>> settings =
            rig.tc->waitForSettled(clientTransactionSettingsProvider(clientId));
        QVERIFY(!settings.hasError());
        QCOMPARE(settings.value(), std::nullopt);
        // Other loaders carry the failure.
        rig.service.reply("GET", u"api/mobile/shops/5/sms-settings"_s,
                          Reply::json(403, Json{{"message", "Ruxsat yo'q"}}));
        const AsyncValue<std::optional<ShopSmsSettings>> sms = rig.tc->waitForSettled(shopSmsSettingsProvider);
        QVERIFY(sms.hasError());
        QCOMPARE(sms.error().message, u"Ruxsat yo'q"_s);
    }

    // Changing the query is what reloads the history: a new page or filter sends a request, and an
    // equal query doesn't. The page travels in the URL and the filter in the request body.
    void theHistoryFollowsItsQuery() {
        profiletest::Rig rig;
        const QString path = u"api/mobile/clients/history/7"_s;
        rig.answer("GET", path, Json{{"data", Json::array()}});
        rig.selectShop();
        Subscription keep = rig.container().listen(clientHistoryProvider(clientId), [] {});
        rig.tc->waitForSettled(clientHistoryProvider(clientId));
        HistoryQueryController& query = rig.container().notifier(historyQueryProvider(clientId));

        query.apply(HistoryQuery{});  // equal: nothing reloads
        rig.tc->waitForSettled(clientHistoryProvider(clientId));
        QCOMPARE(rig.service.count("GET", path), 1);

        // Page 3 is set so that the filter change below has a page to go back from.
        query.setPage(3);
        rig.tc->waitForSettled(clientHistoryProvider(clientId));
        QCOMPARE(rig.service.lastRequest("GET", path)->query.toString(), u"page=3"_s);

        // This copy still says page 3. Applying it with another currency has to land on page 1,
        // because the filtered history may have fewer pages than the one being looked at.
        HistoryQuery filter = rig.container().read(historyQueryProvider(clientId));
        filter.currencyId = 2;
        query.apply(filter);  // back to the first page
        rig.tc->waitForSettled(clientHistoryProvider(clientId));
        QCOMPARE(rig.container().read(historyQueryProvider(clientId)).page, 1);
        QCOMPARE(rig.service.lastRequest("GET", path)->query.toString(), u"page=1"_s);
        QVERIFY(rig.lastBody("GET", path)["currency_id"] == Json(2));
        // The three are the first load, page 3 and the filter; the equal query added none.
        QCOMPARE(rig.service.count("GET", path), 3);

        query.reset();
        rig.tc->waitForSettled(clientHistoryProvider(clientId));
        QVERIFY(rig.lastBody("GET", path)["currency_id"].is_null());
    }

    // last_page from the answer's meta ends up in the paginator. Moving to page 2 makes exactly
    // one more request, two in all.
    void theReportsFollowTheirPage() {
        profiletest::Rig rig;
        const QString path = u"api/mobile/clients/7/reports"_s;
        rig.answer("GET", path,
                   Json{{"data", Json::array({{{"id", 1}, {"format", "pdf"}}})}, {"meta", {{"last_page", 2}}}});
        rig.selectShop();
        Subscription keep = rig.container().listen(clientReportsProvider(clientId), [] {});
        QCOMPARE(rig.tc->waitForSettled(clientReportsProvider(clientId)).value().paginator.lastPage, 2);
        rig.container().notifier(reportsPageProvider(clientId)).setPage(2);
        rig.tc->waitForSettled(clientReportsProvider(clientId));
        QCOMPARE(rig.service.lastRequest("GET", path)->query.toString(), u"page=2"_s);
        QCOMPARE(rig.service.count("GET", path), 2);
    }

    // Debt 31 and repayment 31 are different transactions, so the flag in the key has to choose
    // the route and also keep the results apart. With the id alone as key, the second read could
    // return the debt's "100" and not "60".
    void detailsAskTheirKind() {
        profiletest::Rig rig;
        rig.answer("GET", u"api/mobile/debts/31"_s, Json{{"data", {{"amount", "100"}}}});
        rig.answer("GET", u"api/mobile/repayments/31"_s, Json{{"data", {{"amount", "60"}}}});
        rig.selectShop();
        QCOMPARE(rig.tc->waitForSettled(transactionDetailsProvider({31, true})).value().amount,
                 std::optional(u"100"_s));
        QCOMPARE(rig.tc->waitForSettled(transactionDetailsProvider({31, false})).value().amount,
                 std::optional(u"60"_s));
    }
};

// Pins down which routes the invalidation helpers reload, so that a loader added to or dropped
// from a helper shows up as a changed list.
class ClientProfileInvalidationTest : public QObject {
    Q_OBJECT
private slots:
    void eachHelperReloadsExactlyWhatItNames() {
        profiletest::Rig rig;
        rig.answer("GET", profiletest::clientPath(), cardJson(std::nullopt, {}));
        // One pattern answers for client 7 and client 8 alike.
        rig.answer("GET", u"api/mobile/clients/{client}/summary"_s, Json{{"data", {{"left_balance", 0}}}});
        rig.answer("GET", u"api/mobile/clients/history/7"_s, Json{{"data", Json::array()}});
        rig.answer("GET", u"api/mobile/debts/31"_s, Json{{"data", Json::object()}});
        rig.answer("GET", u"api/mobile/repayments/40"_s, Json{{"data", Json::object()}});
        for (const char* tail : {"debts", "actions", "installments"})
            rig.answer("GET", u"api/mobile/sms/client/7/"_s + QLatin1String(tail), Json{{"data", Json::array()}});
        rig.answer("GET", u"api/mobile/shops/5/user-orders/incoming"_s, Json{{"data", Json::array()}});
        rig.answer("GET", u"api/mobile/shops/5/shop-clients"_s, Json{{"data", Json::array()}});
        rig.answer("GET", u"api/mobile/shops/5/debts"_s, Json{{"total_amount", 0}, {"currency_code", "C1"}});
        rig.answer("GET", u"api/mobile/shops/5/clients-directory"_s, Json{{"total", 0}, {"data", Json::array()}});
        rig.selectShop();

        ProviderContainer& c = rig.container();
        // Holds the providers open to the end of the test, as open pages would, so that
        // invalidating them leads to a new request that can be counted.
        std::vector<Subscription> open;
        open.push_back(c.listen(clientInfoProvider(clientId), [] {}));
        open.push_back(c.listen(clientSummaryProvider({8, 1}), [] {}));  // another client's
        open.push_back(c.listen(clientBalancesProvider(clientId), [] {}));
        open.push_back(c.listen(clientHistoryProvider(clientId), [] {}));
        open.push_back(c.listen(transactionDetailsProvider({31, true}), [] {}));
        // Id 40 is a repayment and 31 above is a debt, so both kinds of details are open and each
        // has a route of its own to count.
        open.push_back(c.listen(transactionDetailsProvider({40, false}), [] {}));
        open.push_back(c.listen(clientSmsDebtsProvider(clientId), [] {}));
        open.push_back(c.listen(debtorsProvider, [] {}));
        open.push_back(c.listen(shopDebtTotalProvider, [] {}));
        open.push_back(c.listen(smsActionsProvider(clientId), [] {}));
        open.push_back(c.listen(clientSmsInstallmentsProvider(clientId), [] {}));
        open.push_back(c.listen(clientOrdersProvider(clientId), [] {}));
        open.push_back(c.listen(debtorsDirectoryProvider, [] {}));
        rig.tc->advance(10'000);

        const LedgerRoutes routes;
        const QMap<QString, int> loaded = routes.counts(rig);
        // Every route must have been asked once before anything is invalidated. Otherwise a route
        // that no open provider uses would pass as "not reloaded" without having been tested.
        for (auto it = loaded.cbegin(); it != loaded.cend(); ++it) QVERIFY2(it.value() >= 1, qPrintable(it.key()));

        // Gives the reloads time to finish, then returns the paths whose count differs from the
        // earlier snapshot. They come in the map's key order, so the expected lists below must be
        // sorted by path. It tells that a route was asked again, not how often.
        auto reloadedSince = [&](const QMap<QString, int>& before) {
            rig.tc->advance(10'000);
            QStringList out;
            const QMap<QString, int> now = routes.counts(rig);
            for (auto it = now.cbegin(); it != now.cend(); ++it)
                if (it.value() != before.value(it.key())) out.push_back(it.key());
            return out;
        };

        // A change to the client's card touches the card itself and the shop's list of debtors,
        // and no balances or history.
        invalidateClientInfo(c, clientId);
        QCOMPARE(reloadedSince(loaded), (QStringList{profiletest::clientPath(), u"api/mobile/shops/5/shop-clients"_s}));

        // A fresh snapshot, since the card and the debtors list have already moved on from the
        // first one and would show up again.
        const QMap<QString, int> before = routes.counts(rig);
        // Called for client 7, yet client 8's summary is expected too: summaries and open
        // transaction details are reloaded whichever client they belong to. SMS actions,
        // installments, orders, the directory, the catalogue and the shop stay as they were.
        invalidateAfterTransaction(c, clientId);
        QCOMPARE(reloadedSince(before),
                 (QStringList{u"api/mobile/clients/5/7"_s, u"api/mobile/clients/7/summary"_s,
                              u"api/mobile/clients/8/summary"_s, u"api/mobile/clients/history/7"_s,
                              u"api/mobile/debts/31"_s, u"api/mobile/repayments/40"_s, u"api/mobile/shops/5/debts"_s,
                              u"api/mobile/shops/5/shop-clients"_s, u"api/mobile/sms/client/7/debts"_s}));
        // Each once: the balances wait for the summary that the same call reloads.
        const QMap<QString, int> after = routes.counts(rig);
        // Complements the comparison above, which sees only that a count changed: a route asked
        // twice for one transaction fails here.
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            QVERIFY2(it.value() - before.value(it.key()) <= 1, qPrintable(it.key()));
    }

    // The clients directory stays open under a client page opened from it: going back must show
    // the balance the page just changed.
    void aDebtOnTheClientPageReloadsTheClientsDirectory() {
        profiletest::Rig rig;
        const QString directory = u"api/mobile/clients/search"_s;
        rig.answer("GET", directory, Json{{"data", Json::array()}});
        rig.selectShop();
        // Plays the directory left open beneath the client page. It must be held across the
        // invalidation for the reload to be seen.
        Subscription page = rig.container().listen(clientsProvider, [] {});
        rig.tc->waitForSettled(clientsProvider);
        QCOMPARE(rig.service.count("GET", directory), 1);

        invalidateAfterTransaction(rig.container(), clientId);
        rig.tc->advance(1000);
        QCOMPARE(rig.service.count("GET", directory), 2);
    }
};

// Checks recording and cancelling transactions: the exact body sent, the resulting status, whether
// the currency is remembered, and whether the open pages reload. A recorded write and one with an
// unknown result reload them, while a refused one doesn't.
class ClientProfileWritesTest : public QObject {
    Q_OBJECT
    static constexpr const char* debtStore = "api/mobile/debts/store/5";
    // The trailing 5 is the selected shop's id, the same that a repayment's body repeats as
    // shop_id.
    static constexpr const char* repaymentStore = "api/mobile/repayments/store/5";

    // The routes a recorded transaction reloads, as the open pages watch them.
    struct Watched {
        // Scripts the answers, selects the shop, opens the pages and lets their first loads
        // finish, in that order. A test using it doesn't select the shop itself and only scripts
        // its own POST route.
        explicit Watched(profiletest::Rig& r) : rig(r) {
            rig.answer("GET", profiletest::clientPath(), cardJson(std::nullopt, {}));
            rig.answer("GET", u"api/mobile/clients/{client}/summary"_s, Json{{"data", {{"left_balance", 0}}}});
            rig.answer("GET", u"api/mobile/clients/history/7"_s, Json{{"data", Json::array()}});
            rig.answer("GET", u"api/mobile/clients/search"_s, Json{{"data", Json::array()}});
            rig.answer("GET", u"api/mobile/shops/5/shop-clients"_s, Json{{"data", Json::array()}});
            // A seller: the capabilities are the shop's answer on permissions.
            rig.answer("GET", u"api/mobile/shops/5"_s,
                       Json{{"data", {{"id", 5}, {"currency_id", 1}}}, {"user_type", "SELLER"}});
            rig.answer("GET", u"api/mobile/shops/5/permissions"_s,
                       Json{{"data", {{"permissions", {{"add_debt", true}}}}}});
            rig.selectShop();
            ProviderContainer& c = rig.container();
            keep += c.listen(clientInfoProvider(clientId), [] {});
            keep += c.listen(clientHistoryProvider(clientId), [] {});
            keep += c.listen(clientsProvider, [] {});
            keep += c.listen(debtorsProvider, [] {});
            // Loads nothing that is counted; it is held so that the remembered currency can be
            // read after the write.
            keep += c.listen(selectedCurrencyProvider(clientId), [] {});
            keep += c.listen(capabilitiesProvider, [] {});
            rig.tc->advance(1000);
        }
        // Lets pending reloads finish, then returns the counts in a fixed order: card, history,
        // clients directory, debtors, permissions. The order matters to callers, as the cancel
        // test raises the first four by index and leaves the permissions at the end.
        QList<int> loads() {
            rig.tc->advance(1000);
            QList<int> out;
            for (const char* path :
                 {"api/mobile/clients/5/7", "api/mobile/clients/history/7", "api/mobile/clients/search",
                  "api/mobile/shops/5/shop-clients", "api/mobile/shops/5/permissions"})
                out << rig.service.count("GET", QString::fromLatin1(path));
            return out;
        }
        // Only a reference, so the Rig has to be declared before its Watched and outlive it.
        profiletest::Rig& rig;
        Subscriptions keep;
    };

    // A complete debt that the tests adapt. Its values are chosen to show in the body: the
    // description has spaces and a line break to be trimmed, and two images tell a list apart from
    // a single image.
    static TransactionDraft debtDraft() {
        TransactionDraft draft;
        draft.clientId = clientId;
        draft.currencyId = 2;
        draft.amount = 2500;
        draft.deadline = QDate(2024, 6, 1);
        draft.description = u"  Non \n"_s;
        draft.imageIds = {31, 32};
        return draft;
    }

private slots:
    void aRecordedDebtRemembersItsCurrencyAndReloadsTheLedger() {
        profiletest::Rig rig;
        rig.answer("POST", QString::fromLatin1(debtStore), Json{{"message", "ok"}});
        Watched watched(rig);
        const QList<int> before = watched.loads();
        // A zero would mean that a page never loaded, and its later request would then be a first
        // load mistaken for a reload.
        QVERIFY(!before.contains(0));

        const TransactionOutcome outcome = *rig.run(recordTransaction(rig.container(), debtDraft()));
        QVERIFY(outcome.recorded());
        // Compares the serialized text, so key order and number format count too: 2500 goes out as
        // 2500.0 and the description as "Non". A debt sends all images in image_ids and repeats
        // the first, 31, as image_id.
        QCOMPARE(rig.lastBody("POST", QString::fromLatin1(debtStore)).dump(),
                 std::string(R"({"base_amount":2500.0,"deadline":"2024-06-01","client_id":7,"description":"Non",)"
                             R"("currency_id":2,"image_ids":[31,32],"image_id":31})"));
        QCOMPARE(rig.container().read(selectedCurrencyProvider(clientId)), std::optional<qint64>(2));
        // All five routes go up by exactly one, permissions included: a recorded transaction also
        // refreshes the capabilities.
        QList<int> once;
        for (int n : before) once << n + 1;
        QCOMPARE(watched.loads(), once);
    }

    // A repayment names its sum "amount" where a debt has "base_amount", and sends one image and
    // no image_ids. With rememberCurrency off, currency 2 is sent but not stored as the client's
    // pick, so the selection stays empty.
    void aRepaymentSendsItsFirstImageAndKeepsAFixedCurrency() {
        profiletest::Rig rig;
        rig.answer("POST", QString::fromLatin1(repaymentStore), Json{{"message", "ok"}});
        rig.selectShop();
        const Subscription page = rig.container().listen(selectedCurrencyProvider(clientId), [] {});
        TransactionDraft draft = debtDraft();
        draft.isDebt = false;
        draft.deadline.reset();
        draft.rememberCurrency = false;
        draft.paymentType = u"card"_s;
        draft.debtId = 40;
        QVERIFY(rig.run(recordTransaction(rig.container(), draft))->recorded());
        QCOMPARE(rig.lastBody("POST", QString::fromLatin1(repaymentStore)).dump(),
                 std::string(R"({"shop_id":5,"amount":2500.0,"client_id":7,"description":"Non","currency_id":2,)"
                             R"("image_id":31,"payment_type":"card","debt_id":40})"));
        QCOMPARE(rig.container().read(selectedCurrencyProvider(clientId)), std::nullopt);
    }

    void aRefusedWriteKeepsAndReloadsNothing_data() {
        QTest::addColumn<bool>("isDebt");
        QTest::newRow("debt") << true;
        QTest::newRow("repayment") << false;
    }
    // A 422 is a definite no: the status is refused, the service's message is passed on, the POST
    // isn't repeated, no currency is remembered and no page reloads.
    void aRefusedWriteKeepsAndReloadsNothing() {
        QFETCH(bool, isDebt);
        profiletest::Rig rig;
        const QString path = QString::fromLatin1(isDebt ? debtStore : repaymentStore);
        rig.service.reply("POST", path, Reply::json(422, Json{{"message", "Limit"}}));
        Watched watched(rig);
        const QList<int> before = watched.loads();
        TransactionDraft draft = debtDraft();
        draft.isDebt = isDebt;

        const TransactionOutcome outcome = *rig.run(recordTransaction(rig.container(), draft));
        QCOMPARE(outcome.status, TransactionOutcome::Status::refused);
        QVERIFY(outcome.failure);
        QCOMPARE(outcome.failure->message, u"Limit"_s);
        QCOMPARE(rig.service.count("POST", path), 1);
        QCOMPARE(rig.container().read(selectedCurrencyProvider(clientId)), std::nullopt);
        QCOMPARE(watched.loads(), before);
    }

    // The answer broke off after the write went out: it may be recorded, so nothing is kept for
    // a retry and the ledger reloads to show whether it was.
    void aWriteWhoseAnswerIsLostIsUncertainAndReloadsTheLedger_data() {
        QTest::addColumn<bool>("isDebt");
        QTest::newRow("debt") << true;
        QTest::newRow("repayment") << false;
    }
    void aWriteWhoseAnswerIsLostIsUncertainAndReloadsTheLedger() {
        QFETCH(bool, isDebt);
        profiletest::Rig rig;
        const QString path = QString::fromLatin1(isDebt ? debtStore : repaymentStore);
        rig.service.reply("POST", path, Reply::disconnect());
        Watched watched(rig);
        const QList<int> before = watched.loads();
        TransactionDraft draft = debtDraft();
        draft.isDebt = isDebt;

        // Has to come before the write that logs the message. QTest also fails the test if the
        // announced message never appears, so this line checks the logging as well.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: "_s));
        const TransactionOutcome outcome = *rig.run(recordTransaction(rig.container(), draft));
        QCOMPARE(outcome.status, TransactionOutcome::Status::uncertain);
        QVERIFY(outcome.failure && outcome.failure->uncertain);
        // The write must not be sent again by itself: the first one may have been recorded, and a
        // second would double it.
        QCOMPARE(rig.service.count("POST", path), 1);
        QCOMPARE(rig.container().read(selectedCurrencyProvider(clientId)), std::nullopt);
        QList<int> once;
        // The same reloads as after a recorded write, although the currency above was not
        // remembered.
        for (int n : before) once << n + 1;
        QCOMPARE(watched.loads(), once);
    }

    // The draft is the one that gets recorded elsewhere, so the missing shop alone stops it. It
    // ends as noShop, a status separate from refused.
    void withoutAShopNothingIsSent() {
        profiletest::Rig rig(false);
        rig.selectShop();
        const TransactionOutcome outcome = *rig.run(recordTransaction(rig.container(), debtDraft()));
        QCOMPARE(outcome.status, TransactionOutcome::Status::noShop);
        QCOMPARE(rig.service.count("POST", QString::fromLatin1(debtStore)), 0);
    }

    void aCancelReloadsTheLedger_data() {
        QTest::addColumn<bool>("isDebt");
        QTest::addColumn<QString>("path");
        QTest::newRow("debt") << true << u"api/mobile/debts/cancel/5/31"_s;
        QTest::newRow("repayment") << false << u"api/mobile/repayments/cancel/5/31"_s;
    }
    // The path carries the shop's id, 5, and then the transaction's, 31; the flag in the key
    // chooses between debts and repayments. A cancel that succeeds also reports recorded().
    void aCancelReloadsTheLedger() {
        QFETCH(bool, isDebt);
        QFETCH(QString, path);
        profiletest::Rig rig;
        rig.answer("POST", path, Json{{"message", "ok"}});
        Watched watched(rig);
        const QList<int> before = watched.loads();
        QVERIFY(rig.run(cancelTransaction(rig.container(), TransactionKey{31, isDebt}, clientId))->recorded());
        QCOMPARE(rig.service.count("POST", path), 1);
        // The ledger once; the capabilities stay.
        QList<int> once = before;
        // Covers the four ledger routes; index 4, the permissions, keeps its count, unlike after
        // recording.
        for (int i = 0; i < 4; ++i) ++once[i];
        QCOMPARE(watched.loads(), once);

        // The same route now fails. A 500 is still an answer, so the outcome is refused and not
        // uncertain as with a lost connection, and the counts stay where the first cancel left
        // them.
        rig.service.reply("POST", path, Reply::json(500, Json{{"message", "Down"}}));
        const TransactionOutcome refused =
            *rig.run(cancelTransaction(rig.container(), TransactionKey{31, isDebt}, clientId));
        QCOMPARE(refused.status, TransactionOutcome::Status::refused);
        QCOMPARE(watched.loads(), once);
    }
};

// A new test class needs its own line here to be registered. The .moc include has to follow the
// classes, since they use Q_OBJECT in a .cpp and not in a header.
BEXLORA_TEST(EffectiveCurrencyTest)
BEXLORA_TEST(ClientCurrenciesTest)
BEXLORA_TEST(ClientProfileLoadersTest)
BEXLORA_TEST(ClientProfileInvalidationTest)
BEXLORA_TEST(ClientProfileWritesTest)
#include "client_profile_controller_test.moc"
