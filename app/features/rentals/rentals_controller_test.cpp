/*
 * Checks which requests the rental providers and writes send, and when they send them again. A rig
 * answers the routes with fixed replies and signs in before the test body starts; the tests then
 * listen to providers, let the container settle and compare the recorded paths and counts. Counts
 * are cumulative over a test, so an expected number builds on the one before it. Some tests
 * replace a reply halfway to see what a failure does to values already loaded.
 */
#include "features/rentals/rentals_controller.h"

#include "core/shop/shop_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using testkit::Reply;

namespace {

const QString rentalsListRoute = u"api/mobile/{shop}/rentals/{client}/get-all"_s;
const QString rentalsDetailsRoute = u"api/mobile/{shop}/rentals/{client}/{id}"_s;
const QString rentalsPaymentsRoute = u"api/mobile/{shop}/rentals/{client}/{id}/payments"_s;
const QString rentalsCancelRoute = u"api/mobile/{shop}/rentals/{client}/{id}/cancel"_s;

// Shops 3 and 4 of user 1 (shop 3 selected), or none at all; client 5 with agreement 17.
struct RentalsRig : shoptest::Rig {
    // The replies are registered before signIn and selectShop, so a request set off by either call
    // already has an answer. With withShops false the shop list is empty and selecting shop 3
    // leaves none selected, which is why the paths then carry 0.
    explicit RentalsRig(bool withShops = true) : shoptest::Rig(shoptest::RigOptions{.realtime = false}) {
        service.reply("GET", u"api/mobile/shops/{shop}"_s, Reply::json(200, Json{{"data", {{"id", 3}}}}));
        const Json shops = withShops
                               ? Json::array({Json{{"id", 3}, {"name", "Bir"}}, Json{{"id", 4}, {"name", "Ikki"}}})
                               : Json::array();
        service.reply("GET", u"api/mobile/shops/user-shops"_s, Reply::json(200, Json{{"data", shops}}));
        // A get-all path fits this pattern too. The list's own reply has to win there, because the
        // list reads an array and this data is a single object.
        service.reply("GET", rentalsDetailsRoute,
                      Reply::json(200, Json{{"data", {{"id", 17}, {"shop_id", 3}, {"client_id", 5}}}}));
        service.reply("GET", rentalsListRoute, Reply::json(200, Json{{"data", Json::array({Json{{"id", 17}}})}}));
        service.reply("GET", rentalsPaymentsRoute, Reply::json(200, Json{{"data", Json::array()}}));
        service.reply("POST", rentalsCancelRoute, Reply::json(200, Json::object()));
        signIn(1);
        selectShop(3);
    }
    // GETs of this route's own kind ("{id}" also matches "get-all").
    int asked(const QString& route) const {
        // After one load of the list and one of the details, the details pattern finds two
        // requests, 5/get-all and 5/17; the first is dropped and the result is 1. A payments
        // lookup loses nothing, since its paths end in /payments.
        int n = 0;
        for (const devserver::Request& r : service.requests("GET", route))
            n += route == rentalsListRoute || !r.path.endsWith(u"/get-all"_s);
        return n;
    }
    // Walks from the newest request back, skipping get-all as asked does. With no request of the
    // kind it gives a null string, so a comparison with a path fails.
    QString lastPath(const QString& route) const {
        const QList<devserver::Request> sent = service.requests("GET", route);
        for (auto r = sent.rbegin(); r != sent.rend(); ++r)
            if (route == rentalsListRoute || !r->path.endsWith(u"/get-all"_s)) return r->path;
        return {};
    }
    // Built by hand, so a write can be tried without loading first. Passing std::nullopt leaves
    // out the shop and shows whether a write falls back to the selected one.
    RentalDetails agreement(std::optional<qint64> shopId = 3) const {
        RentalDetails d;
        d.id = 17;
        d.clientId = 5;
        d.shopId = shopId;
        return d;
    }
};

// Listening is what makes the providers load and reload; the tests take results from the container
// or the recorded requests, so the callback has nothing to do.
const auto rentalsQuiet = [](const auto&) {};

}  // namespace

