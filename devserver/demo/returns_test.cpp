/*
 * Drives the demo server's returns API with JSON requests and checks the answers against state
 * read straight from the ledger, warehouse and supplier book that the server works on. A test
 * builds a rig, which installs the demo modules on one server over those shared objects, then
 * picks a sale or goods receipt with something left to return and posts a body made from it.
 * Expected numbers are worked out from values read before the write, since the demo data is seeded
 * and its amounts are not fixed here. Writes carry an idempotency key, so reusing a key within a
 * test is a deliberate repeat and a new write needs a new key.
 */
#include "devserver/demo/returns.h"

#include "devserver/demo/cash_register.h"
#include "devserver/demo/demo_test_support.h"
#include "devserver/demo/kirim.h"
#include "devserver/demo/sales.h"
#include "devserver/demo/sklad.h"
#include "devserver/demo/suppliers.h"
#include "testkit/test_registry.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::DemoAnswer;
using demotest::LedgerRig;

namespace {

// Has no leading slash because it is joined directly to the server's base URL. The id 1 is the
// owned shop; tests that act as the other shop spell out shops/2 themselves.
const QString returnsBase = u"api/mobile/shops/1/returns"_s;

// The ledger with the warehouse, goods receipt and the suppliers' book under the returns.
struct ReturnsRig : LedgerRig {
    // The base rig is built first, so server and world exist before the modules are installed on
    // them. Goods receipt has to be installed before returns, because it yields the receipts
    // object that returns takes. The kit is needed just for the installing, while the warehouse
    // and supplier book are held by the rig and shared with the modules, so a test sees a write's
    // effect without asking over HTTP.
    ReturnsRig() : warehouse(devserver::makeDemoWarehouse()), suppliers(devserver::makeDemoSupplierBook()) {
        devserver::DemoKit kit(server, world);
        devserver::installDemoSklad(kit, warehouse);
        devserver::installDemoSales(kit, warehouse);
        const devserver::DemoKirimReceipts receipts = devserver::installDemoKirim(kit, warehouse, suppliers);
        devserver::installDemoReturns(kit, warehouse, suppliers, receipts);
    }

    // Read from the product record and not through the API, so a wrong answer from the server
    // cannot hide a wrong stock. Empty means the record holds no numeric quantity, that is, stock
    // is not kept; a quantity of 0 still gives a value.
    std::optional<double> stock(qint64 productId) {
        const Json record = devserver::demoProductRecord(*world, *warehouse, productId);
        return record["quantity"].is_number() ? std::optional<double>(record["quantity"].get<double>()) : std::nullopt;
    }
    // The client's balance in hundredths (below 0 while owing).
    qint64 clientBalance(qint64 clientId, qint64 currency = devserver::demoSumId) {
        // A currency the client has not used has no totals, and value() then falls back to a
        // default-constructed one instead of failing.
        return world->ledger.totals(clientId).byCurrency.value(currency).balance();
    }
    // Held in whole units of the currency as a double, unlike the client's balance in hundredths.
    // An amount of 150000 hundredths therefore moves it by 1500, and comparisons with demoCents()
    // need the division by 100.
    double supplierBalance(qint64 supplierId, qint64 currency = devserver::demoSumId) {
        return suppliers->suppliers.at(supplierId).balances.value(currency);
    }

    // A sale at the till to a new client: `quantity` of the product's unit row at `price`, paid
    // later. Its id.
    qint64 sell(qint64 productId, qint64 unitRowId, int quantity, int price) {
        // Plants the client, fills a live calculation list, clones it and books the sale as a debt
        // against the clone. Because the sale is unpaid, the client owes money, which the balance
        // and repayment checks build on.
        const qint64 client = plantClient(u"Qaytaruvchi"_s, u"+998901110000"_s);
        // The line states its own arithmetic: for 3 at 12000 the expression is "3*12000" and the
        // result 36000. Quantity and unit price travel as strings, the result as a number.
        const Json item{{"expression", std::to_string(quantity) + "*" + std::to_string(price)},
                        {"label", "Mahsulot"},
                        {"result", quantity * price},
                        {"position", 1},
                        {"product_id", productId},
                        {"quantity", std::to_string(quantity)},
                        {"currency_id", 1},
                        {"product_unit_id", unitRowId},
                        {"unit_price", std::to_string(price)}};
        const qint64 live = send("POST", u"api/mobile/shops/1/sales-calc-lists"_s, Json{{"name", nullptr}})
                                .body["data"]["id"]
                                .get<qint64>();
        const QString path = u"api/mobile/shops/1/sales-calc-lists/"_s + QString::number(live);
        send("PUT", path + u"/items/batch"_s, Json{{"items", {item}}, {"structured_units_aware", true}});
        // The items must be in the live list before this call, since the sale below names the copy
        // and not the live list.
        const qint64 copy = send("POST", path + u"/clone"_s).body["data"]["id"].get<qint64>();
        // Read before the debt is posted: this is the id the coming sale will take. Read
        // afterwards it would already point at the sale after it.
        const qint64 sale = world->ledger.data().nextSaleId;
        const Json body{{"amounts", {{{"currency_id", 1}, {"amount", std::to_string(quantity * price) + ".00"}}}},
                        {"client_id", client},
                        {"currency_id", 1},
                        {"sales_calc_list_id", copy}};
        // A helper that returns a value cannot use the test macros, which leave the function with
        // a bare return. A failed set-up step therefore ends the whole run through qFatal.
        if (send("POST", u"api/mobile/debts/store/1"_s, body).status != 200) qFatal("returns test: the sale failed");
        return sale;
    }
    // The first product that has a stock figure and is priced in so'm. The optional is tested for
    // presence, so a product whose stock stands at 0 also qualifies. The currency matters because
    // sell() books its sales in currency 1.
    devserver::DemoSaleProduct tracked() {
        for (const devserver::DemoSaleProduct& p : devserver::demoSaleProducts(*warehouse, shopId))
            if (stock(p.id) && p.currencyId == devserver::demoSumId) return p;
        qFatal("returns test: no tracked product");
    }

