/*
 * Runs goods receipt's routes on a fake server and checks what a posting leaves behind: stock, the
 * supplier's balance, the cost of products, and the receipts, drafts and rates that are read back.
 * Each test builds its own KirimRig, so none depends on another's postings or on the order they
 * run in. Requests go through the server, while stock and product records are read straight from
 * the world and warehouse that the routes share with the rig.
 */
#include "devserver/demo/kirim.h"

#include "devserver/demo/demo_test_support.h"
#include "devserver/demo/sales.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/sklad.h"
#include "devserver/demo/suppliers.h"
#include "testkit/test_registry.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::DemoAnswer;
using demotest::LedgerRig;

namespace {

const QString kirimShop = u"api/mobile/shops/1"_s;

// The ledger's endpoints with the warehouse and goods receipt over them.
struct KirimRig : LedgerRig {
    // Both sets of routes get the same warehouse pointer the rig keeps, so what a posting changes
    // is what stock() reads. The kit may go at the end of the constructor because the routes hold
    // the world themselves.
    KirimRig() : warehouse(devserver::makeDemoWarehouse()) {
        devserver::DemoKit kit(server, world);
        devserver::installDemoSklad(kit, warehouse);
        devserver::installDemoKirim(kit, warehouse, devserver::makeDemoSupplierBook());
    }

    // Takes the first product whose stock is a number, zero included; stock() answers -1 for one
    // that isn't counted. Without such a product qFatal ends the whole run.
    devserver::DemoSaleProduct stocked() {
        for (const devserver::DemoSaleProduct& p : devserver::demoSaleProducts(*warehouse, shopId))
            if (stock(p.id) >= 0) return p;
        qFatal("kirim test: no tracked product");
    }
    double stock(qint64 productId) {
        const Json record = devserver::demoProductRecord(*world, *warehouse, productId);
        return record["quantity"].is_number() ? record["quantity"].get<double>() : -1;
    }
    // The supplier's balance in a currency, as the phone lookup tells it.
    double balance(const char* phone, const char* code) {
        const Json supplier =
            get(kirimShop + u"/supplier-invite-requests/lookup?phone="_s + QString::fromLatin1(phone)).body["supplier"];
        for (const Json& b : supplier["balances"])
            if (b["currency_code"] == code) return QString::fromStdString(b["balance"].get<std::string>()).toDouble();
        // A currency missing from the list reads as 0, the same as a settled one.
        return 0;
    }
    qsizetype invoiceCount() { return get(kirimShop + u"/supplier-invoices"_s).body["data"].size(); }

    // Posts a receipt from supplier 1 on credit unless extra says otherwise: its keys are laid
    // over the defaults, then the lines are set last so extra can't replace them. The key is the
    // idempotency key, so a test that wants a second receipt has to pass a new one.
    DemoAnswer post(const QString& key, const Json& items, const Json& extra = Json::object()) {
        Json body{{"idempotency_key", key.toStdString()}, {"supplier_id", 1}, {"payment_method", "nasiya"}};
        for (const auto& [k, v] : extra.items()) body[k] = v;
        body["items"] = items;
        return send("POST", kirimShop + u"/supplier-delivery-groups"_s, body);
    }

    std::shared_ptr<devserver::DemoWarehouse> warehouse;
};

// The unit row and its version come from the product as listed now, which is what the route checks
// them against; aStaleUnitIsRefusedWhole breaks just that. The currency is the sum unless a test
// overwrites it.
Json kirimItem(const devserver::DemoSaleProduct& p, double quantity, const char* price) {
    return Json{{"product_id", p.id},
                {"product_unit_id", p.unitRowId},
                {"unit_version", p.unitVersion},
                {"quantity", quantity},
                {"unit_price", price},
                {"currency_id", 1}};
}

}  // namespace

class DemoKirimTest : public QObject {
    Q_OBJECT
private slots:
    void aPostingRaisesStockAndTheSupplierBalance() {
        KirimRig rig;
        const devserver::DemoSaleProduct p = rig.stocked();
        const double before = rig.stock(p.id);
        const double owed = rig.balance("901112233", "UZS");
        // A debt to the supplier is negative. The seed starts at -1250000, and five pieces at 1000
        // on credit take it to -1255000.
        QCOMPARE(owed, -1250000.0);
        QCOMPARE(rig.balance("901112233", "USD"), -300.0);
        const DemoAnswer a = rig.post(u"k1"_s, Json::array({kirimItem(p, 5, "1000")}));
        QCOMPARE(a.status, 201);
        QCOMPARE(rig.stock(p.id), before + 5);
        QCOMPARE(rig.balance("901112233", "UZS"), owed - 5000);

        // Paid in cash, the supplier is owed nothing more.
        QCOMPARE(rig.post(u"k2"_s, Json::array({kirimItem(p, 1, "700")}), Json{{"payment_method", "naqd"}}).status,
                 201);
        // The 700 paid at once doesn't reach the balance, which stays at -1255000, while the stock
        // still goes up by one.
        QCOMPARE(rig.balance("901112233", "UZS"), owed - 5000);
        QCOMPARE(rig.stock(p.id), before + 6);
    }

