/*
 * Drives the routes for a shop's incoming orders with requests and compares the replies with what
 * the world's ledger holds. A test makes its own rig, which installs the routes, picks a seeded
 * order by status straight from the ledger, sends a change and then looks at the reply, at a
 * second request or at the client's balance. Expected numbers are worked out from the ledger where
 * they depend on the seed, so most checks survive a change of seeded orders. The last test needs
 * no routes: it saves one world and restores it into another.
 */
#include "devserver/demo/orders_inbox.h"

#include "devserver/demo/demo_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::DemoAnswer;
using demotest::LedgerRig;

namespace {

// The requests built on this path go to shop 1, so counts taken from the ledger for comparison
// must be limited to that shop.
const QString inboxPath = u"api/mobile/shops/1/user-orders"_s;

// The base supplies the server, the world and the request helpers. The kit is needed only while
// the routes are being installed, so it is a local of the constructor.
struct InboxRig : LedgerRig {
    InboxRig() {
        devserver::DemoKit kit(server, world);
        devserver::installDemoOrdersInbox(kit);
    }
    // The question mark is added here, so a query is passed without one, as in
    // "status=pending&page=1".
    DemoAnswer incoming(const QString& query) { return get(inboxPath + u"/incoming?"_s + query); }
    DemoAnswer status(qint64 id, const Json& body) {
        return send("PATCH", inboxPath + u'/' + QString::number(id) + u"/status"_s, body);
    }
    // The first seeded order from another shop or a guest with that status.
    const devserver::DemoOrder* seeded(const char* status, const char* source = nullptr) const {
        // Orders with an empty source are passed over, even when their status matches. The result
        // points into the ledger, so the tests copy the id and the buyer out of it before they
        // send a request that changes the order.
        for (const auto& [id, o] : world->ledger.data().orders)
            if (!o.source.isEmpty() && o.status == QLatin1StringView(status) &&
                (!source || o.source == QLatin1StringView(source)))
                return &o;
        return nullptr;
    }
};

// The dump keeps JSON's own quotes, so a status is compared with "\"fulfilled\"" and a number with
// plain "2". Comparing text also pins the order of an object's keys.
QString inboxDump(const Json& j) { return QString::fromStdString(j.dump()); }

}  // namespace

class DemoOrdersInboxTest : public QObject {
    Q_OBJECT
private slots:
    // New orders over two pages, newest first, with "meta" beside the paginator.
    void theSeededListPages() {
        InboxRig rig;
        int fresh = 0;
        for (const auto& [id, o] : rig.world->ledger.data().orders)
            if (o.shopId == 1 && (o.status == u"pending"_s || o.status == u"accepted"_s)) ++fresh;
        // With one page or less the second request would have nothing to show, so the seed must
        // hold more open orders than a page takes.
        QVERIFY(fresh > devserver::demoIncomingPerPage);
        const DemoAnswer first = rig.incoming(u"status=pending,accepted&page=1"_s);
        QCOMPARE(first.status, 200);
        QCOMPARE(first.body["data"].size(), std::size_t(devserver::demoIncomingPerPage));
        QCOMPARE(inboxDump(first.body["meta"]["last_page"]), u"2"_s);
        QVERIFY(first.body["meta"] == first.body["paginator"]);
        const DemoAnswer second = rig.incoming(u"status=pending,accepted&page=2"_s);
        // The second page holds exactly the rest: with 25 open orders and 20 to a page it would be
        // 5. Together with last_page being 2, this shows that no order is lost between the pages.
        QCOMPARE(second.body["data"].size(), std::size_t(fresh - devserver::demoIncomingPerPage));
        // Times are compared as text. "9999" sorts after a timestamp that begins with an earlier
        // year, so the first order passes, and equal times are allowed to follow each other.
        std::string last = "9999";
        // Both kinds of buyer must turn up on the first page. A guest has a null buyer_shop, while
        // a shop has one with a name.
        bool guest = false, shop = false;
        for (const Json& o : first.body["data"]) {
            QVERIFY(o["status"] == "pending" || o["status"] == "accepted");
            QVERIFY(o["created_at"].get<std::string>() <= last);
            last = o["created_at"].get<std::string>();
            guest = guest || (o["source"] == "guest" && o["buyer_shop"].is_null());
            shop = shop || (o["source"] == "shop" && o["buyer_shop"]["name"].is_string());
            QVERIFY(!o["items"].empty());
            QVERIFY(o["totals"][0]["currency_code"] == "UZS");
        }
        QVERIFY(guest && shop);
        // Without a status filter the total covers the shop's orders in whatever state they are,
        // so the ledger is counted by shop alone.
        QCOMPARE(rig.incoming(u"page=1"_s).body["meta"]["total"].get<int>(),
                 int(std::count_if(rig.world->ledger.data().orders.begin(), rig.world->ledger.data().orders.end(),
                                   [](const auto& o) { return o.second.shopId == 1; })));
    }