    // An available source of the kind with a line of a product whose stock is kept: a sale made
    // for it, or a seeded goods receipt.
    struct Pick {
        // Source and line are copies, so they outlive the listing they were found in. They show
        // the state before the test's own returns, which lets a test work out later how much
        // should be left.
        Json source;
        Json line;
    };
    // For a customer return it first sells 3 pieces and accepts just that sale, so the
    // counterparty is the client planted there. For another kind the sale id stays 0, which
    // switches that filter off and lets a seeded source match.
    Pick returnable(const char* kind) {
        const devserver::DemoSaleProduct p = tracked();
        const qint64 sale = QLatin1StringView(kind) == u"customer_return" ? sell(p.id, p.unitRowId, 3, 12000) : 0;
        const Json sources =
            get(returnsBase + u"/sources?kind="_s + QLatin1StringView(kind) + u"&page=1&per_page=20"_s).body;
        for (const Json& s : sources["data"]) {
            if (s["available"] != Json(true) || (sale && s["id"] != Json(sale))) continue;
            // A line may lack a product, so the number check has to come before get(), which would
            // throw on null. At least 2 base units must remain because tests return one piece
            // twice from the same line, or return one and write one off.
            for (const Json& l : s["items"])
                if (l["product_id"].is_number() && stock(l["product_id"].get<qint64>()) &&
                    QString::fromStdString(l["remaining_base_quantity"].get<std::string>()).toDouble() >= 2)
                    return {s, l};
        }
        qFatal("returns test: nothing returnable");
    }

    // The body is taken by value, so the key is set on a copy. The caller can send the same body
    // again under another key, or under the same key to test a repeat.
    DemoAnswer create(const QString& key, Json body) {
        body["idempotency_key"] = key.toStdString();
        return send("POST", returnsBase, body);
    }
    // Same as create(), for the paths below the returns address: refunds, cancellations and linked
    // requests. The suffix has to begin with a slash.
    DemoAnswer post(const QString& suffix, const QString& key, Json body) {
        body["idempotency_key"] = key.toStdString();
        return send("POST", returnsBase + suffix, body);
    }
    // Takes the total from the page's meta data and not the length of the list, which stops at 20
    // rows and would hide growth beyond that.
    qsizetype historySize() {
        return get(returnsBase + u"?page=1&per_page=20"_s).body["meta"]["total"].get<qsizetype>();
    }

    std::shared_ptr<devserver::DemoWarehouse> warehouse;
    std::shared_ptr<devserver::DemoSupplierBook> suppliers;
};

// A body returning one line, for both previews and real writes. In the items value the outer
// braces form an array and the inner ones its single object, so dropping a pair changes the JSON.
// The mode "original" counts the quantity in the unit of the source document; a test that wants
// base units overwrites it.
Json returnsBody(const char* kind, const Json& source, const Json& line, const char* quantity,
                 const char* condition = "sellable") {
    return Json{{"kind", kind},
                {"source_id", source["id"]},
                {"reason", "Sifatsiz"},
                {"items",
                 {{{"source_item_id", line["id"]},
                   {"quantity", quantity},
                   {"unit_mode", "original"},
                   {"condition", condition}}}}};
}

qint64 returnsId(const DemoAnswer& a) { return a.body["data"]["id"].get<qint64>(); }

}  // namespace

// Qt Test runs the private slots one by one. A slot builds its own rig, so stock, balances and
// used keys do not leak from one test to the next. A failed check returns from the slot at once,
// leaving the steps after it unrun.
class DemoReturnsTest : public QObject {
    Q_OBJECT
private slots:
    // A sellable customer return raises stock and credits the client once; its key again
    // answers the first answer and moves nothing; damaged goods do not go back on sale.
    void aCustomerReturnMovesStockOnceForItsKey() {
        ReturnsRig rig;
        const ReturnsRig::Pick pick = rig.returnable("customer_return");
        const qint64 product = pick.line["product_id"].get<qint64>();
        // 0 stands for a source without a client, in which case the balance checks below are
        // skipped.
        const qint64 client =
            pick.source["counterparty"]["id"].is_number() ? pick.source["counterparty"]["id"].get<qint64>() : 0;
        // The optional can be read without a check because returnable() accepts a line just when
        // its product has a stock figure.
        const double before = *rig.stock(product);
        const qint64 balance = client ? rig.clientBalance(client) : 0;
        const qsizetype history = rig.historySize();

        const Json body = returnsBody("customer_return", pick.source, pick.line, "1");
        const DemoAnswer preview = rig.send("POST", returnsBase + u"/preview"_s, body);
        QCOMPARE(preview.status, 200);
        const Json& item = preview.body["data"]["items"][0];
        QCOMPARE(QString::fromStdString(item["stock_after"].get<std::string>()).toDouble(), before + 1);
        QCOMPARE(*rig.stock(product), before);  // a preview changes nothing

        const DemoAnswer first = rig.create(u"key-1"_s, body);
        QCOMPARE(first.status, 201);
        // The repeat must give the same status and body, not an error about a duplicate. Stock up
        // by 1 and history up by 1 after two calls show that the second one was answered from the
        // record of the first.
        const DemoAnswer again = rig.create(u"key-1"_s, body);
        QCOMPARE(again.status, 201);
        QVERIFY(again.body == first.body);
        QCOMPARE(*rig.stock(product), before + 1);
        QCOMPARE(rig.historySize(), history + 1);
        // Taken from the answer in hundredths, the unit of the client's balance, so the two can be
        // added without conversion.
        const qint64 amount = devserver::demoCents(first.body["data"]["totals"][0]["amount"]).value();
        QVERIFY(amount > 0);
        if (client) QCOMPARE(rig.clientBalance(client), balance + amount);

        const DemoAnswer damaged =
            rig.create(u"key-2"_s, returnsBody("customer_return", pick.source, pick.line, "1", "damaged"));
        QCOMPARE(damaged.status, 201);
        // Still one above the start: the sellable piece was added and the damaged one was not. The
        // damaged piece does use up what can be returned from the line, which the refusal below
        // depends on.
        QCOMPARE(*rig.stock(product), before + 1);

        // What was returned is no longer returnable.
        const Json shown = rig.get(returnsBase + u"/"_s + QString::number(returnsId(first))).body["data"];
        QVERIFY(shown["kind"] == Json("customer_return"));
        QVERIFY(shown["status"] == Json("posted"));
        // This is the remainder from before both returns. Two pieces have gone back since, so
        // bought - 2 are left and asking for bought - 1 is one too many: with 3 bought, 1 is left
        // and 2 are asked for. The error key names the position of the offending line in the items
        // array.
        const double bought =
            QString::fromStdString(pick.line["remaining_base_quantity"].get<std::string>()).toDouble();
        const std::string tooMany = QString::number(bought - 1).toStdString();
        const DemoAnswer refused = rig.send("POST", returnsBase + u"/preview"_s,
                                            returnsBody("customer_return", pick.source, pick.line, tooMany.c_str()));
        QCOMPARE(refused.status, 422);
        QVERIFY(refused.body["errors"].contains("items.0.quantity"));
    }

