/*
 * Drives the demo service's sale endpoints over a test server and checks what a sale leaves
 * behind: balances, stock, sheets, the receipt, its Telegram delivery and its waybill. SaleRig
 * puts a ledger, a warehouse and the sales routes together, and each test builds its own, so
 * nothing carries over between tests. The usual path is to create a sheet, fill it, clone it, post
 * the sale against the clone, and then read the results back through the same endpoints. The first
 * test class covers recording and correcting sales and the sheets around them; the second covers
 * the receipt once the sale exists.
 */
#include "devserver/demo/sales.h"

#include "core/printer/pdf_test_support.h"
#include "core/printer/receipt_models.h"
#include "devserver/demo/demo_test_support.h"
#include "devserver/demo/sklad.h"
#include "devserver/demo/statistics.h"
#include "testkit/test_registry.h"

#include <QtCore/QSet>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::DemoAnswer;
using demotest::LedgerRig;

namespace {

// The ledger's endpoints with the sales sheets and the warehouse over them, the sale form's
// route added last as the demo service adds it.
struct SaleRig : LedgerRig {
    // Seeded: the demo's first sheets, the sold one sold as soldDebt of soldClient.
    explicit SaleRig(bool seeded = false, int daysBack = 0)
        : LedgerRig(daysBack), warehouse(devserver::makeDemoWarehouse()) {
        // Planted before the sheets are installed, so that the debt already exists when the sold
        // sheet is tied to it. The 41000 and the 40 are the debt's amount and its age in days, old
        // enough for the sheet to fall outside a 30-day list.
        if (seeded) {
            soldClient = plantClient(u"Birinchi Xaridor"_s, u"+998901112201"_s);
            soldDebt = plantEntry(soldClient, true, 41000, 40);
        }
        devserver::DemoKit kit(server, world);
        devserver::installDemoSales(kit, warehouse, seeded);
    }

    // A tracked product of the owned shop with stock to sell from, and its base unit row.
    devserver::DemoSaleProduct stocked() {
        // More than 5 in stock leaves room for the largest sale made here, 3 pieces. Products
        // without a tracked quantity read as -1 and are passed over. With no match the run stops,
        // since the tests that call this cannot go on without a product.
        for (const devserver::DemoSaleProduct& p : devserver::demoSaleProducts(*warehouse, shopId))
            if (stock(p.id) > 5) return p;
        qFatal("sale test: no product in stock");
    }
    // Returns -1 where the record has no numeric quantity, which sets an untracked product apart
    // from one that has sold out at 0.
    double stock(qint64 productId) {
        const Json record = devserver::demoProductRecord(*world, *warehouse, productId);
        return record["quantity"].is_number() ? record["quantity"].get<double>() : -1;
    }

    // A sheet holding these lines, and the copy a sale is recorded against.
    std::pair<qint64, qint64> sheetWith(const Json& items) {
        const qint64 live = send("POST", u"api/mobile/shops/1/sales-calc-lists"_s, Json{{"name", nullptr}})
                                .body["data"]["id"]
                                .get<qint64>();
        const QString path = u"api/mobile/shops/1/sales-calc-lists/"_s + QString::number(live);
        send("PUT", path + u"/items/batch"_s, Json{{"items", items}, {"structured_units_aware", true}});
        const qint64 copy = send("POST", path + u"/clone"_s).body["data"]["id"].get<qint64>();
        return {live, copy};
    }
    Json items(qint64 sheet) {
        return get(u"api/mobile/shops/1/sales-calc-lists/"_s + QString::number(sheet) + u"/items"_s).body["data"];
    }
    // The balance comes as text with two decimals and is kept so, which lets tests compare it
    // exactly. A minus means the client owes: a debt of 500 reads "-500.00".
    std::string leftBalance(qint64 client, int currency) {
        return get(u"api/mobile/clients/%1/summary?currency_id=%2"_s.arg(client).arg(currency))
            .body["data"]["left_balance"]
            .get<std::string>();
    }
    // Counts currency 1 only, so the dollar part of a sale does not show here.
    double shopDebt() {
        return QString::fromStdString(
                   get(u"api/mobile/shops/1/debts?currency_id=1"_s).body["total_amount"].get<std::string>())
            .toDouble();
    }
    // Goes through the program's own receipt parser, so the tests check what a client of the
    // service would read and not just the raw JSON.
    ReceiptData receipt(qint64 debtId) {
        return ReceiptData::fromDebtJson(get(u"api/mobile/debts/"_s + QString::number(debtId)).body);
    }

    // The query is appended as it stands and must bring its own question mark.
    Json sheets(const QString& query = {}) {
        return get(u"api/mobile/shops/1/sales-calc-lists"_s + query).body["data"];
    }

    // Shared with the installed routes, so stock() sees a sale's effect at once.
    std::shared_ptr<devserver::DemoWarehouse> warehouse;
    qint64 soldClient = 0;
    qint64 soldDebt = 0;
};

// A service line with no product, so selling it leaves the stock alone. The expression is built
// from the whole part of the result: 100000 gives "1*100000", and a result with a fraction would
// no longer match its expression.
Json saleSimpleLine(double result) {
    return Json{
        {"expression", "1*" + std::to_string(int(result))}, {"label", "Xizmat"}, {"result", result}, {"position", 1}};
}

}  // namespace