    // The repeat gets 201 too, so its status proves nothing alone. The equal body shows the first
    // answer was given again; the receipt count and the stock, up by 2 and not 4, show that
    // nothing was posted twice.
    void oneKeyTwiceRecordsOneReceipt() {
        KirimRig rig;
        const devserver::DemoSaleProduct p = rig.stocked();
        const double before = rig.stock(p.id);
        const qsizetype receipts = rig.invoiceCount();
        const DemoAnswer first = rig.post(u"same"_s, Json::array({kirimItem(p, 2, "1000")}));
        const DemoAnswer again = rig.post(u"same"_s, Json::array({kirimItem(p, 2, "1000")}));
        QCOMPARE(first.status, 201);
        QCOMPARE(again.status, 201);
        QVERIFY(again.body == first.body);
        QCOMPARE(rig.invoiceCount(), receipts + 1);
        QCOMPARE(rig.stock(p.id), before + 2);
    }

    // Goes there and back: four pieces and 4000 of debt come with the posting, and cancelling has
    // to bring both figures to where they stood before it.
    void aCancelledGroupGivesItsStockBack() {
        KirimRig rig;
        const devserver::DemoSaleProduct p = rig.stocked();
        const double before = rig.stock(p.id);
        const double owed = rig.balance("901112233", "UZS");
        const DemoAnswer a = rig.post(u"k"_s, Json::array({kirimItem(p, 4, "1000")}));
        const qint64 group = a.body["data"]["id"].get<qint64>();
        const QString cancel = kirimShop + u"/supplier-delivery-groups/"_s + QString::number(group) + u"/cancel"_s;
        QCOMPARE(rig.send("POST", cancel, Json{{"sold_lock_aware", true}}).status, 200);
        QCOMPARE(rig.stock(p.id), before);
        QCOMPARE(rig.balance("901112233", "UZS"), owed);
        // A second cancel is refused with 409. The stock is read again after it, since taking the
        // four pieces off twice would leave it below the starting figure.
        QCOMPARE(rig.send("POST", cancel, Json{{"sold_lock_aware", true}}).status, 409);
        QCOMPARE(rig.stock(p.id), before);
        const Json shown = rig.get(kirimShop + u"/supplier-delivery-groups/"_s + QString::number(group)).body["data"];
        QVERIFY(shown["is_cancelled"] == Json(true));
        QVERIFY(shown["invoices"][0]["is_cancelled"] == Json(true));
    }

    // A delivery says what its revision starts from: each receipt's payment type and supplier,
    // and the totals per currency.
    void aGroupCarriesWhatARevisionNeeds() {
        // Three lines in two currencies make two receipts, one per currency. The sums come to 4 x
        // 1000 + 1 x 500 = 4500 and the dollars to 2 x 2.5 = 5.
        KirimRig rig;
        const devserver::DemoSaleProduct p = rig.stocked();
        Json usd = kirimItem(p, 2, "2.5");
        usd["currency_id"] = devserver::demoDollarId;
        const DemoAnswer a = rig.post(u"k"_s, Json::array({kirimItem(p, 4, "1000"), kirimItem(p, 1, "500"), usd}),
                                      Json{{"payment_method", "bank_hisob"}});
        QCOMPARE(a.status, 201);
        const Json shown =
            rig.get(kirimShop + u"/supplier-delivery-groups/"_s + QString::number(a.body["data"]["id"].get<qint64>()))
                .body["data"];
        QCOMPARE(shown["invoices"].size(), 2u);
        const Json& first = shown["invoices"][0];
        // Posted as bank_hisob, read back as transfer: the answer names payment types in words of
        // its own.
        QVERIFY(first["payment_type"] == Json("transfer"));
        QVERIFY(first["supplier_id"] == Json(1));
        QVERIFY(first["supplier"]["phone_number"] == Json("+998901112233"));
        QVERIFY(first["supplier"]["is_opening_stock"] == Json(false));
        // Compared as text, which pins the order of the currencies and of the keys as well as the
        // two decimals of each amount.
        QCOMPARE(QString::fromStdString(shown["totals"].dump()),
                 uR"([{"currency_id":1,"amount":"4500.00"},{"currency_id":2,"amount":"5.00"}])"_s);
    }