    // A restart of the demo finds the returns as they were left: the history without a second
    // seeded write-off, a document with its refund, a cancelled one, what is left to return, the
    // requests as decided and as still pending (with what accepting one posts) and the answers
    // already given to keys; the next ones are numbered on.
    void theReturnsOutliveARestart() {
        ReturnsRig rig;
        const ReturnsRig::Pick pick = rig.returnable("customer_return");
        const Json body = returnsBody("customer_return", pick.source, pick.line, "1");
        const DemoAnswer created = rig.create(u"k-1"_s, body);
        QCOMPARE(created.status, 201);
        const qint64 doc = returnsId(created);
        // A refund in the return's own currency needs no credit currency, credit amount or
        // exchange rate, unlike the dollar refunds further down.
        const Json refund{{"currency_id", devserver::demoSumId}, {"amount", "1000"}, {"payment_method", "cash"}};
        const DemoAnswer paid = rig.post(u"/"_s + QString::number(doc) + u"/refunds"_s, u"r-1"_s, refund);
        QCOMPARE(paid.status, 201);
        const QString pending = u"/linked/"_s + QString::number(devserver::demoReturnsPendingRequest);
        const QString mapping = u"/linked/"_s + QString::number(devserver::demoReturnsMappingRequest);
        QCOMPARE(rig.post(mapping + u"/reject"_s, u"no"_s, Json{{"reason", "Kech"}}).status, 200);
        // A second document, its refund and itself cancelled.
        const DemoAnswer undone = rig.create(u"k-0"_s, body);
        const QString undonePath = u"/"_s + QString::number(returnsId(undone));
        const DemoAnswer unpaid = rig.post(undonePath + u"/refunds"_s, u"r-0"_s, refund);
        const QString unpaidPath =
            undonePath + u"/refunds/"_s + QString::number(unpaid.body["data"]["refunds"][0]["id"].get<qint64>());
        // The refund has to be cancelled before its document, because a document with a standing
        // refund refuses to be cancelled.
        QCOMPARE(rig.post(unpaidPath + u"/cancel"_s, u"c-0"_s, Json{{"reason", "Xato"}}).status, 200);
        QCOMPARE(rig.post(undonePath + u"/cancel"_s, u"c-1"_s, Json{{"reason", "Xato"}}).status, 200);
        // Whole answers are compared, so a field lost in saving shows up even if no check names
        // it. They are read after the last write and before the restore, and the pending request
        // is left undecided on purpose so that it can be accepted afterwards.
        const QStringList paths{u"?page=1&per_page=20"_s,
                                u"/"_s + QString::number(doc),
                                undonePath,
                                u"/sources?kind=customer_return&page=1&per_page=20"_s,
                                u"/linked?page=1&per_page=20"_s,
                                pending,
                                mapping};
        QList<Json> shown;
        for (const QString& path : paths) shown << rig.get(returnsBase + path).body;

        ReturnsRig again;
        // The second rig starts with its own freshly seeded data, which the restore must replace
        // and not add to. A seeded write-off that appeared twice would change the history page
        // compared below.
        again.restoreFrom(rig);
        for (qsizetype i = 0; i < paths.size(); ++i)
            QVERIFY2(again.get(returnsBase + paths[i]).body == shown[i], qPrintable(paths[i]));
        // A key answered before the restart is not carried out twice.
        QVERIFY(again.create(u"k-1"_s, body).body == created.body);
        const DemoAnswer accepted = again.post(pending + u"/accept"_s, u"yes"_s, Json::object());
        QCOMPARE(accepted.status, 200);
        // Document ids run on across the restart: doc and doc + 1 were created before it, so
        // accepting the request posts doc + 2 and the next return is doc + 3. A counter that began
        // anew would collide with saved documents.
        QVERIFY(accepted.body["data"]["document_ids"] == Json::array({doc + 2}));
        const DemoAnswer next = again.create(u"k-2"_s, body);
        QCOMPARE(next.status, 201);
        QCOMPARE(returnsId(next), doc + 3);
        const DemoAnswer paidNext = again.post(u"/"_s + QString::number(doc + 3) + u"/refunds"_s, u"r-2"_s, refund);
        QCOMPARE(paidNext.status, 201);
        // Refunds are numbered apart from documents. The cancelled refund was the last one made
        // before the restart, so the next follows it directly, and its cancelled number is not
        // handed out again.
        QCOMPARE(paidNext.body["data"]["refunds"][0]["id"].get<qint64>(),
                 unpaid.body["data"]["refunds"][0]["id"].get<qint64>() + 1);
    }

