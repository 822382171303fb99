/*
 * Tests the goods-receipt loaders against a scripted service, and the draft route helpers on their
 * own. Each loader test builds a rig, signs in, scripts the replies and only then selects a shop
 * or waits for a loader, so the requests meet replies that are already in place. The checks look
 * at both ends: the value or error a loader settles with, and the shop ids found in the requests
 * the fake service recorded.
 */
#include "features/kirim/kirim_controller.h"

#include "features/kirim/kirim_routes.h"
#include "features/kirim/kirim_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using kirimtest::Reply;

namespace {
// The same pattern strings script the replies and look up the recorded requests, so both sides
// have to use these constants.
const QString invoicesRoute = u"api/mobile/shops/{shop}/supplier-invoices"_s;
const QString draftsRoute = u"api/mobile/shops/{shop}/supplier-invoices/drafts"_s;
const QString invoiceRoute = u"api/mobile/shops/{shop}/supplier-invoices/{id}"_s;
const QString groupRoute = u"api/mobile/shops/{shop}/supplier-delivery-groups/{id}"_s;

// Two shops, and every loader's call answered.
void scriptShops(testkit::FakeService& service) {
    service.reply("GET", u"api/mobile/shops/{shop}"_s, Reply::json(200, Json{{"data", {{"id", 3}}}}));
    // After "shops/{shop}", which would answer it too.
    service.reply("GET", u"api/mobile/shops/user-shops"_s,
                  Reply::json(200, Json{{"data", {{{"id", 3}, {"name", "Bir"}}, {{"id", 4}, {"name", "Ikki"}}}}}));
    service.reply("GET", invoicesRoute, Reply::json(200, Json{{"data", {{{"id", 1}}}}}));
    // Echoes the id from the path, so a loader asked for receipt 7 gets id 7 back only if it put 7
    // into its request.
    service.handle("GET", invoiceRoute, [](const testkit::Request& r) {
        return Reply::json(200, Json{{"data", {{"id", r.params.value(u"id"_s).toInt()}}}});
    });
    // After the invoice route: the route added last wins, and "drafts" is no invoice id.
    service.reply("GET", draftsRoute, Reply::json(200, Json{{"data", {{{"id", 2}, {"source", "ai_scan"}}}}}));
    // Answers 12 whatever group is asked for, so the id in the reply doesn't prove which group was
    // requested.
    service.reply("GET", groupRoute, Reply::json(200, Json{{"data", {{"id", 12}}}}));
}

// Every loader has its answer.
void settleLoaders(testkit::TestContainer& tc) {
    (void)tc.waitForSettled(kirimInvoicesProvider);
    (void)tc.waitForSettled(kirimDraftsProvider);
    (void)tc.waitForSettled(kirimInvoiceProvider(7));
    (void)tc.waitForSettled(deliveryGroupProvider(12));
}

// The shop of each request to the route, in the order they were made. Repeats are kept, so
// comparing the whole list checks the number of loads as well as their shops.
QStringList shopsAsked(const testkit::FakeService& service, const QString& route) {
    QStringList out;
    for (const testkit::Request& r : service.requests("GET", route))
        // The invoice pattern matches the drafts' path too.
        if (route == draftsRoute || !r.path.endsWith(u"/drafts")) out << r.params.value(u"shop"_s);
    return out;
}
}  // namespace

// QTest runs each private slot as a test of its own. A slot that needs the service makes its own
// rig, so request counts start from zero there.
class KirimControllerTest : public QObject {
    Q_OBJECT
private slots:
    // Without a shop the lists are empty and ask nothing; the families ask with shop 0.
    void withoutAShop() {
        kirimtest::Rig rig;
        rig.signIn();
        scriptShops(rig.service);
        // Has to follow scriptShops: the later reply replaces the two-shop list, which leaves no
        // shop to select.
        rig.service.reply("GET", u"api/mobile/shops/user-shops"_s, Reply::json(200, Json{{"data", Json::array()}}));
        const auto invoices = rig.tc->waitForSettled(kirimInvoicesProvider);
        const auto drafts = rig.tc->waitForSettled(kirimDraftsProvider);
        QVERIFY(invoices.hasValue() && invoices.value().isEmpty());
        QVERIFY(drafts.hasValue() && drafts.value().isEmpty());
        QCOMPARE(rig.service.count("GET", invoicesRoute), 0);
        QCOMPARE(rig.service.count("GET", draftsRoute), 0);

        QCOMPARE(rig.tc->waitForSettled(kirimInvoiceProvider(7)).value().id, 7);
        QCOMPARE(rig.tc->waitForSettled(deliveryGroupProvider(12)).value().value("id", 0), 12);
        QCOMPARE(shopsAsked(rig.service, invoiceRoute), QStringList{u"0"_s});
        QCOMPARE(shopsAsked(rig.service, groupRoute), QStringList{u"0"_s});
    }