    // What a receipt paid becomes the product's cost: per base unit in the product's currency for
    // the warehouse's list, and as sent for the next receipt; a product made for the receipt too.
    void aReceiptGivesItsProductsTheirCost() {
        KirimRig rig;
        const auto record = [&rig](qint64 id) { return devserver::demoProductRecord(*rig.world, *rig.warehouse, id); };
        // Like kirimItem, but takes a product's whole record, so a line can be in any of its units
        // and in another currency. unitRow counts from 0 in product_units.
        const auto item = [](const Json& product, qsizetype unitRow, double quantity, const char* price,
                             qint64 currency) {
            const Json& unit = product["product_units"][unitRow];
            return Json{
                {"product_id", product["id"]}, {"product_unit_id", unit["id"]}, {"unit_version", unit["version"]},
                {"quantity", quantity},        {"unit_price", price},           {"currency_id", currency}};
        };
        // Looks for two products priced in sums: one with a single unit, and one whose second unit
        // holds 12 base units. The first match of each is kept, and the test stops at the check
        // after the loop if the demo stock has none.
        std::optional<Json> inSums, inBoxes;
        for (const devserver::DemoSaleProduct& p : devserver::demoSaleProducts(*rig.warehouse, rig.shopId)) {
            const Json r = record(p.id);
            if (p.currencyId != devserver::demoSumId) continue;
            if (!inSums && r["product_units"].size() == 1) inSums = r;
            if (!inBoxes && r["product_units"].size() == 2 && r["product_units"][1]["base_units_numerator"] == "12")
                inBoxes = r;
        }
        QVERIFY(inSums && inBoxes);
        // Were the cost 5600 already, the check after the posting would pass even if the posting
        // had changed nothing.
        QVERIFY((*inSums)["last_purchase_price"] != Json(5600));
        const DemoAnswer made = rig.send("POST", kirimShop + u"/products"_s,
                                         Json{{"name", "Yangi choy"}, {"price", 80000}, {"currency_id", 1}});
        QCOMPARE(made.status, 201);
        const Json fresh = made.body["data"];
        QVERIFY(fresh["last_purchase_price"].is_null());

        // One receipt covers three cases: a product in its only unit, a new product without a cost
        // so far, and a box, where 120000 for one gives 120000 / 12 = 10000 a piece.
        QCOMPARE(rig.post(u"k"_s, Json::array({item(*inSums, 0, 2, "5600", 1), item(fresh, 0, 5, "60000", 1),
                                               item(*inBoxes, 1, 1, "120000", 1)}))
                     .status,
                 201);
        const auto shown = [&record](const Json& product) {
            const Json r = record(product["id"].get<qint64>());
            return QString::fromStdString(
                Json::array({r["last_purchase_price"], r["last_kirim_price"], r["last_kirim_currency_id"]}).dump());
        };
        QCOMPARE(shown(*inSums), u"[5600.0,5600.0,1]"_s);
        QCOMPARE(shown(fresh), u"[60000.0,60000.0,1]"_s);
        // One box holds twelve: the listed cost is one piece's.
        QCOMPARE(shown(*inBoxes), u"[10000.0,120000.0,1]"_s);

        // Received in another currency: the listed cost in the product's own stays, the next
        // receipt starts from what was paid.
        QCOMPARE(rig.post(u"k2"_s, Json::array({item(*inSums, 0, 1, "4.5", devserver::demoDollarId)})).status, 201);
        QCOMPARE(shown(*inSums), u"[5600.0,4.5,2]"_s);
    }

    // With the good line first, a route that booked line by line would have raised the stock by 1
    // before meeting the stale one. The unchanged stock shows that nothing of the receipt was
    // kept.
    void aStaleUnitIsRefusedWhole() {
        KirimRig rig;
        const devserver::DemoSaleProduct p = rig.stocked();
        const double before = rig.stock(p.id);
        Json stale = kirimItem(p, 3, "1000");
        stale["unit_version"] = p.unitVersion + 1;
        QCOMPARE(rig.post(u"k"_s, Json::array({kirimItem(p, 1, "1000"), stale})).status, 409);
        QCOMPARE(rig.stock(p.id), before);
    }