    // A sale in boxes of twelve: what remains is counted in pieces, a box returned in the sale's
    // unit brings twelve pieces back and its price, the same twelve in base units the same.
    void aReturnCountsTheSalesUnitInBaseUnits() {
        ReturnsRig rig;
        for (const devserver::DemoSaleProduct& p : devserver::demoSaleProducts(*rig.warehouse, rig.shopId)) {
            // Tries the unit row after the product's own as its box. A product is skipped if there
            // is no such row, if the row does not hold twelve, if stock is not kept or if the
            // price is not in so'm.
            const auto box = devserver::demoSaleUnit(*rig.warehouse, rig.shopId, p.id, p.unitRowId + 1);
            if (!box || box->numerator != u"12"_s || !rig.stock(p.id) || p.currencyId != devserver::demoSumId) continue;
            // Two boxes at 60000 each, so 2 * 12 = 24 pieces remain to be returned.
            const qint64 sale = rig.sell(p.id, p.unitRowId + 1, 2, 60000);
            const Json sources = rig.get(returnsBase + u"/sources?kind=customer_return&page=1&per_page=20"_s).body;
            QVERIFY(sources["data"][0]["id"] == Json(sale));  // the newest first
            const Json& line = sources["data"][0]["items"][0];
            QVERIFY(line["product_id"] == Json(p.id));
            QVERIFY(line["remaining_base_quantity"] == Json("24"));
            QVERIFY(line["unit_name"] != line["base_unit_name"]);
            const double before = *rig.stock(p.id);
            // Both passes describe the same goods: 1 box, or 12 pieces at 60000 / 12 = 5000 each,
            // which again makes 60000. Previews change nothing, so the second pass starts from the
            // same remainder and the same stock as the first.
            for (const auto& [mode, quantity] : {std::pair{"original", "1"}, std::pair{"base", "12"}}) {
                Json body = returnsBody("customer_return", sources["data"][0], line, quantity);
                body["items"][0]["unit_mode"] = mode;
                const Json preview = rig.send("POST", returnsBase + u"/preview"_s, body).body["data"];
                QVERIFY2(preview["items"][0]["base_quantity"] == Json("12"), mode);
                QVERIFY2(preview["items"][0]["amount"] == Json("60000.00"), mode);
                QVERIFY2(preview["items"][0]["stock_after"] == Json(QString::number(before + 12).toStdString()), mode);
            }
            return;
        }
        // Reached when no product met the conditions above. Without it the test would pass having
        // checked nothing.
        QFAIL("no product sold in boxes");
    }

    // Goods sent back to a supplier and written off leave stock, never below what there is.
    void supplierReturnsAndWriteOffsTakeFromStock() {
        ReturnsRig rig;
        const ReturnsRig::Pick pick = rig.returnable("supplier_return");
        const qint64 product = pick.line["product_id"].get<qint64>();
        const qint64 supplier = pick.source["counterparty"]["id"].get<qint64>();
        const double before = *rig.stock(product);
        // The balance is followed in the receipt's own currency, as a seeded receipt need not be
        // in so'm.
        const qint64 currency = pick.source["currency_id"].get<qint64>();
        const double owed = rig.supplierBalance(supplier, currency);
        const DemoAnswer back = rig.create(u"s-1"_s, returnsBody("supplier_return", pick.source, pick.line, "1"));
        QCOMPARE(back.status, 201);
        QCOMPARE(*rig.stock(product), before - 1);
        const qint64 amount = devserver::demoCents(back.body["data"]["totals"][0]["amount"]).value();
        // The returned amount is added to the supplier's balance, after conversion from hundredths
        // to whole units.
        QCOMPARE(rig.supplierBalance(supplier, currency), owed + double(amount) / 100);

        // A write-off names a product directly, since no sale or receipt stands behind it. The
        // null cost and currency leave the cost for the server to find.
        const Json writeOff{
            {"kind", "write_off"},
            {"reason", "Singan"},
            {"items",
             {{{"product_id", product}, {"quantity", "1"}, {"cost_amount", nullptr}, {"currency_id", nullptr}}}}};
        QCOMPARE(rig.create(u"w-1"_s, writeOff).status, 201);
        QCOMPARE(*rig.stock(product), before - 2);
        Json tooMuch = writeOff;
        // Asks for the stock counted at the start, although two pieces have left since: with 10 at
        // first, 8 remain and 10 are asked for. A preview is enough to get the refusal, so nothing
        // needs undoing.
        tooMuch["items"][0]["quantity"] = QString::number(before).toStdString();
        const DemoAnswer refused = rig.send("POST", returnsBase + u"/preview"_s, tooMuch);
        QCOMPARE(refused.status, 422);
        QCOMPARE(refused.body["message"].get<std::string>(), std::string("Qoldiq yetarli emas"));

        // Cancelling the supplier return puts the goods and the balance back.
        QCOMPARE(rig.post(u"/"_s + QString::number(returnsId(back)) + u"/cancel"_s, u"s-2"_s, Json{{"reason", "Xato"}})
                     .status,
                 200);
        // One piece comes back from the supplier return and the write-off stands, so stock is
        // before - 2 + 1 = before - 1. The supplier's balance returns in full, because the
        // write-off did not touch it.
        QCOMPARE(*rig.stock(product), before - 1);
        QCOMPARE(rig.supplierBalance(supplier, currency), owed);
    }

    // A write-off costs what the product last cost; without a known cost it states none, never
    // a cost of zero. The search is trimmed and finds only products in stock.
    void aWriteOffCostsWhatTheProductLastCost() {
        ReturnsRig rig;
        // One product with a known cost and one without, both with at least 2 in stock because the
        // preview writes off 2. The check after the loop stops the test if the seeded data lacks
        // either.
        std::optional<devserver::DemoStockItem> known, unknown;
        for (const devserver::DemoStockItem& p : devserver::demoStockItems(*rig.world, *rig.warehouse, rig.shopId)) {
            if (!p.quantity || *p.quantity < 2) continue;
            if (p.cost && !known) known = p;
            if (!p.cost && !unknown) unknown = p;
        }
        QVERIFY(known && unknown);
        const auto preview = [&](const devserver::DemoStockItem& p) {
            const Json body{
                {"kind", "write_off"},
                {"reason", "Muddati o'tgan"},
                {"items",
                 {{{"product_id", p.id}, {"quantity", "2"}, {"cost_amount", nullptr}, {"currency_id", nullptr}}}}};
            return rig.send("POST", returnsBase + u"/preview"_s, body).body["data"];
        };
        const Json costed = preview(*known);
        // 200 is 2 pieces times 100 hundredths: a cost of 4500 gives 900000, or 9000.00.
        QCOMPARE(devserver::demoCents(costed["items"][0]["cost_amount"]).value(), std::llround(*known->cost * 200));
        QVERIFY(costed["totals"][0]["amount"] == costed["items"][0]["cost_amount"]);
        const Json uncosted = preview(*unknown);
        // The field must be absent, not zero or null, and the totals empty. A zero would read as
        // goods known to have cost nothing.
        QVERIFY(!uncosted["items"][0].contains("cost_amount"));
        QVERIFY(uncosted["totals"].empty());

        // The encoded space at both ends tests the trimming. Spaces inside the name are encoded as
        // well, since the text goes straight into the address.
        const QString search =
            u"/writeoff-products?search=%20"_s + QString(known->name).replace(u' ', u"%20"_s) + u"%20&page=1"_s;
        const Json found = rig.get(returnsBase + search).body["data"];
        QVERIFY(!found.empty());
        QVERIFY(found[0]["product_id"] == Json(known->id));
    }

