/*
 * Checks how product JSON is read and how the trade catalog picks a unit, currency and price. The
 * reading tests feed small JSON bodies to the parsers and tell apart input that is skipped, input
 * that falls back to a default and input that throws. The catalog tests build a catalog with the
 * two helpers and ask it about bare products that have only the fields under test. Slots ending in
 * _data supply the rows for the slot of the same name, which runs once per row.
 */
#include "features/sales/data/pos_product.h"

#include "core/network/parse_error.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// The short name is null on purpose, so a search for the default unit can only match by name. The
// id is the product-unit link and unitId the unit it points to.
Json productUnitJson(qint64 id, qint64 unitId, const char* name, bool system = true, bool active = true) {
    return Json{{"id", id},
                {"unit_id", unitId},
                {"version", 1},
                {"base_units_numerator", "1"},
                {"base_units_denominator", "1"},
                {"is_active", active},
                {"unit", {{"name", name}, {"short_name", nullptr}, {"is_system", system}}}};
}

// Units and prices go through the real fromJson readers, so bad test data throws here instead of
// giving a half-filled catalog.
sales::ProductTradeCatalog catalogOf(QList<Json> units, Json prices, QMap<qint64, QString> currencies) {
    sales::ProductTradeCatalog c;
    c.unitsCurrenciesV1 = true;
    for (const Json& u : units) c.units << sales::ProductUnitOption::fromJson(u);
    for (const Json& p : prices) c.prices << sales::ProductPriceOption::fromJson(p);
    c.currencies = std::move(currencies);
    return c;
}

}  // namespace

class PosProductTest : public QObject {
    Q_OBJECT
private slots:
    void stockAndPriceReading_data() {
        QTest::addColumn<QByteArray>("quantity");  // JSON text, empty: absent
        QTest::addColumn<double>("stock");
        QTest::addColumn<bool>("tracks");
        // Absent and null must behave alike: stock 0 and not tracked.
        QTest::newRow("absent") << QByteArray() << 0.0 << false;
        QTest::newRow("null") << QByteArray("null") << 0.0 << false;
        QTest::newRow("text") << QByteArray("\"5\"") << 5.0 << true;
        QTest::newRow("unreadable text still tracks") << QByteArray("\"many\"") << 0.0 << true;
    }
    void stockAndPriceReading() {
        QFETCH(QByteArray, quantity);
        QFETCH(double, stock);
        QFETCH(bool, tracks);
        // Price and unit_id are sent as text to show that both are still read as numbers, and the
        // blank title makes the label fall back to the trimmed name.
        Json o{{"id", 4}, {"price", "12.50"}, {"unit_id", "7"}, {"title", "  "}, {"name", " Cola "}};
        // The key is added only for a non-empty cell, since an absent quantity and a null one are
        // separate rows.
        if (!quantity.isEmpty()) o["quantity"] = Json::parse(quantity.toStdString());
        const sales::PosProduct p = sales::PosProduct::fromJson(o);
        QCOMPARE(p.stock, stock);
        QCOMPARE(p.tracksStock, tracks);
        QCOMPARE(p.price, std::optional<double>(12.5));
        QCOMPARE(p.unitId, std::optional<qint64>(7));
        QCOMPARE(p.label(), u"Cola"_s);
    }

    void wrongKindsFailTheProduct_data() {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("id as text") << QByteArray("id") << QByteArray("\"4\"");
        QTest::newRow("unit a list") << QByteArray("unit") << QByteArray("[]");
        QTest::newRow("units an object") << QByteArray("product_units") << QByteArray("{}");
        // The entry is a proper object with both ids, so only the missing version can make it
        // fail.
        QTest::newRow("unit without version")
            << QByteArray("product_units") << QByteArray("[{\"id\":1,\"unit_id\":1}]");
    }
    void wrongKindsFailTheProduct() {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        Json o{{"id", 4}};
        // Replaces the valid id in the "id as text" row and adds a second key in the others, so
        // each row has one wrong value.
        o[key.toStdString()] = Json::parse(value.toStdString());
        QVERIFY_THROWS_EXCEPTION(ParseError, sales::PosProduct::fromJson(o));
    }

    void pageReadsMetaOrFallsBack() {
        // The 7 between the two products is the entry to be skipped, and with no meta the total
        // must fall back to the two that are kept.
        const Json bare{{"data", {{{"id", 1}}, 7, {{"id", 2}}}}};
        const sales::PosProductPage p = sales::PosProductPage::fromJson(bare, 3);
        QCOMPARE(p.items.size(), 2);
        QCOMPARE(p.page, 3);
        QCOMPARE(p.lastPage, 3);
        QCOMPARE(p.total, 2);
        QVERIFY(!p.items[0].tradeCatalog);

        Json currencies = Json::array();
        // Only the second of these three entries survives: this id is text, 2.0 is a number that
        // becomes key 2, and 9 is not an object.
        currencies.push_back(Json{{"id", "3"}, {"code", "EUR"}});
        currencies.push_back(Json{{"id", 2.0}, {"code", "USD"}});
        currencies.push_back(9);
        Json tradeCatalog = Json::object();
        tradeCatalog["capabilities"] = Json{{"product_units_currencies_v1", true}};
        tradeCatalog["currencies"] = currencies;
        Json withMeta{{"data", {{{"id", 1}}}}};
        withMeta["meta"] = Json{{"current_page", 2}, {"last_page", 5}, {"total", 240}};
        withMeta["meta"]["trade_catalog"] = tradeCatalog;
        // The requested page is 1 while the meta says otherwise, so the values checked below can
        // only come from the meta.
        const sales::PosProductPage m = sales::PosProductPage::fromJson(withMeta, 1);
        QCOMPARE(m.lastPage, 5);
        QCOMPARE(m.total, 240);
        QVERIFY(m.items[0].tradeCatalog);
        QVERIFY(m.items[0].tradeCatalog->unitsCurrenciesV1);
        QCOMPARE(m.items[0].tradeCatalog->currencies, (QMap<qint64, QString>{{2, u"USD"_s}}));
        // A catalog needs the page's meta: this product has it, while the one from the bare page
        // does not.
        QVERIFY(sales::ProductTradeCatalog::fromProduct(m.items[0]));
        QVERIFY(!sales::ProductTradeCatalog::fromProduct(p.items[0]));
    }