// Recording, repeating and correcting sales, and the life of the sheets they come from.
class DemoSalesTest : public QObject {
    Q_OBJECT
private slots:
    // A two-currency sale: a debt per currency, the payment against its own, the stock lowered,
    // and a receipt with both tables and the client's balances before and after.
    void aSaleIsRecordedPerCurrency() {
        SaleRig rig;
        const qint64 client = rig.plantClient(u"Sotuv Mijoz"_s, u"+998901112299"_s);
        // An older debt of 50000, so that the receipt's balance before the sale is not simply
        // zero.
        rig.plantEntry(client, true, 50000, 3);
        const devserver::DemoSaleProduct product = rig.stocked();
        // The demo world has stock and debts of its own, so the checks below compare against these
        // starting values.
        const double stockBefore = rig.stock(product.id);
        const double shopDebtBefore = rig.shopDebt();
        // The first line is a warehouse product with unit and price, the second a dollar service
        // with no product. Only the first may lower the stock, and the two currencies must give
        // two debts.
        const Json lines = Json::array({Json{{"expression", "2*12000"},
                                             {"label", "Mahsulot"},
                                             {"result", 24000},
                                             {"position", 1},
                                             {"product_id", product.id},
                                             {"quantity", "2"},
                                             {"currency_id", 1},
                                             {"product_unit_id", product.unitRowId},
                                             {"unit_version", product.unitVersion},
                                             {"unit_price", "12000"}},
                                        Json{{"expression", "1*15.5"},
                                             {"label", "Yetkazish"},
                                             {"result", 15.5},
                                             {"position", 2},
                                             {"currency_id", 2}}});
        const auto [live, copy] = rig.sheetWith(lines);

        // The copy's lines are its own.
        const Json liveItems = rig.items(live), copyItems = rig.items(copy);
        QCOMPARE(copyItems.size(), std::size_t(2));
        // Compared by id: clones that shared ids with the original would let an edit of one sheet
        // reach the other.
        QVERIFY(copyItems[0]["id"] != liveItems[0]["id"] && copyItems[1]["id"] != liveItems[1]["id"]);
        QVERIFY(copyItems[0]["id"] != copyItems[1]["id"]);

        // The 24000 in so'm is part paid with 10000 by card, while the 15.50 in dollars is left
        // wholly on credit, so one request covers both cases.
        const Json sale{
            {"amounts", Json::array({Json{{"currency_id", 1}, {"amount", "24000.00"}},
                                     Json{{"currency_id", 2}, {"amount", "15.50"}}})},
            {"payments", Json::array({Json{{"currency_id", 1}, {"amount", "10000.00"}, {"payment_type", "card"}}})},
            {"client_id", client},
            {"currency_id", 1},
            {"sales_calc_list_id", copy},
            {"description", "Mahsulot: 2*12000 = 24 000"},
            {"deadline", rig.today().addDays(10).toString(Qt::ISODate).toStdString()}};
        const DemoAnswer answer = rig.send("POST", u"api/mobile/debts/store/1"_s, sale);
        QCOMPARE(answer.status, 200);
        const qint64 debtId = answer.body["data"]["debt_id"].get<qint64>();

        // 50000 owed before, plus 24000 sold, less 10000 paid, makes 64000 owed.
        QCOMPARE(rig.leftBalance(client, 1), std::string("-64000.00"));
        QCOMPARE(rig.leftBalance(client, 2), std::string("-15.50"));
        // Only 24000 - 10000 = 14000 is new debt in this currency.
        QCOMPARE(rig.shopDebt(), shopDebtBefore + 14000);
        QCOMPARE(rig.stock(product.id), stockBefore - 2);

        const ReceiptData r = rig.receipt(debtId);
        QCOMPARE(r.id, debtId);
        // The receipt names the copy the sale was recorded against, not the sheet it was cloned
        // from.
        QCOMPARE(r.salesCalcListId, std::optional<qint64>(copy));
        QCOMPARE(r.items.size(), 2);
        QVERIFY(r.items[0].isStructured());
        QCOMPARE(r.items[1].currencyCode, OptText(u"USD"_s));
        QCOMPARE(r.currencyTotals().size(), 2);
        QCOMPARE(r.currencyTotals()[1].amount, u"15.50"_s);
        QVERIFY(r.client && r.client->name == u"Sotuv Mijoz"_s && !r.client->isHidden);
        QCOMPARE(r.paymentType, OptText(u"card"_s));
        QCOMPARE(r.paidAmount, std::optional<double>(10000));
        QCOMPARE(r.clientBalances.size(), 2);
        // The receipt turns the sign round: the summary's negative balance is a positive debt
        // here.
        QCOMPARE(r.clientBalances[0].before, std::optional<double>(50000));  // what the client owes
        QCOMPARE(r.clientBalances[0].after, std::optional<double>(64000));
        QCOMPARE(r.clientBalances[1].after, std::optional<double>(15.5));
        // A currency with no payment of its own reads as on credit, although the other one was
        // paid by card.
        QCOMPARE(r.clientBalances[1].paymentType, OptText(u"nasiya"_s));
        QCOMPARE(r.description, OptText(u"Mahsulot: 2*12000 = 24 000"_s));

        // The same copy sent again (its answer was lost) records nothing more.
        const DemoAnswer again = rig.send("POST", u"api/mobile/debts/store/1"_s, sale);
        // The body is unchanged and the copy's id is what ties it to the first sale. Recorded
        // twice, it would leave 78000 owed and take two more pieces from the stock.
        QCOMPARE(again.status, 200);
        QCOMPARE(again.body["data"]["debt_id"].get<qint64>(), debtId);
        QCOMPARE(rig.leftBalance(client, 1), std::string("-64000.00"));
        QCOMPARE(rig.stock(product.id), stockBefore - 2);
    }