    // Each loader follows the shop; invalidateKirim loads each of them again.
    void loadersFollowTheShop() {
        kirimtest::Rig rig;
        rig.signIn();
        scriptShops(rig.service);
        rig.selectShop(3);
        // Keeps the four subscriptions through the shop change and the invalidation, until the
        // test ends.
        std::vector<Subscription> watching;
        watching.push_back(rig.container().listen(kirimInvoicesProvider, [] {}));
        watching.push_back(rig.container().listen(kirimDraftsProvider, [] {}));
        watching.push_back(rig.container().listen(kirimInvoiceProvider(7), [] {}));
        watching.push_back(rig.container().listen(deliveryGroupProvider(12), [] {}));
        settleLoaders(*rig.tc);
        QCOMPARE(rig.container().read(kirimInvoicesProvider).value().size(), 1);
        QVERIFY(rig.container().read(kirimDraftsProvider).value().first().isFromScan());
        // One entry means one request: listening and then waiting for the same loader must not
        // load it twice.
        for (const QString& route : {invoicesRoute, draftsRoute, invoiceRoute, groupRoute})
            QCOMPARE(shopsAsked(rig.service, route), QStringList{u"3"_s});

        rig.selectShop(4);
        settleLoaders(*rig.tc);
        // The change of shop adds exactly one request per loader; a second load for shop 4 would
        // give 3, 4, 4 and fail here.
        for (const QString& route : {invoicesRoute, draftsRoute, invoiceRoute, groupRoute})
            QCOMPARE(shopsAsked(rig.service, route), (QStringList{u"3"_s, u"4"_s}));

        invalidateKirim(rig.container());
        settleLoaders(*rig.tc);
        // The shop is still 4, so the last entry can only come from the invalidation. The two
        // loaders taken by id are reloaded too, though invalidateKirim is given no ids.
        for (const QString& route : {invoicesRoute, draftsRoute, invoiceRoute, groupRoute})
            QCOMPARE(shopsAsked(rig.service, route), (QStringList{u"3"_s, u"4"_s, u"4"_s}));
    }

    void aFailureIsTheLoadersError() {
        kirimtest::Rig rig;
        rig.signIn();
        scriptShops(rig.service);
        // Replaces the successful drafts reply before a shop is selected, so the first load for
        // shop 3 already meets the 403.
        rig.service.reply("GET", draftsRoute, Reply::json(403, Json{{"message", "Ruxsat yo'q"}}));
        rig.selectShop(3);
        const auto drafts = rig.tc->waitForSettled(kirimDraftsProvider);
        QVERIFY(drafts.hasError());
        QCOMPARE(drafts.error().kind, ApiFailureKind::forbidden);
        // The message of the response body reaches the loader's error unchanged.
        QCOMPARE(drafts.error().message, u"Ruxsat yo'q"_s);
    }

    void draftLocations() {
        QCOMPARE(KirimRoutes::draft(15), u"/kirim/drafts/15"_s);
        QCOMPARE(KirimRoutes::draft(15, 3), u"/kirim/drafts/15?shop=3"_s);
        // The shop query doesn't stop a location from counting as a draft, while the drafts path
        // without an id is not one.
        QVERIFY(KirimRoutes::isDraftLocation(KirimRoutes::draft(15, 3)));
        QVERIFY(!KirimRoutes::isDraftLocation(u"/kirim/drafts"_s));
    }
};

// The .moc include after this is needed because the Q_OBJECT class is declared in a .cpp file;
// without it the class's meta-object code would be missing at link time.
BEXLORA_TEST(KirimControllerTest)
#include "kirim_controller_test.moc"