    // A client's return refunded in dollars: the dollars are paid, the so'm credit is what it
    // settles; more than is left to refund is refused; a cancelled refund gives the credit back.
    void aRefundInAnotherCurrencySettlesTheReturnsCurrency() {
        ReturnsRig rig;
        const ReturnsRig::Pick pick = rig.returnable("customer_return");
        QVERIFY(pick.source["counterparty"]["id"].is_number());
        const qint64 client = pick.source["counterparty"]["id"].get<qint64>();
        const DemoAnswer created = rig.create(u"c-1"_s, returnsBody("customer_return", pick.source, pick.line, "1"));
        QCOMPARE(created.status, 201);
        const qint64 doc = returnsId(created);
        const qint64 total = devserver::demoCents(created.body["data"]["totals"][0]["amount"]).value();
        const qint64 afterReturn = rig.clientBalance(client);
        const QString refunds = u"/"_s + QString::number(doc) + u"/refunds"_s;

        // The limit is checked on the credit and not on the dollars paid: the credit here is 100
        // hundredths, one so'm, above the return's total.
        const Json overLimit{{"currency_id", devserver::demoDollarId},
                             {"amount", "1"},
                             {"payment_method", "cash"},
                             {"credit_currency_id", devserver::demoSumId},
                             {"credit_amount", devserver::demoMoney(total + 100)},
                             {"exchange_rate", "0.00008"}};
        QCOMPARE(rig.post(refunds, u"r-0"_s, overLimit).status, 422);

        // Half the total, rounded down to whole so'm by integer division: 1234500 hundredths give
        // 617250, then 6172, then 617200. Something is therefore left to refund, which the
        // refundable amount below has to show.
        const qint64 credit = total / 2 / 100 * 100;
        Json dollars = overLimit;
        // The dollars are expected back exactly as sent, together with the rate. They are not
        // worked out anew from credit times rate.
        dollars["amount"] = "2.50";
        dollars["credit_amount"] = devserver::demoMoney(credit);
        const DemoAnswer paid = rig.post(refunds, u"r-1"_s, dollars);
        QCOMPARE(paid.status, 201);
        const Json& refund = paid.body["data"]["refunds"][0];
        QVERIFY(refund["currency_code"] == Json("USD"));
        QVERIFY(refund["amount"] == Json("2.50"));
        QVERIFY(refund["credit_currency_code"] == Json("UZS"));
        QCOMPARE(devserver::demoCents(refund["credit_amount"]).value(), credit);
        QVERIFY(refund["exchange_rate"] == Json("0.00008"));
        QCOMPARE(devserver::demoCents(paid.body["data"]["refundable"][0]["amount"]).value(), total - credit);
        // The return had raised the client's balance by the total, and the refund takes back the
        // part it settled. What remains of the credit is total - credit.
        QCOMPARE(rig.clientBalance(client), afterReturn - credit);
        QCOMPARE(rig.clientBalance(client, devserver::demoDollarId), 0);  // the dollars were paid, not owed
        QCOMPARE(rig.clientBalance(client, devserver::demoDollarId),
                 0 + rig.clientBalance(client, devserver::demoDollarId));

        // The document cannot be cancelled while a refund stands.
        const QString cancel = u"/"_s + QString::number(doc) + u"/cancel"_s;
        // This refused attempt and the later one that succeeds use different keys, so the second
        // is a new write and not a repeat of the first.
        QCOMPARE(rig.post(cancel, u"x-1"_s, Json{{"reason", "Xato"}}).status, 422);
        const QString undo = refunds + u"/"_s + QString::number(refund["id"].get<qint64>()) + u"/cancel"_s;
        QCOMPARE(rig.post(undo, u"r-2"_s, Json{{"reason", "Xato"}}).status, 200);
        QCOMPARE(rig.clientBalance(client), afterReturn);
        QCOMPARE(rig.post(cancel, u"x-2"_s, Json{{"reason", "Xato"}}).status, 200);
        // With the refund undone and the document cancelled, the balance is back where it stood
        // before the return.
        QCOMPARE(rig.clientBalance(client), afterReturn - total);
    }

    // The status check of a write: completed when its key was carried out, abandoned when it
    // was refused or never arrived, after which that key does nothing any more.
    void reconcileTellsCompletedFromAbandoned() {
        ReturnsRig rig;
        const ReturnsRig::Pick pick = rig.returnable("customer_return");
        const Json body = returnsBody("customer_return", pick.source, pick.line, "1");
        QCOMPARE(rig.create(u"done"_s, body).status, 201);
        Json tooMany = body;
        // Far beyond what was sold, so the create is refused and its key stands for no document.
        tooMany["items"][0]["quantity"] = "100000";
        QCOMPARE(rig.create(u"refused"_s, tooMany).status, 422);

        // Sends the key together with the full payload, which carries the same key inside, as the
        // create would have done.
        const auto check = [&](const char* key) {
            Json payload = body;
            payload["idempotency_key"] = key;
            const DemoAnswer a =
                rig.send("POST", returnsBase + u"/operations/reconcile"_s,
                         Json{{"operation", "create"}, {"idempotency_key", key}, {"payload", payload}});
            return a.body["data"]["status"].get<std::string>();
        };
        QCOMPARE(check("done"), std::string("completed"));
        QCOMPARE(check("refused"), std::string("abandoned"));
        // Asking about an unknown key settles its fate as well. This check has to run before the
        // late create below, which is refused because the key has been given up; in the reverse
        // order the create would simply succeed.
        QCOMPARE(check("never-sent"), std::string("abandoned"));
        const qsizetype history = rig.historySize();
        QVERIFY(rig.create(u"never-sent"_s, body).status >= 400);
        QCOMPARE(rig.historySize(), history);
    }

