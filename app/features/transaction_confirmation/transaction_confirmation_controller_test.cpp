/*
 * Runs the confirmation providers and repository against a scripted service and a clock the tests
 * move by hand. The rig prepares two shops and default replies; a test then signs in, selects a
 * shop and counts the requests made per route. Providers are kept in use by a subscription while
 * time passes, and settle() lets the pending work finish before a check. The last tests look at
 * the exact requests the repository sends and at who may decide.
 */
#include "features/transaction_confirmation/transaction_confirmation_controller.h"

#include "core/permissions/capabilities.h"
#include "core/shop/shop_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using testkit::Reply;

namespace {

const QString countRoute = u"api/mobile/transaction-confirmations/pending/count"_s;
// The history pages are asked on this route too, told apart by their query, so its request count
// covers both.
const QString pendingRoute = u"api/mobile/transaction-confirmations/pending"_s;

// Shops 3 and 4 of user 1, none selected yet.
struct ConfirmationRig : shoptest::Rig {
    // The rig is built without starting, because the reload table has to be among the overrides
    // before start() is called.
    ConfirmationRig() : shoptest::Rig(shoptest::RigOptions{.realtime = false, .start = false}) {
        // What the program binds: the confirmations' own loaders in the reload table.
        LedgerReloads reloads;
        addTransactionConfirmationLedgerReloads(reloads);
        extraOverrides.push_back(ledgerReloadsProvider.overrideWithValue(reloads));
        start();
        service.reply("GET", u"api/mobile/shops/{shop}"_s, Reply::json(200, Json{{"data", {{"id", 3}}}}));
        service.reply("GET", u"api/mobile/shops/user-shops"_s,
                      Reply::json(200, Json{{"data", Json::array({Json{{"id", 3}, {"name", "Bir"}},
                                                                  Json{{"id", 4}, {"name", "Ikki"}}})}}));
        service.reply("GET", countRoute, Reply::json(200, Json{{"count", 2}}));
        service.reply("GET", pendingRoute, Reply::json(200, Json{{"data", Json::array({Json{{"id", 1}}})}}));
    }
    int asked(const QString& route) const { return service.count("GET", route); }
    // Gives -1 when the provider has no value, so a real 0 can be told from a count that never
    // arrived.
    int count() { return container().read(pendingConfirmationsCountProvider).valueOr(-1); }
};

}  // namespace

class TransactionConfirmationControllerTest : public QObject {
    Q_OBJECT
private slots:
    void signedOutTheCountIsZeroAndNothingIsAsked() {
        ConfirmationRig rig;
        // The subscription keeps the provider in use while the clock moves; without it a count of
        // zero requests would prove little.
        Subscription watching = rig.container().listen(pendingConfirmationsCountProvider, [](const auto&) {});
        // Three whole periods, so a timer armed by mistake while signed out would show up as a
        // request.
        rig.tc->advance(3 * confirmationCountPeriodMs);
        QCOMPARE(rig.count(), 0);
        QCOMPARE(rig.asked(countRoute), 0);
    }

    // Asked at once, then 60 s after each start; a failure reads 0 until a later success.
    void theCountIsAskedEverySixtySeconds() {
        ConfirmationRig rig;
        rig.signIn(1);
        rig.selectShop(3);
        Subscription watching = rig.container().listen(pendingConfirmationsCountProvider, [](const auto&) {});
        rig.tc->settle();
        QCOMPARE(rig.asked(countRoute), 1);
        QCOMPARE(rig.count(), 2);
        // Stops at 59 s, one second short of the period, so still only the first request has gone
        // out.
        rig.tc->advance(confirmationCountPeriodMs - 1000);
        QCOMPARE(rig.asked(countRoute), 1);
        // Set before the second request is due, so the step to 60 s meets the failure.
        rig.service.reply("GET", countRoute, Reply::json(404, Json::object()));
        rig.tc->advance(1000);
        QCOMPARE(rig.asked(countRoute), 2);
        QCOMPARE(rig.count(), 0);
        // The failure was turned into a value, so the provider itself holds no error.
        QVERIFY(!rig.container().read(pendingConfirmationsCountProvider).hasError());
        // The count comes as a string this time and must still be read as the number 4. This
        // request also shows that a failure does not end the polling.
        rig.service.reply("GET", countRoute, Reply::json(200, Json{{"count", "4"}}));
        rig.tc->advance(confirmationCountPeriodMs);
        QCOMPARE(rig.asked(countRoute), 3);
        QCOMPARE(rig.count(), 4);
    }