    // Each row is one run of the test below, against a sale of 100000 so'm.
    void theOneCurrencyForm_data() {
        QTest::addColumn<bool>("withClient");
        QTest::addColumn<QByteArray>("payment");  // JSON of payment_type and paid_amount; empty: on credit
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("balance");  // the client's so'm balance after
        // 100000 - 30000.5 leaves 69999.50 owed; the half so'm shows that fractions survive.
        QTest::newRow("part paid in cash")
            << true << QByteArray(R"({"payment_type":"cash","paid_amount":30000.5})") << 200 << u"-69999.50"_s;
        // 120000 - 100000 leaves 20000 in the client's favour, hence no minus.
        QTest::newRow("overpaid: the rest on the balance")
            << true << QByteArray(R"({"payment_type":"terminal","paid_amount":120000})") << 200 << u"20000.00"_s;
        QTest::newRow("on credit") << true << QByteArray() << 200 << u"-100000.00"_s;
        // A walk-in has no balance to look at, so the expected text is empty and that check is
        // skipped.
        QTest::newRow("walk-in, paid in full")
            << false << QByteArray(R"({"payment_type":"cash","paid_amount":100000})") << 200 << QString();
        QTest::newRow("walk-in, part paid")
            << false << QByteArray(R"({"payment_type":"cash","paid_amount":1})") << 422 << QString();
        // The balance of 0.00 proves that a refused sale leaves no debt behind.
        QTest::newRow("unknown payment type")
            << true << QByteArray(R"({"payment_type":"barter","paid_amount":1})") << 422 << u"0.00"_s;
    }
    void theOneCurrencyForm() {
        QFETCH(bool, withClient);
        QFETCH(QByteArray, payment);
        QFETCH(int, status);
        QFETCH(QString, balance);
        SaleRig rig;
        // Planted in every run; the walk-in rows just leave the client out of the request.
        const qint64 client = rig.plantClient(u"Bir Valyuta"_s, u"+998901112298"_s);
        const auto [live, copy] = rig.sheetWith(Json::array({saleSimpleLine(100000)}));
        Json sale{{"base_amount", 100000.0}, {"currency_id", 1}, {"sales_calc_list_id", copy}};
        if (withClient) sale["client_id"] = client;
        // The payment's keys are laid over the sale. An empty text is skipped, as it is not valid
        // JSON and parsing it would throw.
        if (!payment.isEmpty()) sale.update(Json::parse(payment.toStdString()));
        const DemoAnswer answer = rig.send("POST", u"api/mobile/debts/store/1"_s, sale);
        QCOMPARE(answer.status, status);
        // Checked before the early return below, so that refusals are covered too.
        if (!balance.isEmpty()) QCOMPARE(QString::fromStdString(rig.leftBalance(client, 1)), balance);
        if (status != 200) {
            // A refusal lists its reasons by field, so errors is an object. No receipt exists to
            // go on with.
            QVERIFY(answer.body["errors"].is_object());
            return;
        }
        const ReceiptData r = rig.receipt(answer.body["data"]["debt_id"].get<qint64>());
        QCOMPARE(r.baseAmount, 100000.0);
        QVERIFY(r.client);
        // A walk-in's receipt still carries a client, but one marked hidden.
        QCOMPARE(r.client->isHidden, !withClient);
        QCOMPARE(r.items.size(), 1);
    }

    // A run that started before midnight holds its day: a sale recorded after midnight is among
    // that day's sales and debts.
    void aSaleAfterMidnightIsToday() {
        // The second argument starts the rig's day one day back, which puts the sale past the
        // midnight that ended that day.
        SaleRig rig(false, 1);
        const qint64 client = rig.plantClient(u"Tungi Xaridor"_s, u"+998901112297"_s);
        // Reads the sums anew at each call, over a range that begins and ends on the rig's own
        // today.
        const auto todays = [&] {
            return devserver::demoLedgerSums(*rig.world, LedgerRig::shopId, devserver::demoSumId, rig.today(),
                                             rig.today());
        };
        // Only the difference is compared, as the demo's world may have entries of that day
        // already.
        const devserver::DemoLedgerSums before = todays();
        const auto [live, copy] = rig.sheetWith(Json::array({saleSimpleLine(100000)}));
        const DemoAnswer sold = rig.send("POST", u"api/mobile/debts/store/1"_s,
                                         Json{{"base_amount", 100000.0},
                                              {"currency_id", 1},
                                              {"sales_calc_list_id", copy},
                                              {"client_id", client},
                                              {"payment_type", "cash"},
                                              {"paid_amount", 40000}});
        QCOMPARE(sold.status, 200);
        // The ledger counts in hundredths, so 100000 so'm is 10000000 here; the cast keeps both
        // sides of the comparison the same type.
        QCOMPARE(todays().debts - before.debts, qint64(100000) * 100);
        QCOMPARE(todays().repayments - before.repayments, qint64(40000) * 100);
    }

    // A one-currency sale sent again on its copy is answered with the first one, and the sheet
    // list marks the sold copy (what a checkout that lost its answer looks up) and the sheet it
    // was copied from (what the calculator shows as sold).
    void theSheetListMarksTheSoldCopy() {
        SaleRig rig;
        const qint64 client = rig.plantClient(u"Javob Yo'q"_s, u"+998901112297"_s);
        const auto [live, copy] = rig.sheetWith(Json::array({saleSimpleLine(100000)}));
        // Part paid, so a sale recorded twice would show in the balance.
        const Json sale{{"base_amount", 100000.0},    {"client_id", client},    {"currency_id", 1},
                        {"sales_calc_list_id", copy}, {"payment_type", "cash"}, {"paid_amount", 40000}};
        const qint64 debtId =
            rig.send("POST", u"api/mobile/debts/store/1"_s, sale).body["data"]["debt_id"].get<qint64>();
        const DemoAnswer again = rig.send("POST", u"api/mobile/debts/store/1"_s, sale);
        QCOMPARE(again.status, 200);
        QCOMPARE(again.body["data"]["debt_id"].get<qint64>(), debtId);
        // 100000 sold less 40000 paid. A second record would have made it -120000.00.
        QCOMPARE(rig.leftBalance(client, 1), std::string("-60000.00"));

        const DemoAnswer lists = rig.get(u"api/mobile/shops/1/sales-calc-lists"_s);
        QCOMPARE(lists.status, 200);
        // Keyed by sheet id, so the check does not depend on the order of the list.
        QHash<qint64, Json> marks;
        for (const Json& l : lists.body["data"]) marks.insert(l["id"].get<qint64>(), l["last_sale"]);
        // The rig is not seeded, so the original and its copy are the only sheets.
        QCOMPARE(marks.size(), 2);
        // Both sheets point at the one debt, although the sale named only the copy.
        for (const qint64 sheet : {live, copy}) {
            QCOMPARE(marks.value(sheet)["debt_id"].get<qint64>(), debtId);
            QCOMPARE(marks.value(sheet)["client_id"].get<qint64>(), client);
            // Compared as dumped text: a null name then fails the comparison and shows what came,
            // where a typed read would throw.
            QCOMPARE(marks.value(sheet)["client_name"].dump(), Json("Javob Yo'q").dump());
        }
    }