    void theCountIsOfPendingOrders() {
        InboxRig rig;
        // The list's total and the count route must agree before the change, and accepting one
        // order must then lower the count by exactly one.
        const int pending = rig.incoming(u"status=pending"_s).body["meta"]["total"].get<int>();
        QCOMPARE(inboxDump(rig.get(inboxPath + u"/incoming/count"_s).body),
                 u"{\"count\":"_s + QString::number(pending) + u"}"_s);
        QCOMPARE(rig.status(rig.seeded("pending")->id, Json{{"status", "accepted"}}).status, 200);
        QCOMPARE(inboxDump(rig.get(inboxPath + u"/incoming/count"_s).body),
                 u"{\"count\":"_s + QString::number(pending - 1) + u"}"_s);
    }

    // Accepted, then fulfilled on credit: the buyer becomes a client of the shop who owes the
    // order's sum.
    void aFulfilmentOnCreditRecordsTheDebt() {
        InboxRig rig;
        const devserver::DemoOrder* order = rig.seeded("accepted", "shop");
        QVERIFY(order);
        const qint64 id = order->id;
        const QString buyer = order->buyerShop;
        // The sum is taken from the lines in the same minor units the ledger's balance uses, so
        // the two can be compared without rounding.
        qint64 total = 0;
        for (const devserver::DemoSaleLine& l : order->items) total += l.amount();
        // The refusal must also leave the order accepted, because the next request fulfils this
        // same order.
        QCOMPARE(rig.status(id, Json{{"status", "fulfilled"}}).status, 422);  // no payment type
        const DemoAnswer done = rig.status(id, Json{{"status", "fulfilled"}, {"payment_type", "nasiya"}});
        QCOMPARE(done.status, 200);
        QCOMPARE(inboxDump(done.body["data"]["status"]), u"\"fulfilled\""_s);
        const qint64 clientId = done.body["data"]["client_id"].get<qint64>();
        const devserver::DemoClient* client = rig.world->ledger.client(clientId);
        QVERIFY(client);
        QCOMPARE(client->name, buyer);
        // A negative balance means the client owes: an order of 150 leaves -150.
        QCOMPARE(rig.world->ledger.totals(clientId).byCurrency.value(devserver::demoSumId).balance(), -total);
        // Done with: no way back.
        QCOMPARE(rig.status(id, Json{{"status", "accepted"}}).status, 422);

        // Paid at once, the debt is settled by its payment.
        const devserver::DemoOrder* cash = rig.seeded("accepted", "guest");
        QVERIFY(cash);
        const qint64 cashId = cash->id;
        const DemoAnswer paid = rig.status(cashId, Json{{"status", "fulfilled"}, {"payment_type", "card"}});
        QCOMPARE(paid.status, 200);
        const qint64 guestClient = paid.body["data"]["client_id"].get<qint64>();
        // The sale still gets a client even for a guest, but what was charged and what was paid
        // cancel out to zero.
        QCOMPARE(rig.world->ledger.totals(guestClient).byCurrency.value(devserver::demoSumId).balance(), 0);
    }

    void rejectionAndUnknownOrders() {
        InboxRig rig;
        const qint64 id = rig.seeded("pending")->id;
        const DemoAnswer rejected = rig.status(id, Json{{"status", "rejected"}});
        QCOMPARE(inboxDump(rejected.body["data"]["status"]), u"\"rejected\""_s);
        // 9999 stands outside the seeded ids. The status sent is a valid one, so the 404 can come
        // only from the missing order.
        const DemoAnswer unknown = rig.status(9999, Json{{"status", "accepted"}});
        QCOMPARE(unknown.status, 404);
        QCOMPARE(inboxDump(unknown.body["message"]), u"\"Buyurtma topilmadi\""_s);
    }