class RentalsControllerTest : public QObject {
    Q_OBJECT
private slots:
    // Without a selected shop the loaders still ask, under shop 0.
    void theLoadersAskUnderTheSelectedShop() {
        RentalsRig rig(false);
        ProviderContainer& c = rig.container();
        Subscriptions watching;
        watching += c.listen(clientRentalsProvider(5), rentalsQuiet);
        watching += c.listen(rentalDetailsProvider({5, 17}), rentalsQuiet);
        watching += c.listen(rentalPaymentsProvider({5, 17}), rentalsQuiet);
        rig.tc->settle();
        QCOMPARE(rig.lastPath(rentalsListRoute), u"api/mobile/0/rentals/5/get-all"_s);
        QCOMPARE(rig.lastPath(rentalsDetailsRoute), u"api/mobile/0/rentals/5/17"_s);
        QCOMPARE(rig.lastPath(rentalsPaymentsRoute), u"api/mobile/0/rentals/5/17/payments"_s);
        // valueOr({}) would turn a failed or unfinished load into an empty list, so a size of 1
        // also proves that the answer was read.
        QCOMPARE(c.read(clientRentalsProvider(5)).valueOr({}).size(), 1);
        // An agreement without a shop, and none selected: a payment has nowhere to go.
        QCOMPARE(rig.run(addRentalPayment(c, rig.agreement(std::nullopt), NewRentalPayment{}))->status,
                 RentalWriteOutcome::Status::notSent);
        QCOMPARE(rig.service.count("POST", rentalsPaymentsRoute), 0);
    }

    void aShopSwitchAsksAgain() {
        RentalsRig rig;
        ProviderContainer& c = rig.container();
        Subscriptions watching;
        watching += c.listen(clientRentalsProvider(5), rentalsQuiet);
        watching += c.listen(rentalDetailsProvider({5, 17}), rentalsQuiet);
        watching += c.listen(rentalPaymentsProvider({5, 17}), rentalsQuiet);
        rig.tc->settle();
        QCOMPARE(rig.lastPath(rentalsListRoute), u"api/mobile/3/rentals/5/get-all"_s);
        // selectShop is not followed by settle, so the new requests have to be recorded by the
        // time it returns.
        rig.selectShop(4);
        QCOMPARE(rig.lastPath(rentalsListRoute), u"api/mobile/4/rentals/5/get-all"_s);
        QCOMPARE(rig.lastPath(rentalsDetailsRoute), u"api/mobile/4/rentals/5/17"_s);
        QCOMPARE(rig.lastPath(rentalsPaymentsRoute), u"api/mobile/4/rentals/5/17/payments"_s);
    }

    // The filter keeps a trimmed id or none, and the list asks with it.
    void theDocumentFilterTrimsAndReloads() {
        RentalsRig rig;
        ProviderContainer& c = rig.container();
        Subscription watching = c.listen(clientRentalsProvider(5), rentalsQuiet);
        rig.tc->settle();
        QCOMPARE(rig.asked(rentalsListRoute), 1);
        RentalsDocumentFilter& filter = c.notifier(rentalsDocumentFilterProvider(5));
        // set returns what it kept, the text without its outer blanks, and the changed value makes
        // the watched list load a second time.
        QCOMPARE(filter.set(u"  IJ-7  "_s), u"IJ-7"_s);
        rig.tc->settle();
        QCOMPARE(rig.asked(rentalsListRoute), 2);
        QCOMPARE(rig.service.lastRequest("GET", rentalsListRoute)->queryValue(u"document_id"_s), u"IJ-7"_s);
        // The same filter again asks nothing.
        (void)filter.set(u"IJ-7 "_s);
        rig.tc->settle();
        QCOMPARE(rig.asked(rentalsListRoute), 2);
        // Blank text becomes no filter. That is a change from IJ-7, so the count goes from 2 to 3.
        QCOMPARE(filter.set(u"   "_s), std::nullopt);
        QCOMPARE(c.read(rentalsDocumentFilterProvider(5)), std::nullopt);
        rig.tc->settle();
        QCOMPARE(rig.asked(rentalsListRoute), 3);
        // Without a filter document_id is left out of the query, not sent empty.
        QVERIFY(rig.service.lastRequest("GET", rentalsListRoute)->query.isEmpty());
        // Another client's list has a filter of its own.
        QCOMPARE(c.read(rentalsDocumentFilterProvider(6)), std::nullopt);
    }