    // A sold copy keeps the lines it was sold with, in either language's refusal; the sheet it
    // was copied from stays open for the next sale.
    void aSoldCopyRefusesNewLines() {
        SaleRig rig;
        const qint64 client = rig.plantClient(u"Varaq Egasi"_s, u"+998901112296"_s);
        const auto [live, copy] = rig.sheetWith(Json::array({saleSimpleLine(30000)}));
        // The sheet is a parameter because the same request goes to the copy and to the original.
        const auto batchOf = [](qint64 sheet) {
            return u"api/mobile/shops/1/sales-calc-lists/"_s + QString::number(sheet) + u"/items/batch"_s;
        };
        const auto lines = [](double result) {
            return Json{{"items", Json::array({saleSimpleLine(result)})}, {"structured_units_aware", true}};
        };
        // Unsold, the copy takes lines as any sheet does.
        QCOMPARE(rig.send("PUT", batchOf(copy), lines(45000)).status, 200);
        // The copy was rewritten from 30000 to 45000 just before, so the sale takes the new
        // amount.
        const Json sale{{"base_amount", 45000.0},     {"client_id", client},    {"currency_id", 1},
                        {"sales_calc_list_id", copy}, {"payment_type", "cash"}, {"paid_amount", 45000}};
        QCOMPARE(rig.send("POST", u"api/mobile/debts/store/1"_s, sale).status, 200);

        // The very request that was accepted before the sale is now refused.
        const DemoAnswer refused = rig.send("PUT", batchOf(copy), lines(1000));
        QCOMPARE(refused.status, 422);
        // The message stands under the field that names the sheet, so a form can show it in place.
        QCOMPARE(refused.body["errors"]["sales_calc_list_id"][0].dump(), Json("Bu varaq allaqachon sotilgan").dump());
        // Sent through the plain client, since the language is given there as the last argument
        // along with the token.
        const DemoAnswer inRussian = rig.http->send("PUT", batchOf(copy), lines(1000), rig.token, "ru");
        QCOMPARE(inRussian.status, 422);
        QCOMPARE(inRussian.body["message"].dump(), Json("Этот лист уже продан").dump());
        // Two refused writes later the copy still has its one line of 45000.
        QCOMPARE(rig.items(copy).size(), std::size_t(1));
        QCOMPARE(rig.items(copy)[0]["result"].get<double>(), 45000.0);

        // The original is marked as sold in the list, yet it takes a new line of 1000.
        QCOMPARE(rig.send("PUT", batchOf(live), lines(1000)).status, 200);
        QCOMPARE(rig.items(live)[0]["result"].get<double>(), 1000.0);
    }

    void theDemoStartsWithThreeSheets() {
        // Seeded, so the rig's own client and debt stand behind the sold sheet.
        SaleRig rig(true);
        const Json all = rig.sheets();
        QCOMPARE(all.size(), std::size_t(3));
        QCOMPARE(all[0]["name"].dump(), Json("Bozor").dump());
        // Ties the list's first sheet to the debt planted by the rig, which links the seeded
        // sheets to the ledger.
        QCOMPARE(all[0]["last_sale"]["debt_id"].get<qint64>(), rig.soldDebt);
        QCOMPARE(all[0]["last_sale"]["client_id"].get<qint64>(), rig.soldClient);
        QVERIFY(all[1]["last_sale"].is_null() && all[2]["last_sale"].is_null());
        // The fresh sheet has neither a name nor lines; a missing name comes as null and not as an
        // empty text.
        QVERIFY(all[2]["name"].is_null());
        QCOMPARE(all[2]["items_count"].get<int>(), 0);
        // A set, so that the number of lines in each currency does not matter, only that both
        // occur and no third does.
        QSet<qint64> currencies;
        for (const Json& item : rig.items(all[1]["id"].get<qint64>())) currencies << item["currency_id"].get<qint64>();
        QCOMPARE(currencies, (QSet<qint64>{devserver::demoSumId, devserver::demoDollarId}));
        // The sold sheet is weeks old: only the other two are of the last 30 days.
        const Json recent = rig.sheets(u"?days=30"_s);
        QCOMPARE(recent.size(), std::size_t(2));
        // The first of the recent sheets is the second of the full list: the old one drops out and
        // the order stays.
        QCOMPARE(recent[0]["id"].get<qint64>(), all[1]["id"].get<qint64>());
        // Zero days means no limit, so the old sold sheet is listed again.
        QCOMPARE(rig.sheets(u"?days=0"_s).size(), std::size_t(3));
    }

    void aSheetIsRenamedAndDeleted() {
        SaleRig rig;
        const auto [live, copy] = rig.sheetWith(Json::array({saleSimpleLine(5000)}));
        const QString path = u"api/mobile/shops/1/sales-calc-lists/"_s + QString::number(live);
        // Blanks around the name are cut off when it is stored.
        const DemoAnswer renamed = rig.send("PUT", path, Json{{"name", "  Bozor 2 "}});
        QCOMPARE(renamed.status, 200);
        QCOMPARE(renamed.body["data"]["name"].dump(), Json("Bozor 2").dump());
        // A name must be a text or null; a number is refused.
        QCOMPARE(rig.send("PUT", path, Json{{"name", 5}}).status, 422);
        // Naming the buyer keeps the name; a null name clears it.
        rig.send("PUT", path, Json{{"client_id", nullptr}});
        // A request that does not mention the name must leave it alone. That differs from sending
        // null, which is tried next.
        QCOMPARE(rig.sheets()[0]["name"].dump(), Json("Bozor 2").dump());
        QVERIFY(rig.send("PUT", path, Json{{"name", nullptr}}).body["data"]["name"].is_null());

        QCOMPARE(rig.send("DELETE", path).status, 200);
        const Json left = rig.sheets();
        // Deleting the original leaves its copy in place: a clone does not depend on the sheet it
        // came from.
        QCOMPARE(left.size(), std::size_t(1));
        QCOMPARE(left[0]["id"].get<qint64>(), copy);
        // A sheet that is gone is not found, so deleting twice is an error and not a silent
        // success.
        QCOMPARE(rig.send("DELETE", path).status, 404);
    }