    void theSheet() {
        InboxRig rig;
        const qint64 a = rig.seeded("pending")->id;
        const qint64 b = rig.seeded("accepted")->id;
        // One order of each status goes into the sheet, which shows that the ids choose the orders
        // and no status filter is needed.
        const QString ids = QString::number(b) + u',' + QString::number(a);
        const DemoAnswer xlsx = rig.get(inboxPath + u"/incoming/sheet?format=xlsx&lang=ru&ids="_s + ids);
        QCOMPARE(xlsx.status, 200);
        // An xlsx workbook is a zip archive, and those start with "PK". Finding the Russian
        // heading in the raw bytes works only while the sheet's text is stored in the archive
        // uncompressed.
        QVERIFY(xlsx.bytes.startsWith("PK"));
        QVERIFY(xlsx.bytes.contains("Покупатель"));
        const DemoAnswer pdf = rig.get(inboxPath + u"/incoming/sheet?format=pdf&lang=uz&ids="_s + ids);
        QCOMPARE(pdf.status, 200);
        QVERIFY(pdf.bytes.startsWith("%PDF"));
        QCOMPARE(pdf.contentType, "application/pdf"_ba);

        const DemoAnswer unknown = rig.get(inboxPath + u"/incoming/sheet?format=pdf&lang=uz&ids=9999"_s);
        QCOMPARE(unknown.status, 404);
        // The sheet route puts its message under "data", unlike the status route, which has it at
        // the top of the body.
        QCOMPARE(inboxDump(unknown.body["data"]["message"]), u"\"Buyurtma topilmadi\""_s);
        // The ids are good ones here, so the refusal is due to the format alone.
        QCOMPARE(rig.get(inboxPath + u"/incoming/sheet?format=doc&ids="_s + ids).status, 422);
    }

    void theCatalogSettings() {
        InboxRig rig;
        const QString path = u"api/mobile/shops/1/catalog-order-settings"_s;
        // These are the defaults of a shop that has changed nothing. The comparison is of text, so
        // require_stock must also come first.
        QCOMPARE(inboxDump(rig.get(path).body["data"]), uR"({"require_stock":true,"out_of_stock_display":"hide"})"_s);
        // A PATCH with one key must leave the other as it was. The second change goes the other
        // way, and reading it back with GET shows that both were stored and not just echoed.
        const DemoAnswer off = rig.send("PATCH", path, Json{{"require_stock", false}});
        QCOMPARE(inboxDump(off.body["data"]), uR"({"require_stock":false,"out_of_stock_display":"hide"})"_s);
        rig.send("PATCH", path, Json{{"out_of_stock_display", "unavailable"}});
        QCOMPARE(inboxDump(rig.get(path).body["data"]),
                 uR"({"require_stock":false,"out_of_stock_display":"unavailable"})"_s);
        // One request has a word outside the known ones and the other has text where a boolean
        // belongs, and neither may be accepted.
        QCOMPARE(rig.send("PATCH", path, Json{{"out_of_stock_display", "grey"}}).status, 422);
        QCOMPARE(rig.send("PATCH", path, Json{{"require_stock", "no"}}).status, 422);
    }

    // A world saved with its orders from shops and guests reads back the same.
    void theOrdersAreKept() {
        devserver::DemoWorld a;
        devserver::DemoWorld b;
        QString error;
        QVERIFY2(b.restore(a.save(), &error), qPrintable(error));
        // Comparing two saves covers everything a save writes, but it would also pass if both had
        // dropped the orders. The count below closes that gap.
        QCOMPARE(b.save(), a.save());
        int kept = 0;
        for (const auto& [id, o] : b.ledger.data().orders) kept += !o.source.isEmpty() && !o.buyerPhone.isEmpty();
        QCOMPARE(kept, devserver::demoCatalogOrders);
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so the moc output has to be included after
// it or its meta-object would not link.
BEXLORA_TEST(DemoOrdersInboxTest)
#include "orders_inbox_test.moc"
