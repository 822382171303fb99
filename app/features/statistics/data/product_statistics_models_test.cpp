/*
 * Feeds literal JSON texts to the product statistics readers and compares the resulting structs
 * field by field, so no service is involved. The bodies mix good values with wrong kinds, texts in
 * place of numbers, nulls and stray rows, and the checks fix which of these convert, which fall
 * back to a default and which are dropped. Absence is kept apart from zero where a field is
 * optional. One slot is table-driven: its _data partner supplies the rows and Qt Test runs it once
 * for each.
 */
#include "features/statistics/data/product_statistics_models.h"

#include "features/statistics/statistics_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace stats;

class ProductStatisticsModelsTest : public QObject {
    Q_OBJECT
private slots:
    void statisticsReadLeniently() {
        const Json body = Json::parse(R"({"data":{
            "stock_coverage":{"items":[{"name":"Olma","daily_average":"0.004","estimated_days":12.1},7]},
            "stock_value":{"selling":"1 000","cost":"250.5","margin":12,"products_without_cost":"3.9",
                           "margin_percent":"12.345"},
            "negative_margin":{"count":2.9,"value":"40","items":[{"name":"A","threshold":"5.7","profit":-3},"x"]},
            "dead_stock":{"count":"1","amount":7,"value":9},
            "out_of_stock":[],
            "top_selling":[{"name":5,"code":true,"quantity":"2.5","units_sold":"x"}],
            "by_supplier":[{"supplier_id":"7","products":4,"value":"10.5"},{"supplier_name":"Boshqa"}],
            "filter_selection":{"supplier":{"id":7,"name":"Ali"},"product":null}}})");
        const ProductStatistics s = ProductStatistics::fromJson(body);
        QVERIFY(s.coverage);
        // The body gives no window for the coverage, so the 30 comes from the reader.
        QCOMPARE(s.coverage->windowDays, 30);
        // The bare 7 in the list is dropped; it does not become an empty row.
        QCOMPARE(s.coverage->items.size(), 1);
        QCOMPARE(s.coverage->items[0].dailyAverage, 0.004);
        QCOMPARE(s.deadDays, 30);
        // A text with spaces is no number.
        QCOMPARE(s.stockValue.selling, 0.0);
        QCOMPARE(s.stockValue.cost, 250.5);
        // Counts are cut, not rounded: the text "3.9" gives 3, as the number 2.9 gives 2 below.
        QCOMPARE(s.stockValue.productsWithoutCost, 3);
        QCOMPARE(s.stockValue.marginPercent, 12.345);
        QCOMPARE(s.negativeMargin.count, 2);
        // This block has no "amount", so the figure comes from "value". dead_stock below has both,
        // and there "amount" (7) wins over "value" (9).
        QCOMPARE(s.negativeMargin.amount, 40.0);
        QCOMPARE(s.negativeMargin.items.size(), 1);
        QCOMPARE(s.negativeMargin.items[0].threshold, 5);
        QCOMPARE(s.negativeMargin.items[0].profit, -3.0);
        QCOMPARE(s.deadStock.count, 1);
        QCOMPARE(s.deadStock.amount, 7.0);
        // A list where an object belongs reads the same as a block that is absent.
        QCOMPARE(s.outOfStock, ProductBlock{});
        QCOMPARE(s.lowStock, ProductBlock{});
        QCOMPARE(s.topSelling[0].name, u"5"_s);
        QCOMPARE(s.topSelling[0].code, u"true"_s);
        QCOMPARE(s.topSelling[0].quantity, 2.5);
        QCOMPARE(s.topSelling[0].unitsSold, 0.0);
        // The unreadable units above become 0, but an absent profit stays none.
        QVERIFY(!s.topSelling[0].profit);
        QCOMPARE(s.bySupplier.size(), 2);
        QCOMPARE(s.bySupplier[0].supplierId, 7);
        QVERIFY(!s.bySupplier[0].supplierName);
        QCOMPARE(s.bySupplier[0].value, 10.5);
        QVERIFY(!s.bySupplier[1].supplierId);
        QCOMPARE(s.bySupplier[1].supplierName, u"Boshqa"_s);
        QCOMPARE(s.filterSelection.supplier, (ProductFilterOption{7, u"Ali"_s}));
        QVERIFY(!s.filterSelection.product);
    }

    void unreadableAnswersGiveDefaults_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not a map") << "[1,2]"_ba;
        // The 5 sits inside a list, so it must not be found.
        QTest::newRow("data not a map") << R"({"data":[{"dead_days":5}]})"_ba;
        QTest::newRow("kinds wrong") << R"({"data":{"stock_coverage":[],"stock_value":5,"top_selling":{},
            "by_supplier":"x","filter_selection":{"supplier":5,"product":"Olma"},"dead_days":"abc"}})"_ba;
    }
    void unreadableAnswersGiveDefaults() {
        QFETCH(QByteArray, body);
        const Json json = Json::parse(body.toStdString());
        // Equality with a default-built struct shows that nothing from the body got in and that
        // the reader did not throw.
        QCOMPARE(ProductStatistics::fromJson(json), ProductStatistics{});
        QCOMPARE(ProductKirims::fromJson(json), ProductKirims{});
        QCOMPARE(DailyProductSales::fromJson(json), DailyProductSales{});
    }

    void kirims() {
        // The time check below needs Asia/Tashkent (UTC+5) as local time: 10:00Z must read as
        // 15:00. The object is named so that it lives until the end of the slot.
        const statstest::Zone tz("Asia/Tashkent");
        const Json body = Json::parse(R"({"data":{
            "totals":{"amount":"1500.5","kirims":3,"products":"0","qty":2.5},
            "items":[{"name":"Un","qty":"4","avg_cost":12,"unit":"  kg "},{"name":"Tuz","unit":"  "},null],
            "top_suppliers":[{"supplier_id":4.8,"name":"Ali","amount":9,"kirims":"2"}],
            "history":[{"delivery_group_id":"11","invoice_id":null,"supplier":{"id":"4","name":"Ali"},
                        "date":"2024-03-05T10:00:00Z","items_count":"3","amount":"100"},
                       {"supplier":"Ali","date":"soon"}]}})");
        const ProductKirims k = ProductKirims::fromJson(body);
        QCOMPARE(k.totals, (KirimTotals{1500.5, 3, 0, 2.5}));
        // The null is dropped, while "Tuz" stays although it has only a name and a blank unit.
        QCOMPARE(k.items.size(), 2);
        QCOMPARE(k.items[0].unit, u"kg"_s);
        QCOMPARE(k.items[0].avgCost, 12.0);
        // A unit of spaces alone counts as none; the one above is only trimmed.
        QVERIFY(!k.items[1].unit);
        // Ids given as fractions are cut as well: 4.8 gives 4.
        QCOMPARE(k.topSuppliers[0].supplierId, 4);
        QCOMPARE(k.topSuppliers[0].kirims, 2);
        const KirimHistoryEntry& e = k.history[0];
        QCOMPARE(e.deliveryGroupId, 11);
        QVERIFY(!e.invoiceId);
        QCOMPARE(e.supplierId, 4);
        QCOMPARE(e.supplierName, u"Ali"_s);
        QCOMPARE(e.date->timeSpec(), Qt::LocalTime);
        QCOMPARE(e.date->time(), QTime(15, 0));
        QCOMPARE(e.itemsCount, 3);
        QVERIFY(!k.history[1].supplierId);
        // A supplier given as plain text is not taken for a name.
        QVERIFY(k.history[1].supplierName.isEmpty());
        // The unreadable date empties only this field; the row itself is kept.
        QVERIFY(!k.history[1].date);
    }

    void dailyAndOptions() {
        const DailyProductSales d = DailyProductSales::fromJson(Json::parse(R"({"data":{
            "items":[{"name":"Olma","qty":"2","revenue":10,"profit":"-1.5"},3],
            "totals":{"products":1,"revenue":"10","cost":null}}})"));
        QCOMPARE(d.items.size(), 1);
        QCOMPARE(d.items[0].profit, -1.5);
        QCOMPARE(d.totals.revenue, 10.0);
        QVERIFY(!d.totals.profit);
        QVERIFY(!d.totals.cost);
        const QList<ProductFilterOption> options =
            productFilterOptionsOf(Json::parse(R"({"data":[{"id":"3","name":"Ali"},"x",{"name":"Vali"}]})"));
        // "x" is skipped, while the row without an id is kept with id 0.
        QCOMPARE(options, (QList<ProductFilterOption>{{3, u"Ali"_s}, {0, u"Vali"_s}}));
        QVERIFY(productFilterOptionsOf(Json::parse(R"({"data":{"id":1}})")).isEmpty());
        // A list counts only under "data", not as the body itself.
        QVERIFY(productFilterOptionsOf(Json::parse(R"([{"id":1}])")).isEmpty());
    }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file.
BEXLORA_TEST(ProductStatisticsModelsTest)
#include "product_statistics_models_test.moc"
