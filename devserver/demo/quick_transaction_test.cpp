/*
 * Checks the recent clients list and the code lookups by requests to a demo server. The list's
 * test plants clients and entries in the rig's ledger and compares the answer's fields as JSON
 * text; the codes' test tries known codes, ones that must not resolve and a request without a
 * token. Each test has its own rig, so planted clients do not show up in the other.
 */
#include "devserver/demo/quick_transaction.h"

#include "devserver/demo/demo_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::LedgerRig;

namespace {

// JSON compared as its text: QCOMPARE cannot take the JSON type itself.
QString quickDemoJson(const Json& j) { return QString::fromStdString(j.dump()); }
struct QuickDemoRig : LedgerRig {
    QuickDemoRig() {
        devserver::DemoKit kit(server, world);
        devserver::installDemoQuickTransaction(kit);
    }
};
}  // namespace

class DemoQuickTransactionTest : public QObject {
    Q_OBJECT
private slots:
    // The latest action first; what a client owes counts as positive here.
    void recentClients() {
        QuickDemoRig rig;
        const qint64 old = rig.plantClient(u"Sinov Eski"_s, u"+998901110001"_s);
        // After the seeded clients' histories, which end yesterday.
        rig.plantEntry(old, true, 40'000, -1);
        const qint64 fresh = rig.plantClient(u"Sinov Yangi"_s, u"+998901110002"_s);
        // Four entries for one client, of which three count: 10 000 and 20 000 owed less 4 000
        // paid make the 26 000 expected below.
        rig.plantEntry(fresh, true, 10'000, -1);
        rig.plantEntry(fresh, true, 30'000, -1, {}, true);  // cancelled: not among the recent debts
        rig.plantEntry(fresh, false, 4'000, -2);
        rig.plantEntry(fresh, true, 20'000, -2);
        // With a limit of 2 the seeded clients fall off the end, leaving the two planted ones.
        const demotest::DemoAnswer a = rig.get(u"api/mobile/shops/1/clients/recent?limit=2"_s);
        QCOMPARE(a.status, 200);
        QCOMPARE(quickDemoJson(a.body["data"].size()), quickDemoJson(2u));
        const Json& first = a.body["data"][0];
        QCOMPARE(quickDemoJson(first["id"]), quickDemoJson(Json(fresh)));
        QCOMPARE(quickDemoJson(first["balance"]), quickDemoJson(Json("26000.00")));
        QCOMPARE(quickDemoJson(first["currency_code"]), quickDemoJson(Json("UZS")));
        // The payment and the cancelled debt are passed over. The order is that of the ledger's
        // entry list from its end, so the 20 000 planted last comes before the 10 000.
        QCOMPARE(quickDemoJson(first["last_debt_amount"]), quickDemoJson(Json(20000.0)));
        QCOMPARE(quickDemoJson(first["recent_debt_amounts"]), quickDemoJson((Json::array({20000.0, 10000.0}))));
        QCOMPARE(quickDemoJson(a.body["data"][1]["id"]), quickDemoJson(Json(old)));
        // This 404 comes from inShop, as the handler itself has no such answer.
        QCOMPARE(rig.get(u"api/mobile/shops/99/clients/recent"_s).status, 404);
    }

    void qrCodes() {
        QuickDemoRig rig;
        const demotest::DemoAnswer shop = rig.get(u"api/mobile/shops/resolve-qr/shop-2"_s);
        QCOMPARE(shop.status, 200);
        QCOMPARE(quickDemoJson(shop.body["data"]["id"]), quickDemoJson(Json(2)));
        QCOMPARE(quickDemoJson(shop.body["data"]["phone_number"]), quickDemoJson(Json("+998907654321")));
        const demotest::DemoAnswer client = rig.get(u"api/mobile/clients/resolve-qr/client-1"_s);
        QCOMPARE(client.status, 200);
        QVERIFY(!client.body["data"]["phone_number"].get<std::string>().empty());
        // Three ways to miss: a shop that does not exist, a client code on the shop route, and an
        // id of 0.
        for (const QString& path : {u"api/mobile/shops/resolve-qr/shop-77"_s, u"api/mobile/shops/resolve-qr/client-1"_s,
                                    u"api/mobile/clients/resolve-qr/client-0"_s})
            QCOMPARE(rig.get(path).status, 404);
        // Sent through http directly and without a token, where rig.get would sign the request;
        // the same code gave 200 above.
        QCOMPARE(rig.http->send("GET", u"api/mobile/shops/resolve-qr/shop-2"_s).status, 401);
    }
};

BEXLORA_TEST(DemoQuickTransactionTest)
#include "quick_transaction_test.moc"