    // Suggestions carry the expression and result of their product's latest sheet line.
    void productsCarryTheirLatestLine() {
        SaleRig rig;
        const devserver::DemoSaleProduct p = rig.stocked();
        // Starts from the simple line and swaps in a product and an expression whose value is the
        // same 30000.
        Json line = saleSimpleLine(30000);
        line["expression"] = "3*10000";
        line["product_id"] = p.id;
        line["quantity"] = 3;
        // The original and the copy both hold this line, so whichever counts as the latest gives
        // the same answer.
        rig.sheetWith(Json::array({line}));
        const Json all = rig.get(u"api/mobile/shops/1/products?limit=500"_s).body["data"];
        // With a single product the check that the others stay empty would prove nothing.
        QVERIFY(all.size() > 1);
        int linked = 0;
        for (const Json& product : all) {
            if (product["id"].get<qint64>() != p.id) {
                // Products that no sheet line names must carry null, not a zero or an empty text.
                QVERIFY(product["last_expression"].is_null() && product["last_result"].is_null());
                continue;
            }
            ++linked;
            QCOMPARE(product["last_expression"].dump(), Json("3*10000").dump());
            QCOMPARE(product["last_result"].get<double>(), 30000.0);
        }
        // Guards the loop above, which would also pass if the sold product were not in the answer.
        QCOMPARE(linked, 1);
        QCOMPARE(rig.get(u"api/mobile/shops/1/products?limit=1"_s).body["data"].size(), std::size_t(1));
        const std::string name = all[0]["name"].get<std::string>();
        // The first four letters of a real product's name, so at least that product must be found.
        const QString search = QString::fromStdString(name).left(4);
        const Json found = rig.get(u"api/mobile/shops/1/products?limit=500&search="_s + search).body["data"];
        // Fewer than the whole list as well, or a search that filtered nothing would pass.
        QVERIFY(!found.empty() && found.size() < all.size());
        for (const Json& product : found)
            QVERIFY(QString::fromStdString(product["name"].get<std::string>()).contains(search, Qt::CaseInsensitive));
    }

    // A world saved before the sheets were kept holds sales of sheets it no longer knows: a sale
    // on a new sheet after a restart is a new sale, not the kept one answered again.
    void aSaleAfterARestartIsANewSale() {
        SaleRig rig;
        const qint64 client = rig.plantClient(u"Qayta Ishga"_s, u"+998901112296"_s);
        // Written straight into the ledger, as a restart would restore it, without going through
        // the sale route or making a sheet.
        devserver::DemoSale kept;
        kept.id = 900;
        kept.shopId = rig.shopId;
        kept.clientId = client;
        // Were sheets numbered from 1 after a restart, the two made below would be 1 and 2, and
        // the copy would match this kept sale.
        kept.sheetId = 2;
        kept.receipt = "{}";
        // A client's sales are keyed by the sale's own id, so the key and the id field must agree.
        rig.world->ledger.changeClient(client).sales[kept.id] = kept;
        devserver::DemoEntry keptDebt;
        keptDebt.shopId = rig.shopId;
        keptDebt.clientId = client;
        keptDebt.debt = true;
        // In hundredths, so this is a debt of 1 so'm.
        keptDebt.amount = 100;
        // Ties the debt to the kept sale; a repeated sale would be answered with this debt.
        keptDebt.saleId = kept.id;
        const qint64 keptDebtId = rig.world->ledger.addEntry(keptDebt).id;

        const auto [live, copy] = rig.sheetWith(Json::array({saleSimpleLine(5000)}));
        // New sheets must be numbered above any sheet that a kept sale still mentions.
        QVERIFY(live > kept.sheetId && copy > kept.sheetId);
        const DemoAnswer answer = rig.send(
            "POST", u"api/mobile/debts/store/1"_s,
            Json{{"base_amount", 5000.0}, {"currency_id", 1}, {"client_id", client}, {"sales_calc_list_id", copy}});
        QCOMPARE(answer.status, 200);
        QVERIFY(answer.body["data"]["debt_id"].get<qint64>() != keptDebtId);
        // The kept 1 so'm and the new 5000 stand side by side; answering with the old sale would
        // have left -1.00.
        QCOMPARE(QString::fromStdString(rig.leftBalance(client, 1)), u"-5001.00"_s);
    }

    void aSaleNeedsItsSheetAndTheClientFormStays() {
        SaleRig rig;
        const qint64 client = rig.plantClient(u"Varaqsiz"_s, u"+998901112297"_s);
        // No sheet has been made in this rig, so 999 names nothing.
        const DemoAnswer noSheet = rig.send(
            "POST", u"api/mobile/debts/store/1"_s,
            Json{{"base_amount", 500.0}, {"currency_id", 1}, {"client_id", client}, {"sales_calc_list_id", 999}});
        QCOMPARE(noSheet.status, 422);
        QVERIFY(noSheet.body["errors"].contains("sales_calc_list_id"));
        // The refusal comes before anything is written to the ledger.
        QCOMPARE(rig.leftBalance(client, 1), std::string("0.00"));

        // Without a sheet it is the client page's debt.
        const DemoAnswer debt = rig.send("POST", u"api/mobile/debts/store/1"_s,
                                         Json{{"base_amount", 500.0}, {"currency_id", 1}, {"client_id", client}});
        // The same route without the sheet's id takes the client page's path, so the sales routes
        // must leave such requests to it.
        QCOMPARE(debt.status, 200);
        QCOMPARE(rig.leftBalance(client, 1), std::string("-500.00"));
        // The null tells a plain debt from a sale's.
        QVERIFY(debt.body["data"]["sales_calc_list_id"].is_null());
    }