    // The counts and positions here describe the demo book as it is seeded: ten receipts, two of
    // them in the shared group, and three drafts. Whoever changes the seed has to change these
    // numbers with it.
    void seededBook() {
        KirimRig rig;
        const Json invoices = rig.get(kirimShop + u"/supplier-invoices"_s).body["data"];
        QCOMPARE(invoices.size(), 10u);
        int inSharedGroup = 0;
        for (const Json& inv : invoices)
            inSharedGroup += inv["delivery_group_id"] == devserver::demoKirimSharedGroup ? 1 : 0;
        QCOMPARE(inSharedGroup, 2);
        const auto invoice = [&rig](qint64 id) {
            return rig.get(kirimShop + u"/supplier-invoices/"_s + QString::number(id)).body["data"];
        };
        QVERIFY(invoice(devserver::demoKirimCancelledInvoice)["is_cancelled"] == Json(true));
        QVERIFY(invoice(devserver::demoKirimOwingInvoice)["remaining_amount"].get<double>() > 0);
        QVERIFY(invoice(devserver::demoKirimSoldInvoice)["items"][0]["cost_locked"] == Json(true));
        const Json drafts = rig.get(kirimShop + u"/supplier-invoices/drafts"_s).body["data"];
        QCOMPARE(drafts.size(), 3u);
        QVERIFY(drafts.back()["source"] == Json("ai_scan"));
        QVERIFY(!drafts.front()["confirmed_at"].is_null());
        // The draft of a shop nobody here has stays out of the shop's list and reach.
        const QString foreign = QString::number(devserver::demoKirimForeignDraft);
        QCOMPARE(rig.get(kirimShop + u"/supplier-invoices/drafts/"_s + foreign).status, 404);
        // A confirmed draft takes no more edits.
        QCOMPARE(rig.send("PUT", kirimShop + u"/supplier-invoices/drafts/3"_s, Json{{"source", "manual"}}).status, 409);
        const Json rate = rig.get(kirimShop + u"/currency-rates/active"_s).body["data"][0];
        // These notes mark the default rate; flagsAndTheDollarRate uses the same text to see that
        // it has been replaced.
        QVERIFY(rate["notes"] == Json("Default USD/UZS exchange rate"));
    }

    // A draft saved as the form sends it (the header at the top, the lines under "payload") is
    // listed with its lines and read back with them, where resuming it looks.
    void aSavedDraftReadsBackWithItsLines() {
        KirimRig rig;
        const Json products = Json::array({Json{{"name", "Sut"}, {"quantity", "2"}, {"price", "12000"}},
                                           Json{{"name", "Non"}, {"quantity", "5"}, {"price", "3000"}}});
        const Json body{{"source", "ai_scan"},
                        {"supplier_id", 2},
                        {"supplier_name", "Baraka Savdo"},
                        {"payload", Json{{"products", products}, {"payment_method", "naqd"}}}};
        const auto saved = rig.send("POST", kirimShop + u"/supplier-invoices/drafts"_s, body);
        QCOMPARE(saved.status, 201);
        QVERIFY(saved.body["data"]["line_count"] == Json(2));
        QVERIFY(saved.body["data"]["supplier_name"] == Json("Baraka Savdo"));
        const QString path =
            kirimShop + u"/supplier-invoices/drafts/"_s + QString::number(saved.body["data"]["id"].get<qint64>());
        // Saving the same body again by PUT means the reading below checks what an update stores,
        // after the first answer has checked the creation.
        QCOMPARE(rig.send("PUT", path, body).status, 200);
        const Json data = rig.get(path).body["data"];
        QVERIFY(data["supplier_id"] == Json(2));
        QVERIFY(data["payload"]["products"] == products);
        QVERIFY(data["payload"]["payment_method"] == Json("naqd"));
    }