    // Two views of one agreement share one load; invalidateRental reloads all three.
    void oneAgreementIsLoadedOnceAndReloadedTogether() {
        RentalsRig rig;
        ProviderContainer& c = rig.container();
        Subscriptions watching;
        watching += c.listen(clientRentalsProvider(5), rentalsQuiet);
        for (int i = 0; i < 2; ++i) {
            watching += c.listen(rentalDetailsProvider({5, 17}), rentalsQuiet);
            watching += c.listen(rentalPaymentsProvider({5, 17}), rentalsQuiet);
        }
        rig.tc->settle();
        QCOMPARE(rig.asked(rentalsDetailsRoute), 1);
        QCOMPARE(rig.asked(rentalsPaymentsRoute), 1);
        invalidateRental(c, 5, 17);
        rig.tc->settle();
        QCOMPARE(rig.asked(rentalsListRoute), 2);
        QCOMPARE(rig.asked(rentalsDetailsRoute), 2);
        QCOMPARE(rig.asked(rentalsPaymentsRoute), 2);
        // A failed reload keeps the agreement in view.
        rig.service.reply("GET", rentalsDetailsRoute, Reply::json(404, Json::object()));
        invalidateRental(c, 5, 17);
        rig.tc->settle();
        const AsyncValue<RentalDetails> details = c.read(rentalDetailsProvider({5, 17}));
        // The error and the earlier value stand side by side, so code that tests only hasError
        // would miss an agreement it could still show.
        QVERIFY(details.hasError());
        QVERIFY(details.hasValue());
        QCOMPARE(details.value().id, 17);
    }

    // A write that lacks an id asks nothing; a done one reloads the agreement; a failed one
    // carries the service's message and reloads nothing.
    void theWritesAndWhatTheyReload() {
        RentalsRig rig;
        ProviderContainer& c = rig.container();
        Subscription details = c.listen(rentalDetailsProvider({5, 17}), rentalsQuiet);
        rig.tc->settle();
        QCOMPARE(rig.asked(rentalsDetailsRoute), 1);

        // Shop 3 is selected, yet the cancel isn't sent: unlike addRentalPayment, cancelRental
        // does not fall back to the selected shop.
        QCOMPARE(rig.run(cancelRental(c, rig.agreement(std::nullopt), u"x"_s))->status,
                 RentalWriteOutcome::Status::notSent);
        // This agreement has all its ids; the blank text alone stops the write, as it is empty
        // once trimmed.
        QCOMPARE(rig.run(updateRentalDocumentId(c, rig.agreement(), u"   "_s))->status,
                 RentalWriteOutcome::Status::notSent);
        QCOMPARE(rig.service.count("POST", rentalsCancelRoute), 0);

        QVERIFY(rig.run(cancelRental(c, rig.agreement(), u" late "_s))->isDone());
        QCOMPARE(rig.service.lastRequest("POST", rentalsCancelRoute)->path, u"api/mobile/3/rentals/5/17/cancel"_s);
        rig.tc->settle();
        QCOMPARE(rig.asked(rentalsDetailsRoute), 2);

        rig.service.reply("PATCH", rentalsDetailsRoute, Reply::json(422, Json{{"message", "Band"}}));
        // Of the 303 characters typed, three are outer blanks. Trimming leaves 300 and the cut
        // leaves 255, which is what the request must carry.
        const RentalWriteOutcome failed =
            *rig.run(updateRentalDocumentId(c, rig.agreement(), u"  "_s + QString(300, u'A') + u" "_s));
        QVERIFY(failed.isFailed());
        QCOMPARE(failed.message(), u"Band"_s);
        QCOMPARE(rig.service.lastRequest("PATCH", rentalsDetailsRoute)->json()["document_id"].get<std::string>(),
                 std::string(255, 'A'));
        rig.tc->settle();
        QCOMPARE(rig.asked(rentalsDetailsRoute), 2);
    }

    // A payment goes to the selected shop when the agreement names none.
    void aPaymentFallsBackToTheSelectedShop() {
        RentalsRig rig;
        rig.selectShop(4);
        rig.service.reply("POST", rentalsPaymentsRoute, Reply::json(201, Json::object()));
        NewRentalPayment payment;
        payment.amount = u"10"_s;
        QVERIFY(rig.run(addRentalPayment(rig.container(), rig.agreement(std::nullopt), payment))->isDone());
        QCOMPARE(rig.service.lastRequest("POST", rentalsPaymentsRoute)->path, u"api/mobile/4/rentals/5/17/payments"_s);
        rig.service.reply("POST", u"api/mobile/{shop}/rentals/{client}"_s, Reply::json(201, Json::object()));
        // An empty NewRental is sent as it stands; createRental takes its shop from the selection
        // too.
        QVERIFY(rig.run(createRental(rig.container(), 5, NewRental{}))->isDone());
        QCOMPARE(rig.service.lastRequest("POST", u"api/mobile/{shop}/rentals/{client}"_s)->path,
                 u"api/mobile/4/rentals/5"_s);
    }
};

BEXLORA_TEST(RentalsControllerTest)
#include "rentals_controller_test.moc"