    // A sale corrected: the lines, the receipt's total and the stock always follow; the client's
    // debt and balance only when asked.
    void aCorrectedSaleRewritesItsLines_data() {
        // One correction, run with and without passing the change on to the client's account.
        QTest::addColumn<bool>("sync");
        QTest::newRow("with the client") << true;
        QTest::newRow("sale only") << false;
    }
    void aCorrectedSaleRewritesItsLines() {
        QFETCH(bool, sync);
        SaleRig rig;
        const qint64 client = rig.plantClient(u"Tahrir Mijoz"_s, u"+998901112296"_s);
        rig.plantEntry(client, true, 50000, 3);
        const devserver::DemoSaleProduct product = rig.stocked();
        const double stockBefore = rig.stock(product.id);
        // 3 * 12000 + 5000 = 41000, the amount sold below.
        const auto [live, copy] = rig.sheetWith(Json::array({editProductLine(product.id, 3), saleSimpleLine(5000)}));
        const Json sale{{"base_amount", 41000.0},     {"client_id", client},    {"currency_id", 1},
                        {"sales_calc_list_id", copy}, {"payment_type", "cash"}, {"paid_amount", 10000}};
        const qint64 debtId =
            rig.send("POST", u"api/mobile/debts/store/1"_s, sale).body["data"]["debt_id"].get<qint64>();
        // 50000 owed before, plus 41000, less 10000 paid.
        QCOMPARE(rig.leftBalance(client, 1), std::string("-81000.00"));
        QCOMPARE(rig.stock(product.id), stockBefore - 3);

        // The whole list of lines is sent again, with 2 pieces in place of 3; the unchanged second
        // line must be repeated or it would be missing from the new list.
        const DemoAnswer edit =
            rig.send("PUT", editPath(copy),
                     Json{{"sync_client_transaction", sync},
                          {"items", Json::array({editProductLine(product.id, 2), saleSimpleLine(5000)})}});
        QCOMPARE(edit.status, 200);

        const ReceiptData r = rig.receipt(debtId);
        QCOMPARE(r.items.size(), 2);
        QCOMPARE(r.items[0].expression, OptText(u"2*12000"_s));
        QCOMPARE(r.items[0].result, 24000.0);
        QCOMPARE(r.items[0].quantity, std::optional<double>(2));
        // 2 * 12000 + 5000 = 29000, whichever way the flag is set.
        QCOMPARE(r.baseAmount, 29000.0);
        // The sheet's own lines follow as well, although a sold copy refuses the ordinary batch
        // request.
        QCOMPARE(rig.items(copy)[0]["expression"].get<std::string>(), std::string("2*12000"));
        // One of the three pieces goes back to the warehouse, leaving two taken since the start.
        QCOMPARE(rig.stock(product.id), stockBefore - 2);
        // The sale fell by 12000, so a synced balance goes from 81000 to 69000 owed; otherwise it
        // keeps the old figure.
        QCOMPARE(rig.leftBalance(client, 1), std::string(sync ? "-69000.00" : "-81000.00"));
        // What the client owed before the sale is not touched by correcting it.
        QCOMPARE(r.clientBalanceBefore, std::optional<double>(50000));
        QCOMPARE(r.clientBalanceAfter, std::optional<double>(sync ? 69000 : 81000));
    }

    // A bad line refuses the whole edit and changes nothing; so does a sheet with no sale.
    void aBadEditChangesNothing_data() {
        // Each row spoils one thing in an edit that would otherwise be accepted, so the refusal
        // can only come from that.
        QTest::addColumn<QByteArray>("change");  // JSON laid over the first line; or over the body
        QTest::addColumn<bool>("overBody");
        QTest::addColumn<int>("status");
        QTest::newRow("negative result") << QByteArray(R"({"result":-1})") << false << 422;
        QTest::newRow("quantity 0") << QByteArray(R"({"quantity":0})") << false << 422;
        QTest::newRow("no expression") << QByteArray(R"({"expression":" "})") << false << 422;
        // The product line sits at position 0 and the service line at 1, so moving the first to 1
        // makes the two clash.
        QTest::newRow("position taken") << QByteArray(R"({"position":1})") << false << 422;
        // The sale was made in so'm alone, and an edit cannot bring in a currency it was not sold
        // in.
        QTest::newRow("currency not sold") << QByteArray(R"({"currency_id":2})") << false << 422;
        QTest::newRow("no lines") << QByteArray(R"({"items":[]})") << true << 422;
        QTest::newRow("flag not a bool") << QByteArray(R"({"sync_client_transaction":"yes"})") << true << 422;
        // Nothing is changed in the body here; the request just goes to the original sheet, which
        // has no sale of its own.
        QTest::newRow("sheet never sold") << QByteArray() << true << 404;
    }
    void aBadEditChangesNothing() {
        QFETCH(QByteArray, change);
        QFETCH(bool, overBody);
        QFETCH(int, status);
        SaleRig rig;
        const qint64 client = rig.plantClient(u"Xato Tahrir"_s, u"+998901112295"_s);
        const devserver::DemoSaleProduct product = rig.stocked();
        const auto [live, copy] = rig.sheetWith(Json::array({editProductLine(product.id, 3), saleSimpleLine(5000)}));
        // Sold wholly on credit, so the balance at the end is exactly the sale's amount.
        const qint64 debtId = rig.send("POST", u"api/mobile/debts/store/1"_s,
                                       Json{{"base_amount", 41000.0},
                                            {"client_id", client},
                                            {"currency_id", 1},
                                            {"sales_calc_list_id", copy}})
                                  .body["data"]["debt_id"]
                                  .get<qint64>();
        // Taken after the sale, since it is the edit that must not move the stock.
        const double stock = rig.stock(product.id);
        // Asks for 2 pieces in place of 3, so an edit applied in part would show in the lines, the
        // total or the stock.
        Json first = editProductLine(product.id, 2);
        if (!overBody) first.update(Json::parse(change.toStdString()));
        Json body{{"sync_client_transaction", true}, {"items", Json::array({first, saleSimpleLine(5000)})}};
        // The empty change of the last row is skipped, as parsing it would throw.
        if (overBody && !change.isEmpty()) body.update(Json::parse(change.toStdString()));
        // The expected 404 also picks the sheet: only that row aims at the original.
        const DemoAnswer edit = rig.send("PUT", editPath(status == 404 ? live : copy), body);
        QCOMPARE(edit.status, status);
        if (status == 422) QVERIFY(edit.body["errors"].is_object());
        // Receipt, sheet, stock and balance are all read again, so a write made before the bad
        // line was noticed would be caught in any of them.
        const ReceiptData r = rig.receipt(debtId);
        QCOMPARE(r.items[0].expression, OptText(u"3*12000"_s));
        QCOMPARE(r.baseAmount, 41000.0);
        QCOMPARE(rig.items(copy)[0]["expression"].get<std::string>(), std::string("3*12000"));
        QCOMPARE(rig.stock(product.id), stock);
        QCOMPARE(rig.leftBalance(client, 1), std::string("-41000.00"));
    }

private:
    // Not the batch address: this one rewrites the lines of a sheet that has been sold.
    static QString editPath(qint64 sheet) {
        return u"api/mobile/shops/1/sales-calc-lists/"_s + QString::number(sheet) + u"/sale"_s;
    }
    // The product sold at 12000 a piece, first on the sheet.
    static Json editProductLine(qint64 productId, int quantity) {
        // The result is worked out from the same quantity as the expression, so they agree: 3
        // gives "3*12000" and 36000.
        return Json{{"expression", std::to_string(quantity) + "*12000"},
                    {"label", "Olma"},
                    {"result", quantity * 12000},
                    {"position", 0},
                    {"product_id", productId},
                    {"quantity", quantity},
                    {"currency_id", 1}};
    }
};