    // A restart finds the receipts, drafts and the shop's rate as they were left; a repeat of a
    // key posted before it gets the first answer, and a new posting takes new ids.
    void theReceiptsOutliveARestart() {
        KirimRig before;
        const Json items = Json::array({kirimItem(before.stocked(), 3, "1000")});
        const DemoAnswer posted = before.post(u"kept"_s, items);
        QCOMPARE(posted.status, 201);
        const QString drafts = kirimShop + u"/supplier-invoices/drafts"_s;
        const Json draft{{"source", "manual"}, {"products", {{{"name", "Sut"}, {"quantity", "2"}}}}};
        const DemoAnswer saved = before.send("POST", drafts, draft);
        QCOMPARE(saved.status, 201);
        const QString rates = kirimShop + u"/currency-rates"_s;
        QCOMPARE(before.send("POST", rates, Json{{"from_currency_id", 2}, {"to_currency_id", 1}, {"sell_rate", 12800}})
                     .status,
                 201);

        KirimRig after;
        after.restoreFrom(before);
        const qint64 group = posted.body["data"]["id"].get<qint64>();
        const qint64 draftId = saved.body["data"]["id"].get<qint64>();
        // Both rigs are asked and their answers compared before anything new is posted to the
        // second, as a new receipt or draft would make the lists differ.
        for (const QString& path :
             {kirimShop + u"/supplier-invoices"_s, kirimShop + u"/supplier-delivery-groups/"_s + QString::number(group),
              drafts, drafts + u"/"_s + QString::number(draftId)})
            QVERIFY2(after.get(path).body == before.get(path).body, qPrintable(path));
        QVERIFY(after.get(rates + u"/active"_s).body["data"][0]["sell_rate"] == Json("12800.00"));

        // Only the kept answers can supply this body. Had they been lost, the posting would count
        // as new and get ids of its own.
        QVERIFY(after.post(u"kept"_s, items).body == posted.body);
        const Json next = after.post(u"fresh"_s, items).body["data"];
        // Group, receipt, line and draft ids each have a counter in the kept book. A larger id
        // shows that the counter went on from where it stood and didn't fall back to the seed's,
        // which would reuse restored ids.
        QVERIFY(next["id"].get<qint64>() > group);
        QVERIFY(next["invoices"][0]["id"].get<qint64>() > posted.body["data"]["invoices"][0]["id"].get<qint64>());
        QVERIFY(next["invoices"][0]["items"][0]["id"].get<qint64>() >
                posted.body["data"]["invoices"][0]["items"][0]["id"].get<qint64>());
        QVERIFY(after.send("POST", drafts, draft).body["data"]["id"].get<qint64>() > draftId);
    }

    // The shop's answer carries the flags as the shop has them; the shop's own rate replaces the
    // service's default one.
    void flagsAndTheDollarRate() {
        KirimRig rig;
        devserver::DemoKit kit(rig.server, rig.world);
        // KirimRig adds only the warehouse and goods receipt to the ledger's endpoints; the answer
        // about the shop itself comes from these routes, put on the same server and world.
        devserver::installDemoShops(kit);
        for (auto& [key, on] : rig.world->shop(rig.shopId)->kirimCapabilities)
            if (key == u"supplier_delivery_opening_stock_v1") on = false;
        const Json flags = rig.get(kirimShop).body["data"]["capabilities"];
        // A flag that is off is still listed, as false, so the count stays at five.
        QCOMPARE(flags.size(), 5u);
        QVERIFY(flags["supplier_delivery_opening_stock_v1"] == Json(false));
        QVERIFY(flags["supplier_delivery_paid_per_currency"] == Json(true));

        const QString rates = kirimShop + u"/currency-rates"_s;
        QCOMPARE(rig.send("POST", rates, Json{{"from_currency_id", 2}, {"to_currency_id", 1}, {"sell_rate", 0}}).status,
                 422);
        QCOMPARE(
            rig.send(
                   "POST", rates,
                   Json{{"from_currency_id", 2}, {"to_currency_id", 1}, {"sell_rate", 12700.5}, {"buy_rate", 12700.5}})
                .status,
            201);
        const Json rate = rig.get(rates + u"/active"_s).body["data"][0];
        QVERIFY(rate["sell_rate"] == Json("12700.50"));
        QVERIFY(rate["notes"] != Json("Default USD/UZS exchange rate"));
    }