    void catalogPicksSingleUnitAndCurrency() {
        // Link 10 is the only system unit. Links 11 and 12 both point to unit 5 and are active,
        // which makes that unit ambiguous.
        const QList<Json> units{productUnitJson(10, 1, "Dona"), productUnitJson(11, 5, "quti", false),
                                productUnitJson(12, 5, "quti (eski)", false)};
        const Json prices{{{"product_unit_id", 10}, {"currency_id", 1}, {"price_type", "sale"}, {"amount", "12000"}}};
        const sales::ProductTradeCatalog c = catalogOf(units, prices, {{1, u"UZS"_s}, {2, u"USD"_s}});
        sales::PosProduct walkIn;
        QCOMPARE(c.saleUnitFor(walkIn)->id, qint64(10));  // no unit: the one system "dona"
        QCOMPARE(c.saleCurrencyFor(walkIn), std::optional<qint64>(1));
        // The unit resolves to link 10 and the currency to 1 by default, and that pair has a
        // listed sale price, so its text comes back unchanged.
        QCOMPARE(c.salePriceFor(walkIn), std::optional<QString>(u"12000"_s));
        sales::PosProduct boxed;
        boxed.unitId = 5;  // two active links of that unit: ambiguous
        QVERIFY(!c.saleUnitFor(boxed));
        // Currency 3 is not in the catalog, and the default must not take its place.
        sales::PosProduct foreign;
        foreign.currencyId = 3;
        QVERIFY(!c.saleCurrencyFor(foreign));

        // Ids 1 and 4 differ only in the case of their code, so neither may be chosen.
        const sales::ProductTradeCatalog twoUzs = catalogOf(units, prices, {{1, u"UZS"_s}, {4, u"uzs"_s}});
        QVERIFY(!twoUzs.defaultSaleCurrencyId());
    }

    void salePriceFallsBackToProductPriceOnExactMatch_data() {
        QTest::addColumn<qint64>("unitId");
        QTest::addColumn<qint64>("currencyId");
        QTest::addColumn<QString>("expected");  // empty: none
        QTest::newRow("unit and currency match") << qint64(1) << qint64(1) << u"12.500000"_s;
        // Zero means the product gets no currency. The catalog still finds UZS by default, but the
        // product's own price must not be taken as being in it.
        QTest::newRow("product without currency") << qint64(1) << qint64(0) << QString();
    }
    void salePriceFallsBackToProductPriceOnExactMatch() {
        QFETCH(qint64, unitId);
        QFETCH(qint64, currencyId);
        QFETCH(QString, expected);
        // The empty price list forces salePriceFor past the listed prices and on to the product's
        // own price.
        const sales::ProductTradeCatalog c =
            catalogOf({productUnitJson(10, 1, "dona")}, Json::array(), {{1, u"UZS"_s}, {2, u"USD"_s}});
        sales::PosProduct p;
        p.unitId = unitId;
        if (currencyId) p.currencyId = currencyId;
        p.price = 12.5;
        const std::optional<QString> price = c.salePriceFor(p);
        QCOMPARE(price.value_or(QString()), expected);
    }

    void statsSkipOddEntriesAndFailOnWrongNumbers() {
        // In order: a full entry, one with a text id, one that is no object and one with only its
        // id. The first and last are kept, the last with a count of 0.
        const Json body{{"data",
                         {{{"product_id", 5}, {"times_bought", 3}, {"last_unit_price", 1200}},
                          {{"product_id", "6"}},
                          7,
                          {{"product_id", 8}}}}};
        const QList<sales::ClientProductStat> stats = sales::clientProductStatsFromJson(body);
        QCOMPARE(stats.size(), 2);
        QCOMPARE(stats[0].lastUnitPrice, std::optional<QString>(u"1200"_s));
        QCOMPARE(stats[1].timesBought, qint64(0));
        QVERIFY(sales::clientProductStatsFromJson(Json("x")).isEmpty());
        // The product id is valid, so the entry is not skipped and its text currency id has to
        // throw.
        const Json bad = Json::array({Json{{"product_id", 5}, {"last_currency_id", "1"}}});
        QVERIFY_THROWS_EXCEPTION(ParseError, sales::clientProductStatsFromJson(bad));
    }
};

BEXLORA_TEST(PosProductTest)
#include "pos_product_test.moc"