// A sale's receipt: its QR link, its Telegram delivery and its waybill.
class DemoSaleReceiptTest : public QObject {
    Q_OBJECT

    // A sale of two lines (36 000 and 5 000 so'm) to this client (0: a walk-in, paid in full).
    static qint64 sell(SaleRig& rig, qint64 client) {
        // 3 * 12000 + 2 * 2500 = 41000. The lines carry no separate quantity or unit price, so
        // what the waybill shows of them has to come from the expressions.
        const Json lines =
            Json::array({Json{{"expression", "3*12000"}, {"label", "Olma"}, {"result", 36000}, {"position", 1}},
                         Json{{"expression", "2*2500"}, {"label", "Choy qora"}, {"result", 5000}, {"position", 2}}});
        const auto [live, copy] = rig.sheetWith(lines);
        Json sale{{"base_amount", 41000}, {"currency_id", 1}, {"sales_calc_list_id", copy}};
        // A client may buy on credit, so no payment is sent; a walk-in's sale is refused unless it
        // is paid in full.
        if (client)
            sale["client_id"] = client;
        else
            sale.update(Json{{"payment_type", "cash"}, {"paid_amount", 41000}});
        const DemoAnswer answer = rig.send("POST", u"api/mobile/debts/store/1"_s, sale);
        // Without a debt id no caller could go on, so a refusal ends the run.
        if (answer.status != 200) qFatal("receipt test: the sale was refused");
        return answer.body["data"]["debt_id"].get<qint64>();
    }
    static DemoAnswer resend(SaleRig& rig, qint64 debtId) {
        return rig.send("POST", u"api/mobile/debts/resend-telegram/1/"_s + QString::number(debtId));
    }
    // The query is given without its question mark, unlike in SaleRig::sheets.
    static DemoAnswer waybill(SaleRig& rig, qint64 debtId, const QString& query) {
        return rig.get(u"api/mobile/debts/%1/nakladnoy?%2"_s.arg(debtId).arg(query));
    }
    // Empty when the receipt has no delivery at all, so a comparison fails cleanly where reading
    // the status would not be allowed.
    static std::optional<TelegramDeliveryStatus> status(const ReceiptData& r) {
        return r.telegramDelivery ? std::optional(r.telegramDelivery->status) : std::nullopt;
    }

private slots:
    // Queued when sold, sent a few seconds later on the server's clock; a resend queues it again.
    void theReceiptGoesToTelegram() {
        SaleRig rig;
        const qint64 client = rig.plantClient(u"Telegram Mijoz"_s, u"+998901112297"_s);
        // Read before the sale, to work out below the exact moment of sending. This relies on the
        // clock standing still unless the test moves it.
        const qint64 soldAt = rig.clock.nowMs();
        const qint64 debtId = sell(rig, client);
        ReceiptData r = rig.receipt(debtId);
        QCOMPARE(status(r), std::optional(TelegramDeliveryStatus::queued));
        // While queued there is nothing to send again and no time of sending yet.
        QVERIFY(!r.telegramDelivery->canResend && !r.telegramDelivery->sentAt);

        // At 5999 ms the receipt is still queued; the next millisecond makes it 6000 and sends it.
        // The edge is tested from both sides.
        rig.clock.advance(devserver::demoTelegramSendMs - 1);
        QCOMPARE(status(rig.receipt(debtId)), std::optional(TelegramDeliveryStatus::queued));
        rig.clock.advance(1);
        r = rig.receipt(debtId);
        QCOMPARE(status(r), std::optional(TelegramDeliveryStatus::sent));
        QVERIFY(r.telegramDelivery->canResend);
        // The time of sending is the moment it fell due, not the moment the receipt was read.
        QCOMPARE(r.telegramDelivery->sentAt->toMSecsSinceEpoch(), soldAt + devserver::demoTelegramSendMs);

        const DemoAnswer again = resend(rig, debtId);
        QCOMPARE(again.status, 200);
        // The answer to the resend already shows the new state, so a caller need not fetch the
        // receipt again.
        QCOMPARE(TelegramDelivery::fromJson(again.body["data"]["telegram_delivery"])->status,
                 TelegramDeliveryStatus::queued);
        QCOMPARE(status(rig.receipt(debtId)), std::optional(TelegramDeliveryStatus::queued));
        // The full delay runs again from the resend.
        rig.clock.advance(devserver::demoTelegramSendMs);
        QCOMPARE(status(rig.receipt(debtId)), std::optional(TelegramDeliveryStatus::sent));
    }