    void aScanAnswersAfterAWhile() {
        KirimRig rig;
        const QString scan = kirimShop + u"/supplier-invoices/scan"_s;
        bool answered = false;
        // rig.send hands back a finished answer, but this test has to look while the reply is
        // still held, so it talks to the server with a manager of its own and sets the token
        // itself.
        QNetworkAccessManager nam;
        QNetworkRequest request{QUrl(rig.server.baseUrl() + scan)};
        request.setRawHeader("Authorization", "Bearer " + rig.token.toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader, "multipart/form-data; boundary=b");
        // The boundary b from the header returns in the body as --b before the part and --b-- at
        // its end; the two have to agree for the form to be read.
        QNetworkReply* reply = nam.post(request, QByteArray("--b\r\nContent-Disposition: form-data; name=\"image\"; "
                                                            "filename=\"a.jpg\"\r\n\r\nJPEG\r\n--b--\r\n"));
        QObject::connect(reply, &QNetworkReply::finished, [&answered] { answered = true; });
        // Waits until the server holds the reply before moving the clock. Moved sooner, the clock
        // could pass the delay before it had begun, and the answer would not fall due.
        testkit::waitFor([&rig] { return rig.server.pendingReplies() == 1; });
        QVERIFY(!answered);
        testkit::advance(rig.clock, devserver::demoKirimScanMs);
        testkit::waitFor([&answered] { return answered; });
        const QByteArray text = reply->readAll();
        const Json body = Json::parse(text.begin(), text.end(), nullptr, false);
        QCOMPARE(body["data"]["products"].size(), 3u);
        // The three products show three different cases: packaging marked ambiguous, a price in
        // dollars, and a line with no price at all, where the key is absent and not null.
        QVERIFY(body["data"]["products"][0]["packaging"]["is_ambiguous"] == Json(true));
        QVERIFY(body["data"]["products"][1]["currency"] == Json("usd"));
        QVERIFY(!body["data"]["products"][2].contains("unit_price"));
        reply->deleteLater();
    }

    // The token a sale's receipt links to: letters and digits, imported by the other shop only.
    void aSaleWaybillImportsInTheOtherShop() {
        // Goes the whole way from a sheet to a waybill: fill the live sheet, clone it, sell the
        // clone, take the link from the debt and import its token from shop 2.
        KirimRig rig;
        devserver::DemoKit kit(rig.server, rig.world);
        devserver::installDemoSales(kit, rig.warehouse);
        const QString sheets = kirimShop + u"/sales-calc-lists"_s;
        const qint64 live = rig.send("POST", sheets, Json{{"name", nullptr}}).body["data"]["id"].get<qint64>();
        const QString sheet = sheets + u'/' + QString::number(live);
        // One line of 3 x 12500 = 37500; the sale below gives the same total both as its amount
        // and as what is paid.
        rig.send("PUT", sheet + u"/items/batch"_s,
                 Json{{"items",
                       {{{"expression", "3*12500"},
                         {"label", "Cola"},
                         {"quantity", 3},
                         {"unit_price", 12500},
                         {"result", 37500},
                         {"position", 1}}}},
                      {"structured_units_aware", true}});
        const qint64 copy = rig.send("POST", sheet + u"/clone"_s).body["data"]["id"].get<qint64>();
        const DemoAnswer sold = rig.send("POST", u"api/mobile/debts/store/1"_s,
                                         Json{{"base_amount", 37500},
                                              {"currency_id", 1},
                                              {"sales_calc_list_id", copy},
                                              {"payment_type", "cash"},
                                              {"paid_amount", 37500}});
        QCOMPARE(sold.status, 200);
        const QString debt = QString::number(sold.body["data"]["debt_id"].get<qint64>());
        const QString link = QString::fromStdString(rig.get(u"api/mobile/debts/"_s + debt).body["data"]["qr_url"]);
        // Takes all that follows the first /n/ in the link. A link without it gives an empty
        // token, which the pattern below refuses, printing the link.
        const QString token = link.section(u"/n/"_s, 1);
        QVERIFY2(QRegularExpression(u"^[A-Za-z0-9]{6,}$"_s).match(token).hasMatch(), qPrintable(link));

        const QString path = u"/supplier-invoices/nakladnoy/"_s + token;
        const Json data = rig.get(u"api/mobile/shops/2"_s + path + u"?product_units_version=1"_s).body["data"];
        QVERIFY(data["nakladnoy_token"] == Json(token.toStdString()));
        QVERIFY(data["is_bexlora_receipt"] == Json(true));
        QVERIFY(data["supplier_name"] == Json("Demo Do'kon"));
        QVERIFY(data["products"][0]["name"] == Json("Cola"));
        QVERIFY(data["products"][0]["quantity"] == Json(3.0));
        QVERIFY(data["products"][0]["unit_price"] == Json("12500.00"));
        // The selling shop gets 422 for its own waybill, while a token that names no sale gets
        // 404, so the two refusals can be told apart.
        QCOMPARE(rig.get(kirimShop + path).status, 422);
        QCOMPARE(rig.get(u"api/mobile/shops/2/supplier-invoices/nakladnoy/nkl1x999"_s).status, 404);
    }
};

BEXLORA_TEST(DemoKirimTest)
#include "kirim_test.moc"
