#include "devserver/demo/sales.h"

#include "core/printer/receipt_models.h"
#include "devserver/demo/demo_test_support.h"
#include "devserver/demo/sklad.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::DemoAnswer;
using demotest::LedgerRig;

namespace {

// The ledger's endpoints with the sales sheets and the warehouse over them, the sale form's
// route added last as the demo service adds it.
struct SaleRig : LedgerRig {
    SaleRig() : warehouse(devserver::makeDemoWarehouse()) {
        devserver::DemoKit kit(server, world);
        devserver::installDemoSales(kit, warehouse);
    }

    // A tracked product of the owned shop with stock to sell from, and its base unit row.
    devserver::DemoSaleProduct stocked() {
        for (const devserver::DemoSaleProduct& p : devserver::demoSaleProducts(*warehouse, shopId))
            if (stock(p.id) > 5) return p;
        qFatal("sale test: no product in stock");
    }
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
    std::string leftBalance(qint64 client, int currency) {
        return get(u"api/mobile/clients/%1/summary?currency_id=%2"_s.arg(client).arg(currency))
            .body["data"]["left_balance"]
            .get<std::string>();
    }
    double shopDebt() {
        return QString::fromStdString(
                   get(u"api/mobile/shops/1/debts?currency_id=1"_s).body["total_amount"].get<std::string>())
            .toDouble();
    }
    ReceiptData receipt(qint64 debtId) {
        return ReceiptData::fromDebtJson(get(u"api/mobile/debts/"_s + QString::number(debtId)).body);
    }

    std::shared_ptr<devserver::DemoWarehouse> warehouse;
};

Json saleSimpleLine(double result) {
    return Json{
        {"expression", "1*" + std::to_string(int(result))}, {"label", "Xizmat"}, {"result", result}, {"position", 1}};
}

}  // namespace

class DemoSalesTest : public QObject {
    Q_OBJECT
private slots:
    // A two-currency sale: a debt per currency, the payment against its own, the stock lowered,
    // and a receipt with both tables and the client's balances before and after.
    void aSaleIsRecordedPerCurrency() {
        SaleRig rig;
        const qint64 client = rig.plantClient(u"Sotuv Mijoz"_s, u"+998901112299"_s);
        rig.plantEntry(client, true, 50000, 3);
        const devserver::DemoSaleProduct product = rig.stocked();
        const double stockBefore = rig.stock(product.id);
        const double shopDebtBefore = rig.shopDebt();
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
        QVERIFY(copyItems[0]["id"] != liveItems[0]["id"] && copyItems[1]["id"] != liveItems[1]["id"]);
        QVERIFY(copyItems[0]["id"] != copyItems[1]["id"]);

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

        QCOMPARE(rig.leftBalance(client, 1), std::string("-64000.00"));
        QCOMPARE(rig.leftBalance(client, 2), std::string("-15.50"));
        QCOMPARE(rig.shopDebt(), shopDebtBefore + 14000);
        QCOMPARE(rig.stock(product.id), stockBefore - 2);

        const ReceiptData r = rig.receipt(debtId);
        QCOMPARE(r.id, debtId);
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
        QCOMPARE(r.clientBalances[0].before, std::optional<double>(-50000));
        QCOMPARE(r.clientBalances[0].after, std::optional<double>(-64000));
        QCOMPARE(r.clientBalances[1].after, std::optional<double>(-15.5));
        QCOMPARE(r.clientBalances[1].paymentType, OptText(u"nasiya"_s));
        QCOMPARE(r.description, OptText(u"Mahsulot: 2*12000 = 24 000"_s));

        // The same copy sent again (its answer was lost) records nothing more.
        const DemoAnswer again = rig.send("POST", u"api/mobile/debts/store/1"_s, sale);
        QCOMPARE(again.status, 200);
        QCOMPARE(again.body["data"]["debt_id"].get<qint64>(), debtId);
        QCOMPARE(rig.leftBalance(client, 1), std::string("-64000.00"));
        QCOMPARE(rig.stock(product.id), stockBefore - 2);
    }

    void theOneCurrencyForm_data() {
        QTest::addColumn<bool>("withClient");
        QTest::addColumn<QByteArray>("payment");  // JSON of payment_type and paid_amount; empty: on credit
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("balance");  // the client's so'm balance after
        QTest::newRow("part paid in cash")
            << true << QByteArray(R"({"payment_type":"cash","paid_amount":30000.5})") << 200 << u"-69999.50"_s;
        QTest::newRow("overpaid: the rest on the balance")
            << true << QByteArray(R"({"payment_type":"terminal","paid_amount":120000})") << 200 << u"20000.00"_s;
        QTest::newRow("on credit") << true << QByteArray() << 200 << u"-100000.00"_s;
        QTest::newRow("walk-in, paid in full")
            << false << QByteArray(R"({"payment_type":"cash","paid_amount":100000})") << 200 << QString();
        QTest::newRow("walk-in, part paid")
            << false << QByteArray(R"({"payment_type":"cash","paid_amount":1})") << 422 << QString();
        QTest::newRow("unknown payment type")
            << true << QByteArray(R"({"payment_type":"barter","paid_amount":1})") << 422 << u"0.00"_s;
    }
    void theOneCurrencyForm() {
        QFETCH(bool, withClient);
        QFETCH(QByteArray, payment);
        QFETCH(int, status);
        QFETCH(QString, balance);
        SaleRig rig;
        const qint64 client = rig.plantClient(u"Bir Valyuta"_s, u"+998901112298"_s);
        const auto [live, copy] = rig.sheetWith(Json::array({saleSimpleLine(100000)}));
        Json sale{{"base_amount", 100000.0}, {"currency_id", 1}, {"sales_calc_list_id", copy}};
        if (withClient) sale["client_id"] = client;
        if (!payment.isEmpty()) sale.update(Json::parse(payment.toStdString()));
        const DemoAnswer answer = rig.send("POST", u"api/mobile/debts/store/1"_s, sale);
        QCOMPARE(answer.status, status);
        if (!balance.isEmpty()) QCOMPARE(QString::fromStdString(rig.leftBalance(client, 1)), balance);
        if (status != 200) {
            QVERIFY(answer.body["errors"].is_object());
            return;
        }
        const ReceiptData r = rig.receipt(answer.body["data"]["debt_id"].get<qint64>());
        QCOMPARE(r.baseAmount, 100000.0);
        QVERIFY(r.client);
        QCOMPARE(r.client->isHidden, !withClient);
        QCOMPARE(r.items.size(), 1);
    }