    // The client who never connected to the bot stays unreached; the one who waits is sent to
    // when asked; a walk-in sale goes to nobody.
    void clientsTheReceiptDoesNotReachByItself() {
        SaleRig rig;
        // Asked of the world after the rig is built, so the ids are those of the clients the
        // service itself holds back.
        const devserver::DemoTelegramHoldouts holdouts = devserver::demoTelegramHoldouts(*rig.world, rig.shopId);
        // A zero means the shop has too few clients, and sell would take it for a walk-in.
        QVERIFY(holdouts.notConnected && holdouts.waiting);

        const qint64 unreached = sell(rig, holdouts.notConnected);
        // The second round comes after a resend and a full delay, to show that neither changes the
        // state or its reason.
        for (int round = 0; round < 2; ++round) {
            const std::optional<TelegramDelivery> d = rig.receipt(unreached).telegramDelivery;
            QVERIFY(d);
            QCOMPARE(d->status, TelegramDeliveryStatus::notSent);
            QCOMPARE(d->reason, OptText(u"not_connected"_s));
            QVERIFY(!d->canResend);
            QVERIFY(resend(rig, unreached).body["data"]["telegram_delivery"]["reason"] == Json("not_connected"));
            rig.clock.advance(devserver::demoTelegramSendMs);
        }

        const qint64 waiting = sell(rig, holdouts.waiting);
        // Waits out the delay first, so that the unsent state below is not just a receipt still in
        // the queue.
        rig.clock.advance(devserver::demoTelegramSendMs);
        std::optional<TelegramDelivery> d = rig.receipt(waiting).telegramDelivery;
        // No reason is given and a resend is allowed, which is how this client differs from the
        // one who never connected.
        QVERIFY(d && d->status == TelegramDeliveryStatus::notSent && !d->reason && d->canResend);
        QCOMPARE(resend(rig, waiting).status, 200);
        rig.clock.advance(devserver::demoTelegramSendMs);
        QCOMPARE(status(rig.receipt(waiting)), std::optional(TelegramDeliveryStatus::sent));

        const qint64 walkIn = sell(rig, 0);
        // The receipt has no delivery at all, rather than one marked as not sent.
        QVERIFY(!rig.receipt(walkIn).telegramDelivery);
        // The sale exists but has nobody to be sent to, hence 422; the two requests below do not
        // find a sale and get 404.
        QCOMPARE(resend(rig, walkIn).status, 422);
        // Only a sale's debt, and only in its own shop.
        const qint64 plain = rig.plantEntry(rig.plantClient(u"Oddiy"_s, u"+998901112296"_s), true, 1000, 1);
        QCOMPARE(resend(rig, plain).status, 404);
        // This debt was sent without trouble under shop 1, so only the shop in the address can be
        // the reason.
        QCOMPARE(rig.send("POST", u"api/mobile/debts/resend-telegram/2/"_s + QString::number(waiting)).status, 404);
    }

    // The words to look for are the ones that differ between the languages; the numbers are the
    // same in both.
    void theWaybillAsPdf_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("total");
        QTest::newRow("uz") << u"uz"_s << u"Nakladnoy"_s << u"Jami"_s;
        QTest::newRow("ru") << u"ru"_s << u"Накладная"_s << u"Итого"_s;
    }
    void theWaybillAsPdf() {
        QFETCH(QString, lang);
        QFETCH(QString, title);
        QFETCH(QString, total);
        SaleRig rig;
        const qint64 debtId = sell(rig, rig.plantClient(u"Hujjat Mijoz"_s, u"+998901112295"_s));
        const DemoAnswer pdf = waybill(rig, debtId, u"lang="_s + lang);
        QCOMPARE(pdf.status, 200);
        QCOMPARE(pdf.contentType, QByteArray("application/pdf"));
        // The mark that a PDF file begins with, so an error text sent under the PDF type would
        // fail here.
        QVERIFY(pdf.bytes.startsWith("%PDF"));
        // Runs of blanks and line breaks become single spaces, so a phrase is found however the
        // layout split it.
        const QString text = pdftest::pdfText(pdf.bytes, 1).simplified();
        // The number in the heading is the debt's id.
        QVERIFY2(text.contains(title + u" №"_s + QString::number(debtId)), qPrintable(text));
        QVERIFY2(text.contains(u"Olma"_s) && text.contains(u"Choy qora"_s), qPrintable(text));
        // The total with its currency, 36000 + 5000, grouped in thousands.
        QVERIFY2(text.contains(total + u": 41 000 UZS"_s), qPrintable(text));
        // The first line's sum and its price per piece, the price taken from "3*12000".
        QVERIFY2(text.contains(u"36 000"_s) && text.contains(u"12 000"_s), qPrintable(text));
    }

    // The picture of the receipt carries its QR link, which opens the waybill.
    void theWaybillAsPicture() {
        SaleRig rig;
        const qint64 debtId = sell(rig, rig.plantClient(u"Rasm Mijoz"_s, u"+998901112294"_s));
        // A second sale, so that its link can be shown to differ from the first one's.
        const qint64 other = sell(rig, 0);
        const QString link = *rig.receipt(debtId).qrUrl;
        // The link leads back to this very server, which lets the test open it below.
        QVERIFY2(link.startsWith(rig.server.baseUrl() + u"n/"_s), qPrintable(link));
        // The link does not simply end in the debt's number.
        QVERIFY(!link.endsWith(QString::number(debtId)));
        QCOMPARE_NE(*rig.receipt(other).qrUrl, link);

        const DemoAnswer png = waybill(rig, debtId, u"lang=uz&format=png"_s);
        QCOMPARE(png.status, 200);
        QCOMPARE(png.contentType, QByteArray("image/png"));
        const QImage image = QImage::fromData(png.bytes, "PNG");
        QVERIFY(!image.isNull());
        // Read back from the pixels: the picture holds exactly one code, and it carries the
        // receipt's link unchanged.
        QCOMPARE(pdftest::qrTexts(image), QStringList{link});

        // The client takes a path, so the server's address is cut off. No token is sent along, as
        // a phone that scans the code would have none.
        const DemoAnswer opened = rig.http->send("GET", link.mid(rig.server.baseUrl().size()));
        QCOMPARE(opened.status, 200);
        QVERIFY(opened.bytes.startsWith("%PDF"));
        // A link that belongs to no sale is not found.
        QCOMPARE(rig.http->send("GET", u"n/unknown"_s).status, 404);

        // A picture format other than the known ones is refused, not answered with a default.
        QCOMPARE(waybill(rig, debtId, u"lang=uz&format=jpg"_s).status, 422);
        const qint64 plain = rig.plantEntry(rig.plantClient(u"Oddiy"_s, u"+998901112293"_s), true, 1000, 1);
        // A debt entered by hand has no sale behind it, so there is nothing to make a waybill
        // from.
        QCOMPARE(waybill(rig, plain, u"lang=uz"_s).status, 404);
    }
};

// Both classes are declared in this source file, so the moc output for them has to be included at
// its end.
BEXLORA_TEST(DemoSalesTest)
BEXLORA_TEST(DemoSaleReceiptTest)
#include "sales_test.moc"
