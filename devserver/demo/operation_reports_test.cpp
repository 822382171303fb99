#include "devserver/demo/operation_reports.h"

#include "core/time/clock.h"

#include "devserver/demo/demo_test_support.h"
#include "devserver/demo/sales.h"
#include "devserver/demo/sklad.h"
#include "devserver/demo/suppliers.h"
#include "devserver/demo/transactions_feed.h"
#include "testkit/test_registry.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::DemoAnswer;
using demotest::LedgerRig;

namespace {

// The ledger's endpoints with the sale form, the sales report and the clients' feed over them.
struct ReportRig : LedgerRig {
    ReportRig() : warehouse(devserver::makeDemoWarehouse()) {
        devserver::DemoKit kit(server, world);
        devserver::installDemoSales(kit, warehouse);
        devserver::installDemoTransactionsFeed(kit, devserver::makeDemoSupplierBook());
        devserver::installDemoOperationReports(
            kit, devserver::DemoReturnsReads{[](qint64, const QString&) { return QList<Json>(); }, {}});
    }

    // A product of the owned shop that costs the shop this much a piece.
    devserver::DemoSaleProduct costing(double cost) {
        const devserver::DemoSaleProduct p = devserver::demoSaleProducts(*warehouse, shopId).first();
        devserver::demoReceiveCost(*warehouse, shopId, p.id, std::nullopt, p.currencyId, cost, u"Demo"_s, 0);
        return p;
    }

    // A sheet copy holding these lines, ready to be sold.
    qint64 sheetWith(const Json& items) {
        const qint64 live =
            send("POST", u"api/mobile/shops/1/sales-calc-lists"_s, Json::object()).body["data"]["id"].get<qint64>();
        const QString path = u"api/mobile/shops/1/sales-calc-lists/"_s + QString::number(live);
        send("PUT", path + u"/items/batch"_s, Json{{"items", items}, {"structured_units_aware", true}});
        return send("POST", path + u"/clone"_s).body["data"]["id"].get<qint64>();
    }

    // Today's sales report, the day as the reports count it.
    Json sales(const QString& query = {}) {
        const QString day =
            QDateTime::fromSecsSinceEpoch(world->ledger.nowSecs(), QTimeZone(5 * 3600)).date().toString(Qt::ISODate);
        return get(u"api/mobile/monitoring/1/product-statistics/sales?start_date=%1&end_date=%1"_s.arg(day) + query)
            .body["data"];
    }
    Json feed() {
        return get(u"api/mobile/monitoring/1/transactions/history?currency_id=1&direction=chiqim&per_page=100"_s)
            .body["data"];
    }

    std::shared_ptr<devserver::DemoWarehouse> warehouse;
};

std::string text(const Json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

std::optional<Json> rowOf(const Json& rows, qint64 id) {
    for (const Json& row : rows)
        if (row.value("id", qint64(0)) == id) return row;
    return std::nullopt;
}

}  // namespace

// The sales report lists the sales the shop made, as they were paid and with what they earned.
class DemoSalesReportTest : public QObject {
    Q_OBJECT
private slots:
    // A till sale of 45 000 (three pieces at 15 000 of goods that cost 10 200 each, and a free
    // line of 200), 30 000 in cash and the rest on credit; and a plain debt beside it.
    void aSaleIsListedOnceAsPaidAndNoDebtIs() {
        ReportRig rig;
        const qint64 client = rig.plantClient(u"Sotuv Mijoz"_s, u"+998901112277"_s);
        const devserver::DemoSaleProduct product = rig.costing(10200);
        const qint64 sheet = rig.sheetWith(Json::array(
            {Json{{"expression", "3*15000"},
                  {"label", "Mahsulot"},
                  {"result", 45000},
                  {"position", 1},
                  {"product_id", product.id},
                  {"quantity", "3"},
                  {"currency_id", 1},
                  {"product_unit_id", product.unitRowId},
                  {"unit_version", product.unitVersion},
                  {"unit_price", "15000"}},
             Json{{"expression", "200"}, {"label", "Paket"}, {"result", 200}, {"position", 2}, {"currency_id", 1}}}));
        const DemoAnswer sold = rig.send(
            "POST", u"api/mobile/debts/store/1"_s,
            Json{
                {"amounts", Json::array({Json{{"currency_id", 1}, {"amount", "45200.00"}}})},
                {"payments", Json::array({Json{{"currency_id", 1}, {"amount", "30000.00"}, {"payment_type", "cash"}}})},
                {"client_id", client},
                {"currency_id", 1},
                {"sales_calc_list_id", sheet}});
        QCOMPARE(sold.status, 200);
        const qint64 saleDebt = sold.body["data"]["debt_id"].get<qint64>();
        const DemoAnswer plain = rig.send(
            "POST", u"api/mobile/debts/store/1"_s,
            Json{{"base_amount", 25000.0}, {"client_id", client}, {"currency_id", 1}, {"description", "Qarz"}});
        QCOMPARE(plain.status, 200);
        const qint64 plainDebt = plain.body["data"]["id"].get<qint64>();

        const Json report = rig.sales();
        QCOMPARE(report["items"].size(), std::size_t(1));
        const Json row = report["items"][0];
        QCOMPARE(row["id"].get<qint64>(), saleDebt);
        QCOMPARE(text(row["total"]), std::string("45200.00"));
        QCOMPARE(text(row["cash"]), std::string("30000.00"));
        QCOMPARE(text(row["credit"]), std::string("15200.00"));
        for (const char* other : {"card", "terminal", "bank_account", "unknown"})
            QCOMPARE(text(row[other]), std::string("0.00"));
        // 3 × (15 000 − 10 200), and the free line, of no goods, whole.
        QCOMPARE(text(row["profit"]), std::string("14600.00"));
        QCOMPARE(report["sales_count"].get<int>(), 1);
        QCOMPARE(text(report["payment_breakdown"]["cash"]), std::string("30000.00"));
        QCOMPARE(text(report["payment_breakdown"]["credit"]), std::string("15200.00"));

        // Filtered by a way it was paid, or one it was not.
        QCOMPARE(rig.sales(u"&payment_method=credit"_s)["items"].size(), std::size_t(1));
        QCOMPARE(rig.sales(u"&payment_method=card"_s)["items"].size(), std::size_t(0));

        // The clients' feed lists both debts, and only the sale with what it earned.
        const Json feed = rig.feed();
        const std::optional<Json> saleRow = rowOf(feed, saleDebt);
        const std::optional<Json> debtRow = rowOf(feed, plainDebt);
        QVERIFY(saleRow && debtRow);
        QCOMPARE((*saleRow)["profit"].get<double>(), 14600.0);
        QVERIFY((*debtRow)["profit"].is_null());
    }
};

BEXLORA_TEST(DemoSalesReportTest)
#include "operation_reports_test.moc"