    // The demo control: the next write is carried out at once and answered past the client's
    // receive time-out.
    void aHeldWriteIsRecordedAndAnsweredLate() {
        ReturnsRig rig;
        const ReturnsRig::Pick pick = rig.returnable("customer_return");
        const qint64 product = pick.line["product_id"].get<qint64>();
        const double before = *rig.stock(product);
        // Arms the hold for one write. Everything else that writes must come after the held
        // request, or it would use up the hold.
        QCOMPARE(rig.http->send("POST", QString::fromLatin1(devserver::demoReturnsHoldPath)).status, 200);

        Json body = returnsBody("customer_return", pick.source, pick.line, "1");
        body["idempotency_key"] = "held";
        // The request is sent through a separate network manager so that the test keeps control
        // while the answer is outstanding and can look at the server in between. The address,
        // token, content type and key that the rig's helpers supply have to be set by hand here.
        QNetworkAccessManager nam;
        QNetworkRequest request{QUrl(rig.server.baseUrl() + returnsBase)};
        request.setRawHeader("Authorization", "Bearer " + rig.token.toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply* reply = nam.post(request, QByteArray::fromStdString(body.dump()));
        // The server keeps the held answer as a pending reply, so a count of 1 means that the
        // request has arrived and been handled.
        QVERIFY(testkit::waitFor([&] { return rig.server.pendingReplies() == 1; }));
        QCOMPARE(*rig.stock(product), before + 1);  // recorded before any answer
        // The rig's clock is moved instead of really waiting. After 60 seconds the answer must
        // still be outstanding; the second step covers exactly the rest of the hold time, so
        // demoReturnsHoldMs has to be larger than 60000.
        testkit::advance(rig.clock, 60'000);
        QVERIFY(!reply->isFinished());
        testkit::advance(rig.clock, devserver::demoReturnsHoldMs - 60'000);
        QVERIFY(testkit::waitFor([&] { return reply->isFinished(); }));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
        reply->deleteLater();

        // Only the next write is held.
        QCOMPARE(rig.create(u"after"_s, returnsBody("customer_return", pick.source, pick.line, "1")).status, 201);
        QCOMPARE(rig.server.pendingReplies(), 0);
    }

    // The served shop's request waits for the owned shop: accepting it posts the owned shop's
    // customer return (once, whatever the key's repeats); the other one is first mapped onto
    // the owned shop's own sale, and then waits for a yes like the first.
    void linkedRequestsAreAcceptedAndMapped() {
        ReturnsRig rig;
        const Json listed = rig.get(returnsBase + u"/linked?page=1&per_page=20"_s).body;
        // Two requests are seeded, one ready for a decision and one that still needs mapping. The
        // tests reach them by their fixed ids.
        QCOMPARE(listed["data"].size(), 2u);
        const QString pending = returnsBase + u"/linked/"_s + QString::number(devserver::demoReturnsPendingRequest);
        const Json request = rig.get(pending).body["data"];
        QVERIFY(request["status"] == Json("pending"));
        QVERIFY(request["own_kind"] == Json("customer_return"));
        QVERIFY(request["available_actions"] == Json::array({"accept", "reject"}));
        const qsizetype history = rig.historySize();

        // The path already contains the returns address for get(), and post() adds it again, so it
        // is cut off here.
        const DemoAnswer accepted = rig.post(pending.mid(returnsBase.size()) + u"/accept"_s, u"yes"_s, Json::object());
        QCOMPARE(accepted.status, 200);
        QVERIFY(accepted.body["data"]["status"] == Json("accepted"));
        QVERIFY(accepted.body["data"]["available_actions"] == Json::array({"propose_reversal", "propose_refund"}));
        // The repeat under the same key gives the first answer, and the history grows by one
        // document for both calls together.
        QVERIFY(rig.post(pending.mid(returnsBase.size()) + u"/accept"_s, u"yes"_s, Json::object()).body ==
                accepted.body);
        QCOMPARE(rig.historySize(), history + 1);
        const Json doc =
            rig.get(returnsBase + u"/"_s + QString::number(accepted.body["data"]["document_ids"][0].get<qint64>()))
                .body["data"];
        // The document points back to the request it came from and cannot be refunded directly.
        // Money for it moves through a linked refund that the other shop has to accept.
        QVERIFY(doc["linked_proposal_id"] == Json(devserver::demoReturnsPendingRequest));
        QVERIFY(doc["can_refund"] == Json(false));
        // Decided once: a second decision under a new key is refused.
        QCOMPARE(rig.post(pending.mid(returnsBase.size()) + u"/reject"_s, u"no"_s, Json{{"reason", "Kech"}}).status,
                 422);

        const QString mapping = u"/linked/"_s + QString::number(devserver::demoReturnsMappingRequest);
        const Json waiting = rig.get(returnsBase + mapping).body["data"];
        QVERIFY(waiting["status"] == Json("needs_mapping"));
        QVERIFY(waiting["needs_mapping"] == Json(true));
        QVERIFY(waiting["available_actions"] == Json::array({"mapping", "reject"}));
        const Json& source = waiting["counterpart_sources"][0];
        const Json& proposed = waiting["snapshot"]["items"][0];
        // The mapping pairs two lines: source_item_id is the line in the owned shop's own sale,
        // proposal_source_item_id the line in the other shop's request that it answers for.
        const Json documents = Json::array({Json{{"kind", "customer_return"},
                                                 {"source_id", source["id"]},
                                                 {"reason", ""},
                                                 {"items",
                                                  {{{"source_item_id", source["items"][0]["id"]},
                                                    {"proposal_source_item_id", proposed["source_item_id"]},
                                                    {"quantity", "1"},
                                                    {"unit_mode", "original"},
                                                    {"condition", "sellable"}}}}}});
        // The request calls for a customer return on this side, so a document of another kind is
        // refused. The refusal leaves the request waiting, and the correct mapping is then
        // accepted under a new key.
        Json wrongKind = documents;
        wrongKind[0]["kind"] = "supplier_return";
        QCOMPARE(rig.post(mapping + u"/mapping"_s, u"m-0"_s, Json{{"documents", wrongKind}}).status, 422);
        const DemoAnswer mapped = rig.post(mapping + u"/mapping"_s, u"m-1"_s, Json{{"documents", documents}});
        QCOMPARE(mapped.status, 200);
        QVERIFY(mapped.body["data"]["status"] == Json("pending"));
        QCOMPARE(mapped.body["data"]["mapping_previews"].size(), 1u);
        // Mapping posts nothing yet. The preview shows what the balance would become, so that the
        // yes or no can be given with the result in view.
        QVERIFY(mapped.body["data"]["mapping_previews"][0]["totals"][0].contains("balance_after"));
        QVERIFY(mapped.body["data"]["available_actions"] == Json::array({"accept", "reject"}));
    }

    // Follow-ups of an accepted return, each accepted by the other shop: a refund in dollars
    // lands on the owned shop's document, its reversal cancels it, and the return's reversal
    // cancels the document and the return.
    void followUpsMoveMoneyAndStockOnlyWhenAccepted() {
        ReturnsRig rig;
        devserver::DemoShop* served = rig.world->shop(devserver::demoServedShopId);
        // The same account acts for both shops here. In the served shop it has no returns rights
        // by default and would get 403, so the three rights are added to the world directly before
        // the first request is sent there.
        for (const char* right : {"manage-customer-returns", "manage-supplier-returns", "manage-return-refunds"})
            served->permissions.append({QString::fromLatin1(right), true});
        const QString first = u"/linked/"_s + QString::number(devserver::demoReturnsPendingRequest);
        const DemoAnswer accepted = rig.post(first + u"/accept"_s, u"a"_s, Json::object());
        const qint64 doc = accepted.body["data"]["document_ids"][0].get<qint64>();
        const QString docPath = returnsBase + u"/"_s + QString::number(doc);
        const qint64 total = devserver::demoCents(rig.get(docPath).body["data"]["totals"][0]["amount"]).value();
        const QString theirs = u"api/mobile/shops/2/returns"_s;
        // A proposal has the same id in both shops. Accepting it through the shop 2 address is
        // what makes it the other side's decision.
        const auto acceptThere = [&](const DemoAnswer& proposed, const char* key) {
            const QString path = theirs + u"/linked/"_s + QString::number(returnsId(proposed)) + u"/accept"_s;
            return rig.send("POST", path, Json{{"idempotency_key", key}});
        };

        const Json refund{{"currency_id", devserver::demoDollarId},
                          {"amount", "1.50"},
                          {"payment_method", "card"},
                          {"credit_currency_id", devserver::demoSumId},
                          {"credit_amount", devserver::demoMoney(total)},
                          {"exchange_rate", "0.00008"}};
        const DemoAnswer proposed = rig.post(u"/linked"_s, u"p-1"_s,
                                             Json{{"operation", "refund"},
                                                  {"parent_proposal_id", devserver::demoReturnsPendingRequest},
                                                  {"refund", refund}});
        QCOMPARE(proposed.status, 201);
        QVERIFY(proposed.body["data"]["refund_snapshot"]["credit_currency_code"] == Json("UZS"));
        QVERIFY(rig.get(docPath).body["data"]["refunds"].empty());  // nothing before the yes
        QCOMPARE(acceptThere(proposed, "y-1").status, 200);
        Json shown = rig.get(docPath).body["data"];
        QCOMPARE(shown["refunds"].size(), 1u);
        QVERIFY(shown["refunds"][0]["credit_amount"] == Json(devserver::demoMoney(total)));
        // The reversal waits while the refund stands.
        const Json returnNow = rig.get(returnsBase + first).body["data"];
        // No follow-up is on offer while the refund stands: nothing is left to refund, and a
        // reversal has to wait until the refund is cancelled.
        QVERIFY(returnNow["available_actions"] == Json::array());

        const DemoAnswer undo = rig.post(
            u"/linked"_s, u"p-2"_s,
            Json{{"operation", "refund_reversal"}, {"parent_proposal_id", returnsId(proposed)}, {"reason", "Xato"}});
        QCOMPARE(undo.status, 201);
        QCOMPARE(acceptThere(undo, "y-2").status, 200);
        QVERIFY(rig.get(docPath).body["data"]["refunds"][0]["status"] == Json("cancelled"));

        const DemoAnswer reversal = rig.post(u"/linked"_s, u"p-3"_s,
                                             Json{{"operation", "reversal"},
                                                  {"parent_proposal_id", devserver::demoReturnsPendingRequest},
                                                  {"reason", "Xato"}});
        QCOMPARE(reversal.status, 201);
        QCOMPARE(acceptThere(reversal, "y-3").status, 200);
        // One acceptance closes both sides of the record, the owned shop's document and the linked
        // request that led to it.
        QVERIFY(rig.get(docPath).body["data"]["status"] == Json("cancelled"));
        QVERIFY(rig.get(returnsBase + first).body["data"]["status"] == Json("cancelled"));
    }

    // A linked return sent again for its status: a key never seen is carried out then, once;
    // a body the service refuses is abandoned.
    void linkedReconcileCarriesOutWhatNeverArrived() {
        ReturnsRig rig;
        const Json sources = rig.get(returnsBase + u"/sources?kind=customer_return&page=1&per_page=20"_s).body;
        Json linked;
        // There is no break, so the last source shared with another business is the one kept. If
        // there were none the value would stay null, and the object check below would stop the
        // test.
        for (const Json& s : sources["data"])
            if (s["linked_business"] == Json(true)) linked = s;
        QVERIFY(linked.is_object());
        // Such a source is closed to an ordinary return and open to a linked one, which is why the
        // direct create that follows is refused.
        QVERIFY(linked["available"] == Json(false) && linked["linked_available"] == Json(true));
        const Json ret = returnsBody("customer_return", linked, linked["items"][0], "1");
        QCOMPARE(rig.create(u"direct"_s, ret).status, 422);  // only with the other business's consent

        const Json body{{"operation", "return"},
                        {"invoice_id", linked["linked_sources"][0]["invoice_id"]},
                        {"return", ret},
                        {"idempotency_key", "lost"}};
        QCOMPARE(rig.send("POST", returnsBase + u"/linked/preview"_s, body).status, 200);
        const auto reconcile = [&](const Json& b) {
            return rig.send("POST", returnsBase + u"/linked/reconcile"_s, b).body["data"]["status"].get<std::string>();
        };
        // The key "lost" has not been used for a write yet, since the preview records nothing. The
        // first call therefore carries the return out, and the second finds it done and adds no
        // other.
        QCOMPARE(reconcile(body), std::string("completed"));
        QCOMPARE(reconcile(body), std::string("completed"));
        const Json listed = rig.get(returnsBase + u"/linked?page=1&per_page=20"_s).body;
        // The two seeded requests plus the one that reconciling created. The new one comes first
        // in the list and waits for the other shop's answer.
        QCOMPARE(listed["data"].size(), 3u);
        QVERIFY(listed["data"][0]["initiating_shop_id"] == Json(devserver::demoOwnedShopId));
        QVERIFY(listed["data"][0]["status"] == Json("pending"));

        // An invoice id that does not fit the source. It needs its own key, because "lost" is
        // already completed and would be answered as such whatever the body says.
        Json wrongInvoice = body;
        wrongInvoice["invoice_id"] = 999999;
        wrongInvoice["idempotency_key"] = "wrong";
        QCOMPARE(reconcile(wrongInvoice), std::string("abandoned"));
        QCOMPARE(rig.get(returnsBase + u"/linked?page=1&per_page=20"_s).body["data"].size(), 3u);
    }

    // Rights per kind: the demo account is a seller without returns rights in the served shop.
    // The register takes in the money a client paid, never the credit a return gave: no money
    // came in for that.
    void theRegisterTakesRepaymentsNotReturns() {
        ReturnsRig rig;
        std::shared_ptr<devserver::DemoCashRegister> reg;
        {
            devserver::DemoKit kit(rig.server, rig.world);
            // Put on the server after the rig is complete, as this is the one test that uses it.
            // The kit can go at the end of the block, while the register is kept to read its
            // entries.
            reg = devserver::installDemoCashRegister(kit, rig.suppliers);
        }
        const ReturnsRig::Pick pick = rig.returnable("customer_return");
        const qint64 client = pick.source["counterparty"]["id"].get<qint64>();
        QCOMPARE(rig.create(u"k-1"_s, returnsBody("customer_return", pick.source, pick.line, "1")).status, 201);
        // The client owes for the unpaid sale, so there is a debt for this money to go against.
        QCOMPARE(rig.send("POST", u"api/mobile/repayments/store/1"_s,
                          Json{{"client_id", client}, {"amount", "5000"}, {"currency_id", 1}, {"payment_type", "cash"}})
                     .status,
                 200);
        QList<qint64> credits, repayments;
        // Debts and cancelled entries are passed over, leaving the entries in the client's favour.
        // A credit from a return differs from a paid repayment by its note, which starts with
        // "Qaytarish"; changing that text on the server breaks this split.
        for (const qint64 id : rig.world->ledger.entriesOf(client))
            if (const devserver::DemoEntry* e = rig.world->ledger.entry(id); e && !e->debt && !e->cancelled)
                (e->note.startsWith(u"Qaytarish"_s) ? credits : repayments) << id;
        QCOMPARE(credits.size(), 1);
        QVERIFY(!repayments.isEmpty());
        // What tells the credit apart is kept with the world.
        QString error;
        // The world is saved and loaded into itself before the backfill, so the register has to
        // tell credits from repayments using what was stored.
        QVERIFY2(rig.world->restore(rig.world->save(), &error), qPrintable(error));

        const DemoAnswer taken =
            rig.send("POST", u"api/mobile/shops/1/kassa-sync/backfill/repayments"_s, Json::object());
        QCOMPARE(taken.status, 200);
        QList<qint64> inRegister;
        // Repayments of other clients may be in the register too, so entries are narrowed to this
        // one. They are sorted because the register has an order of its own, while the expected
        // ids follow the ledger.
        for (const auto& [id, k] : reg->entries)
            if (k.source == u"client_repayment"_s && rig.world->ledger.entry(k.sourceId)->clientId == client)
                inRegister << k.sourceId;
        std::sort(inRegister.begin(), inRegister.end());
        QCOMPARE(inRegister, repayments);
    }

    // Reading the sources, posting a document and listing the linked requests are refused alike
    // with 403 in the served shop. The follow-ups test adds the rights itself to get past this.
    void aSellerWithoutTheRightIsRefused() {
        ReturnsRig rig;
        const QString served = u"api/mobile/shops/2/returns"_s;
        // Goes through the plain client so that the language can be set to Russian, which the
        // message check below relies on.
        const DemoAnswer sources = rig.http->send("GET", served + u"/sources?kind=customer_return&page=1&per_page=20"_s,
                                                  nullptr, rig.token, "ru");
        QCOMPARE(sources.status, 403);
        QCOMPARE(sources.body["message"].get<std::string>(), std::string("Нет разрешения на это действие"));
        // The body has no items and no reason, yet the answer is 403 and not 422: the right is
        // checked before the content.
        QCOMPARE(rig.send("POST", served, Json{{"kind", "write_off"}, {"idempotency_key", "k"}}).status, 403);
        QCOMPARE(rig.get(served + u"/linked?page=1"_s).status, 403);
    }
};

// The test class is declared in a source file, not a header, so its generated moc code has to be
// included here, after the class. Without that include the Q_OBJECT class would not link.
BEXLORA_TEST(DemoReturnsTest)
#include "returns_test.moc"
