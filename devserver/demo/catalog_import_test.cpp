/*
 * Checks which price and currency a warehouse product gets when a photo import's draft is
 * confirmed. Each data row supplies the sale prices for one seeded draft line; the test seeds the
 * draft, sets its line to "create", confirms it and then reads the product straight from the
 * warehouse. The import routes and the test share that one warehouse, so the result needs no
 * further request.
 */
#include "devserver/demo/catalog_import.h"

#include "devserver/demo/demo_test_support.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/sklad.h"
#include "devserver/demo/world.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::DemoAnswer;

namespace {
// The warehouse's member initialiser runs before the constructor body, so the routes are handed a
// ready warehouse, the same one product() reads later.
struct CatalogDemoRig : demotest::LedgerRig {
    CatalogDemoRig() {
        devserver::DemoKit kit(server, world);
        devserver::installDemoCatalogImport(kit, warehouse);
    }
    std::shared_ptr<devserver::DemoWarehouse> warehouse = devserver::makeDemoWarehouse();
    const QString imports = u"api/mobile/shops/1/catalog-imports/"_s;

    // The product of that id as the warehouse sells it.
    std::optional<devserver::DemoSaleProduct> product(qint64 id) const {
        for (const devserver::DemoSaleProduct& p : devserver::demoSaleProducts(*warehouse, shopId))
            if (p.id == id) return p;
        return std::nullopt;
    }
};

// Base units of 1/1 make the amount the price of a single piece.
Json price(qint64 currency, const char* amount) {
    return Json{{"unit_id", devserver::demoPieceUnitId},
                {"currency_id", currency},
                {"amount", amount},
                {"base_units_numerator", "1"},
                {"base_units_denominator", "1"}};
}
}  // namespace

class CatalogImportDemoServiceTest : public QObject {
    Q_OBJECT
private slots:
    // A created product takes the price edited for its unit and currency; with none typed, the
    // price the draft holds for its unit, in that price's currency.
    void createdProductsKeepTheDraftsPrice_data() {
        QTest::addColumn<QByteArray>("prices");  // the line's sale prices, as JSON
        QTest::addColumn<qint64>("currency");
        QTest::addColumn<double>("amount");
        const auto list = [](std::initializer_list<Json> p) { return QByteArray::fromStdString(Json(p).dump()); };
        // The test's patch names so'm as the line's currency in every row; here only a dollar
        // price exists, so the product is expected in dollars at 1.2.
        QTest::newRow("dollars only") << list({price(devserver::demoDollarId, "1.20")}) << devserver::demoDollarId
                                      << 1.2;
        // Both currencies are priced, so the line's own currency decides: 15000 so'm wins although
        // the dollar price comes first.
        QTest::newRow("typed so'm beside dollars")
            << list({price(devserver::demoDollarId, "1.20"), price(devserver::demoSumId, "15000")})
            << devserver::demoSumId << 15000.0;
        QTest::newRow("none") << QByteArray("[]") << devserver::demoSumId << 0.0;
    }
    void createdProductsKeepTheDraftsPrice() {
        QFETCH(QByteArray, prices);
        QFETCH(qint64, currency);
        QFETCH(double, amount);
        CatalogDemoRig r;
        const DemoAnswer seeded =
            r.send("POST", QString::fromLatin1(devserver::demoCatalogSeedPath) + u"?lines=1"_s, Json::object());
        QCOMPARE(seeded.status, 201);
        const QString draft = r.imports + QString::fromStdString(seeded.body["data"]["id"].get<std::string>());
        const Json line = r.get(draft).body["data"]["lines"][0];
        // A fresh draft is at version 1. This PATCH moves it to 2, the version the confirmation
        // below has to send.
        const Json patch{{"version", 1},
                         {"lines",
                          {{{"id", std::to_string(line["id"].get<qint64>())},
                            {"action", "create"},
                            {"currency_id", devserver::demoSumId},
                            {"sale_prices", Json::parse(prices.toStdString())}}}}};
        QCOMPARE(r.send("PATCH", draft, patch).status, 200);
        const DemoAnswer confirmed = r.send("POST", draft + u"/confirm"_s, Json{{"version", 2}});
        QCOMPARE(confirmed.status, 200);
        const Json created = confirmed.body["data"]["result"]["created_product_ids"];
        // A failed QCOMPARE returns from the test, so created[0] is read only when there is
        // exactly one product.
        QCOMPARE(created.size(), std::size_t(1));
        const std::optional<devserver::DemoSaleProduct> p = r.product(created[0].get<qint64>());
        QVERIFY(p);
        QCOMPARE(p->currencyId, currency);
        QCOMPARE(p->price.toDouble(), amount);
    }
};

BEXLORA_TEST(CatalogImportDemoServiceTest)
#include "catalog_import_test.moc"