    // A shop switch asks at once and the 60 s start again from there.
    void aShopSwitchRestartsTheCount() {
        ConfirmationRig rig;
        rig.signIn(1);
        rig.selectShop(3);
        Subscription watching = rig.container().listen(pendingConfirmationsCountProvider, [](const auto&) {});
        rig.tc->settle();
        // Later checks are relative to this number, so they do not depend on how many requests the
        // setup made.
        const int before = rig.asked(countRoute);
        // Leaves the first timer 20 s from its end when the shop changes.
        rig.tc->advance(40'000);
        rig.selectShop(4);
        QCOMPARE(rig.asked(countRoute), before + 1);
        // Now 59 s after the switch. The old timer would have fired at 20 s, so an unchanged count
        // shows that it was cancelled.
        rig.tc->advance(confirmationCountPeriodMs - 1000);
        QCOMPARE(rig.asked(countRoute), before + 1);
        // The full 60 s since the switch are over, so the new run's own timer asks again.
        rig.tc->advance(1000);
        QCOMPARE(rig.asked(countRoute), before + 2);
    }

    // A decision reloads the list, the count and every history page and detail in view.
    void aDecisionReloadsWhatItChanged() {
        ConfirmationRig rig;
        rig.signIn(1);
        rig.selectShop(3);
        rig.service.reply("GET", u"api/mobile/shop/{shop}/transaction-confirmations/{id}"_s,
                          Reply::json(200, Json{{"data", Json::object()}}));
        ProviderContainer& c = rig.container();
        const auto quiet = [](const auto&) {};
        // All four subscriptions must live to the end of the test, so that the invalidated
        // providers have a watcher and load again.
        Subscriptions watching;
        watching += c.listen(pendingConfirmationsProvider, quiet);
        watching += c.listen(pendingConfirmationsCountProvider, quiet);
        // Page 2 of every status, to show that the reload reaches family entries beyond a first
        // page.
        watching += c.listen(confirmationsByStatusProvider({2, u"all"_s}), quiet);
        watching += c.listen(confirmationDetailsProvider({9, 3}), quiet);
        rig.tc->settle();
        QCOMPARE(c.read(pendingConfirmationsProvider).valueOr({}).size(), 1);
        const int pending = rig.asked(pendingRoute);  // the list and the history page
        const int details = rig.service.count("GET", u"api/mobile/shop/{shop}/transaction-confirmations/{id}"_s);
        QCOMPARE(pending, 2);
        QCOMPARE(details, 1);
        invalidateAfterConfirmation(c);
        rig.tc->settle();
        // One more request for the pending list and one more for the history page, so 2 becomes 4.
        QCOMPARE(rig.asked(pendingRoute), pending + 2);
        QCOMPARE(rig.service.count("GET", u"api/mobile/shop/{shop}/transaction-confirmations/{id}"_s), details + 1);
        // The first request and the reload. The clock has not been moved here, so no timer can
        // account for the second one.
        QCOMPARE(rig.asked(countRoute), 2);
    }

    // Calls the repository directly, without the providers, and compares the bodies, query and
    // path it sends.
    void theWritesSendWhatTheServiceReads() {
        ConfirmationRig rig;
        rig.signIn(1);
        ConfirmationRepository& repo = rig.container().read(confirmationRepositoryProvider);
        rig.service.reply("POST", u"api/mobile/transaction-confirmations/{id}/accept"_s,
                          Reply::json(200, Json::object()));
        rig.service.reply("POST", u"api/mobile/transaction-confirmations/{id}/reject"_s,
                          Reply::json(200, Json::object()));
        // The reply leaves out the skipped number, which must then be read as 0, the last value of
        // the expected result.
        rig.service.reply("POST", u"api/mobile/transaction-confirmations/reject-all"_s,
                          Reply::json(200, Json{{"data", {{"rejected", 3}, {"remaining", 2}}}}));
        QVERIFY(rig.run(repo.accept(7))->isSuccess());
        // The id travels in the path alone, so an accept has no body.
        QVERIFY(rig.service.lastRequest("POST", u"api/mobile/transaction-confirmations/{id}/accept"_s)->body.isEmpty());
        QVERIFY(rig.run(repo.reject(7, u"Xato"_s))->isSuccess());
        QCOMPARE(rig.service.lastRequest("POST", u"api/mobile/transaction-confirmations/{id}/reject"_s)->body,
                 QByteArray(R"({"reason":"Xato"})"));
        QCOMPARE(rig.run(repo.rejectAll(3))->data(), (RejectAllResult{3, 2, 0}));
        QCOMPARE(rig.service.lastRequest("POST", u"api/mobile/transaction-confirmations/reject-all"_s)->body,
                 QByteArray(R"({"client_shop_id":3})"));
        QVERIFY(rig.run(repo.byStatus(2, u"all"_s))->isSuccess());
        QStringList query;
        // The pairs are collected in the order sent, so the comparison below fixes the order of
        // status and page as well as their values.
        for (const auto& [k, v] : rig.service.lastRequest("GET", pendingRoute)->query.queryItems())
            query << k + u'=' + v;
        QCOMPARE(query, (QStringList{u"status=all"_s, u"page=2"_s}));
        rig.service.reply("GET", u"api/mobile/shop/{shop}/transaction-confirmations/{id}"_s,
                          Reply::json(200, Json{{"data", Json::object()}}));
        QVERIFY(rig.run(repo.details(9, 3))->isSuccess());
        // details() takes the confirmation first and the shop second, while the path has them the
        // other way round. The different numbers 9 and 3 would reveal a swap.
        QCOMPARE(rig.service.lastRequest("GET", u"api/mobile/shop/{shop}/transaction-confirmations/{id}"_s)->path,
                 u"api/mobile/shop/3/transaction-confirmations/9"_s);
    }

    // By default neither right is given; then each one is set alone, to show that either is
    // enough.
    void whoMayDecide() {
        Capabilities seller;
        QVERIFY(!canAcceptConfirmations(seller));
        seller.permissions.acceptTransactionConfirmations = true;
        QVERIFY(canAcceptConfirmations(seller));
        Capabilities owner;
        owner.isOwner = true;
        QVERIFY(canAcceptConfirmations(owner));
    }
};

BEXLORA_TEST(TransactionConfirmationControllerTest)
#include "transaction_confirmation_controller_test.moc"