    // A one-currency sale sent again on its copy is answered with the first one, and the sheet
    // list marks the sold copy (what a checkout that lost its answer looks up).
    void theSheetListMarksTheSoldCopy() {
        SaleRig rig;
        const qint64 client = rig.plantClient(u"Javob Yo'q"_s, u"+998901112297"_s);
        const auto [live, copy] = rig.sheetWith(Json::array({saleSimpleLine(100000)}));
        const Json sale{{"base_amount", 100000.0},    {"client_id", client},    {"currency_id", 1},
                        {"sales_calc_list_id", copy}, {"payment_type", "cash"}, {"paid_amount", 40000}};
        const qint64 debtId =
            rig.send("POST", u"api/mobile/debts/store/1"_s, sale).body["data"]["debt_id"].get<qint64>();
        const DemoAnswer again = rig.send("POST", u"api/mobile/debts/store/1"_s, sale);
        QCOMPARE(again.status, 200);
        QCOMPARE(again.body["data"]["debt_id"].get<qint64>(), debtId);
        QCOMPARE(rig.leftBalance(client, 1), std::string("-60000.00"));

        const DemoAnswer lists = rig.get(u"api/mobile/shops/1/sales-calc-lists"_s);
        QCOMPARE(lists.status, 200);
        QHash<qint64, Json> marks;
        for (const Json& l : lists.body["data"]) marks.insert(l["id"].get<qint64>(), l["last_sale"]);
        QCOMPARE(marks.size(), 2);
        QVERIFY(marks.value(live).is_null());
        QCOMPARE(marks.value(copy)["debt_id"].get<qint64>(), debtId);
        QCOMPARE(marks.value(copy)["client_id"].get<qint64>(), client);
    }

    // Sheets start afresh with the service while sold ones are kept with the demo's state: a
    // sale on a new sheet after a restart is a new sale, not the kept one answered again.
    void aSaleAfterARestartIsANewSale() {
        SaleRig rig;
        const qint64 client = rig.plantClient(u"Qayta Ishga"_s, u"+998901112296"_s);
        devserver::DemoSale kept;
        kept.id = 900;
        kept.shopId = rig.shopId;
        kept.clientId = client;
        kept.sheetId = 2;
        kept.receipt = "{}";
        rig.world->ledger.changeClient(client).sales[kept.id] = kept;
        devserver::DemoEntry keptDebt;
        keptDebt.shopId = rig.shopId;
        keptDebt.clientId = client;
        keptDebt.debt = true;
        keptDebt.amount = 100;
        keptDebt.saleId = kept.id;
        const qint64 keptDebtId = rig.world->ledger.addEntry(keptDebt).id;

        const auto [live, copy] = rig.sheetWith(Json::array({saleSimpleLine(5000)}));
        QVERIFY(live > kept.sheetId && copy > kept.sheetId);
        const DemoAnswer answer = rig.send(
            "POST", u"api/mobile/debts/store/1"_s,
            Json{{"base_amount", 5000.0}, {"currency_id", 1}, {"client_id", client}, {"sales_calc_list_id", copy}});
        QCOMPARE(answer.status, 200);
        QVERIFY(answer.body["data"]["debt_id"].get<qint64>() != keptDebtId);
        QCOMPARE(QString::fromStdString(rig.leftBalance(client, 1)), u"-5001.00"_s);
    }

    void aSaleNeedsItsSheetAndTheClientFormStays() {
        SaleRig rig;
        const qint64 client = rig.plantClient(u"Varaqsiz"_s, u"+998901112297"_s);
        const DemoAnswer noSheet = rig.send(
            "POST", u"api/mobile/debts/store/1"_s,
            Json{{"base_amount", 500.0}, {"currency_id", 1}, {"client_id", client}, {"sales_calc_list_id", 999}});
        QCOMPARE(noSheet.status, 422);
        QVERIFY(noSheet.body["errors"].contains("sales_calc_list_id"));
        QCOMPARE(rig.leftBalance(client, 1), std::string("0.00"));

        // Without a sheet it is the client page's debt.
        const DemoAnswer debt = rig.send("POST", u"api/mobile/debts/store/1"_s,
                                         Json{{"base_amount", 500.0}, {"currency_id", 1}, {"client_id", client}});
        QCOMPARE(debt.status, 200);
        QCOMPARE(rig.leftBalance(client, 1), std::string("-500.00"));
        QVERIFY(debt.body["data"]["sales_calc_list_id"].is_null());
    }
};

BEXLORA_TEST(DemoSalesTest)
#include "sales_test.moc"
