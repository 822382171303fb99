/*
 * Feeds the catalog, report and discovery readers with small JSON texts that mix good entries with
 * wrongly typed ones. The tests pin which faults are tolerated and which throw ParseError, and
 * they compare whole structs where they can, so an unexpected field shows up too. Pricing and
 * stock run as a table whose products come through CatalogProduct::fromJson, so conversion and
 * arithmetic are checked together.
 */
#include "features/suppliers/data/supplier_catalog_models.h"

#include "core/network/parse_error.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
// A malformed text throws here, so a typing mistake in test data fails loudly.
Json catalogJson(const char* text) { return Json::parse(text); }
}  // namespace

class SupplierCatalogModelsTest : public QObject {
    Q_OBJECT
private slots:
    // One answer carries many cases. The bare 3 in "data" must vanish, while the object beside it
    // survives with the text id "4" and the text price "5000".
    void catalog() {
        const SupplierCatalog c = SupplierCatalog::fromJson(catalogJson(
            R"({"data":[3,{"id":"4","title":"  ","name":"Cola","price":"5000","quantity":null,"unit":{"name":"dona"},
                "currency":{"code":"UZS"},"raw_image":{"url":"r.jpg"},"enhanced_image":{"thumbnail_url":null},
                "folder_ids":[1,"2",3.0],"is_available":0}],
                "meta":{"folders":[{"id":"1","name":"A"},{"id":2,"name":"Ichimlik","products_count":"12"},
                {"id":3,"name":"B","products_count":"x"},{"id":4,"name":5}]}})"));
        QCOMPARE(c.products.size(), 1);
        const CatalogProduct& p = c.products.first();
        QCOMPARE(p.id, 4);
        // The title is only spaces, so the name is shown.
        QCOMPARE(p.displayName(), u"Cola"_s);
        QCOMPARE(p.price, 5000.0);
        QCOMPARE(p.quantity, std::nullopt);
        QCOMPARE(p.unit, u"dona"_s);
        QCOMPARE(p.currency, u"UZS"_s);
        // The enhanced image has a null thumbnail and no url, so the search has to go on to the
        // raw image.
        QCOMPARE(p.imageUrl, u"r.jpg"_s);
        QCOMPARE(p.folderIds, (QList<qint64>{1, 3}));
        QVERIFY(p.isAvailable);  // only the boolean false closes it
        // Folder "1" goes for its text id and folder 4 for its numeric name. Folder 3 stays, with
        // the unreadable count "x" as 0.
        QCOMPARE(c.folders, (QList<CatalogFolder>{{2, u"Ichimlik"_s, 12}, {3, u"B"_s, 0}}));

        // A missing "data" and a "meta" that is no object both count as empty, unlike the object
        // under "data" in the next check.
        QCOMPARE(SupplierCatalog::fromJson(catalogJson(R"({"meta":1})")), SupplierCatalog{});
        QVERIFY_THROWS_EXCEPTION(ParseError, SupplierCatalog::fromJson(catalogJson(R"({"data":{"id":1}})")));
        QCOMPARE(CatalogProduct::fromJson(catalogJson("{}")).displayName(), u"—"_s);
        QCOMPARE(CatalogProduct::fromJson(catalogJson(R"({"title":" ","name":"  "})")).displayName(), u"—"_s);
        QCOMPARE(CatalogProduct::fromJson(catalogJson(R"({"title":" Fanta ","name":"F"})")).displayName(),
                 u" Fanta "_s);
    }

    // The quantity column is the amount being ordered; the stock is the "quantity" inside the
    // JSON.
    void pricesAndStock_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<bool>("wholesale");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("cap");  // 0: none
        // Shared by the first two rows, so only the ordered amount, 4 against 5, can explain the
        // switch from 10 to 8.
        const QByteArray tier = R"({"price":10,"wholesale_price":8,"client_wholesale_min_quantity":5,"quantity":7})";
        QTest::newRow("below the minimum") << tier << 4.0 << false << 10.0 << 7.0;
        QTest::newRow("at the minimum") << tier << 5.0 << true << 8.0 << 7.0;
        // Ordering 9 would pass a minimum of 0, yet the normal price must hold. The stock of 0
        // also gives no cap.
        QTest::newRow("a minimum of 0 is no tier")
            << R"({"price":10,"wholesale_price":8,"client_wholesale_min_quantity":0,"quantity":0})"_ba << 9.0 << false
            << 10.0 << 0.0;
        // A wholesale price without a minimum makes no tier, and the missing price counts as 0.
        // Negative stock gives no cap.
        QTest::newRow("no price") << R"({"wholesale_price":8,"quantity":-2})"_ba << 9.0 << false << 0.0 << 0.0;
    }
    // Builds the product anew for each row and asks it for the price and the cap.
    void pricesAndStock() {
        QFETCH(QByteArray, json);
        QFETCH(double, quantity);
        QFETCH(bool, wholesale);
        QFETCH(double, price);
        QFETCH(double, cap);
        const CatalogProduct p = CatalogProduct::fromJson(catalogJson(json.constData()));
        QCOMPARE(p.unitPriceFor(quantity), std::make_pair(wholesale, price));
        // Folding "none" into 0 loses nothing, because a real cap is above 0.
        QCOMPARE(p.stockCap().value_or(0), cap);
    }

    // The page block sits under "meta" here, the last of the keys tried, so the two before it must
    // be passed over when absent.
    void reports() {
        const Paged<SupplierReport> page = SupplierReport::pagedFromJson(catalogJson(
            R"({"meta":{"current_page":2,"last_page":4},"data":[7,{"id":"9","status":"ready","from_date":"2025-01-01",
                "to_date":"nope","download_url":"r.pdf","format":"pdf"}]})"));
        QCOMPARE(page.paginator.currentPage, 2);
        QCOMPARE(page.paginator.lastPage, 4);
        QCOMPARE(page.data.size(), 2);
        // The 7 is no object but still takes a place, as a report with every field at its default.
        QCOMPARE(page.data[0], SupplierReport{});
        const SupplierReport& r = page.data[1];
        QCOMPARE(r.id, 9);
        QCOMPARE(r.status, u"ready"_s);
        QCOMPARE(r.fromDate->date(), QDate(2025, 1, 1));
        // An unreadable date is left absent and does not fail the report.
        QCOMPARE(r.toDate, std::nullopt);
        QCOMPARE(r.downloadUrl, u"r.pdf"_s);
        // "pagination" comes first; none of the three: one page.
        QCOMPARE(SupplierReport::pagedFromJson(catalogJson(R"({"pagination":{"last_page":3},"meta":{"last_page":9}})"))
                     .paginator.lastPage,
                 3);
        QCOMPARE(SupplierReport::pagedFromJson(catalogJson("{}")), Paged<SupplierReport>{});
        QVERIFY_THROWS_EXCEPTION(ParseError, SupplierReport::pagedFromJson(catalogJson(R"({"data":"x"})")));
    }

    // The farther shop comes first in the answer, so the sort is really exercised. Its distance "1
    // 2.5" has a space inside and reads as 12.5, which puts it after 0.4. Missing names and
    // coordinates become empty text and 0.
    void discoveryComesNearestFirst() {
        const QList<DiscoveredSupplier> found = DiscoveredSupplier::listFromResponse(catalogJson(
            R"({"data":[{"shop_id":"4","name":"Uzoq","distance_km":"1 2.5"},1,{"shop_id":5,"distance_km":0.4,"latitude":"41.3"}]})"));
        QCOMPARE(found, (QList<DiscoveredSupplier>{{5, QString(), 0.4, 41.3, 0}, {4, u"Uzoq"_s, 12.5, 0, 0}}));
        // Neither an object under "data" nor a bare list as the body throws here.
        QVERIFY(DiscoveredSupplier::listFromResponse(catalogJson(R"({"data":{"shop_id":1}})")).isEmpty());
        QVERIFY(DiscoveredSupplier::listFromResponse(catalogJson("[1]")).isEmpty());
    }
};

// The class is defined in this .cpp, so the .moc include after the registration is required.
BEXLORA_TEST(SupplierCatalogModelsTest)
#include "supplier_catalog_models_test.moc"
