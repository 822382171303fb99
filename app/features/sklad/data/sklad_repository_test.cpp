/*
 * Checks the warehouse and folder repositories against a scripted service, comparing both the
 * requests sent and the values read back. A test creates a rig, signs in, registers replies, takes
 * a repository from the container and runs its coroutine to the end. The two helpers then fetch
 * the last recorded request, so a query or body check must follow the call it belongs to. Bodies
 * are compared as dumped text, which also fixes the order of their keys. The last test sets up no
 * replies and reads the demo data instead.
 */
#include "features/sklad/data/sklad_repository.h"

#include "features/sklad/data/product_folders.h"
#include "features/sklad/sklad_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
// The 3 in the path is the shop id, so the list tests must pass shop 3 to reach the scripted
// reply.
const QString skladListPath = u"api/mobile/shops/3/inventory/products"_s;

// Flattens the last matching request's query into "key=value" strings in the order sent. Values
// are fully decoded, so expectations are written unescaped. Without a matching request the list is
// empty, and the comparison fails instead of crashing.
QStringList skladQueryOf(skladtest::Rig& rig, const QString& path, QByteArray method = "GET") {
    const std::optional<testkit::Request> r = rig.service.lastRequest(method, path);
    QStringList items;
    if (r)
        for (const auto& [k, v] : r->query.queryItems(QUrl::FullyDecoded)) items << k + u'=' + v;
    return items;
}

// Gives a null Json when no such request was made, which dumps as "null" and so cannot pass for an
// empty body of {}.
Json skladBodyOf(skladtest::Rig& rig, QByteArray method, const QString& path) {
    const std::optional<testkit::Request> r = rig.service.lastRequest(method, path);
    return r ? r->json() : Json();
}
}  // namespace

class SkladRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    // The rows cover input that must send nothing, input that must be trimmed, and the flag and id
    // filters. Parameters appear in the order the repository appends them.
    void listQueries_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("inStock");
        QTest::addColumn<bool>("outOfStock");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<QStringList>("query");
        QTest::newRow("blank search sends none")
            << u"   "_s << false << false << QList<qint64>() << QStringList{u"per_page=50"_s, u"page=2"_s};
        QTest::newRow("search trimmed, a flag")
            << u" cola "_s << true << false << QList<qint64>()
            << QStringList{u"per_page=50"_s, u"page=2"_s, u"search=cola"_s, u"in_stock=true"_s};
        QTest::newRow("one id") << QString() << false << true << QList<qint64>{7}
                                << QStringList{u"per_page=50"_s, u"page=2"_s, u"out_of_stock=true"_s, u"ids=7"_s};
    }
    // Each row gets its own rig, so the last recorded request cannot come from an earlier row.
    void listQueries() {
        QFETCH(QString, search);
        QFETCH(bool, inStock);
        QFETCH(bool, outOfStock);
        QFETCH(QList<qint64>, ids);
        QFETCH(QStringList, query);
        skladtest::Rig rig(false);
        rig.signIn();
        rig.service.reply("GET", skladListPath, skladtest::Reply::json(200, Json{{"data", Json::array()}}));
        SkladRepository& repository = rig.container().read(skladRepositoryProvider);
        SkladListOptions options{
            .search = search, .page = 2, .inStockOnly = inStock, .outOfStock = outOfStock, .ids = ids};
        const auto page = rig.run(repository.listProducts(50, 3, options));
        QVERIFY(page && page->isSuccess());
        // The reply carries no paging data, so the 2 can only come from the requested page that
        // the reader was given.
        QCOMPARE(page->data().currentPage, 2);
        QCOMPARE(skladQueryOf(rig, skladListPath), query);
    }

    // The first reply lacks the asked product and the second has it in second place, so taking the
    // first item would fail.
    void getProductPicksTheAskedOne() {
        skladtest::Rig rig(false);
        rig.signIn();
        // The inner braces make "data" an array holding one object, not an object itself.
        const Json others{{"data", {{{"id", 8}, {"name", "Other"}}}}};
        rig.service.sequence(
            "GET", skladListPath,
            {skladtest::Reply::json(200, others),
             skladtest::Reply::json(200, Json{{"data", {{{"id", 8}}, {{"id", 7}, {"name", "Cola"}}}}})});
        SkladRepository& repository = rig.container().read(skladRepositoryProvider);
        const auto absent = rig.run(repository.getProduct(7, 3));
        QVERIFY(absent && absent->isFailure());
        QCOMPARE(absent->failure().kind, ApiFailureKind::notFound);
        QCOMPARE(absent->failure().message, u"Mahsulot topilmadi"_s);
        // The service answered 200 here, so the 404 shows that the repository made this failure
        // itself.
        QCOMPARE(absent->failure().statusCode, std::optional<int>(404));
        // Also pins that a single product is fetched through the list, with its trade catalog and
        // its id as filter.
        QCOMPARE(skladQueryOf(rig, skladListPath),
                 (QStringList{u"per_page=50"_s, u"page=1"_s, u"include=trade_catalog"_s, u"ids=7"_s}));
        const auto found = rig.run(repository.getProduct(7, 3));
        QVERIFY(found && found->isSuccess());
        QCOMPARE(found->data().name, std::optional<QString>(u"Cola"_s));
    }

    // One product with a text id fails the whole page; the good product beside it is not returned.
    void aWrongKindLosesTheWholePage() {
        skladtest::Rig rig(false);
        rig.signIn();
        rig.service.reply("GET", skladListPath,
                          skladtest::Reply::json(200, Json{{"data", {{{"id", 1}}, {{"id", "2"}}}}}));
        SkladRepository& repository = rig.container().read(skladRepositoryProvider);
        const auto page = rig.run(repository.listProducts(50, 3));
        QVERIFY(page && page->isFailure());
        // The reader's parse error arrives as a failure value with the generic message, not as an
        // exception at the caller.
        QCOMPARE(page->failure().kind, ApiFailureKind::unknown);
        QCOMPARE(page->failure().message, ApiFailure::genericMessage());
    }

    void createAndUpdateBodies() {
        skladtest::Rig rig(false);
        rig.signIn();
        const QString create = u"api/mobile/shops/3/products"_s;
        // The id is text on purpose, so the reply is a success without a usable product.
        rig.service.reply("POST", create, skladtest::Reply::json(201, Json{{"data", {{"id", "41"}}}}));
        SkladRepository& repository = rig.container().read(skladRepositoryProvider);
        // An empty code and an unset unit must be missing from the body, while a price of 0.0 must
        // be in it.
        const auto created = rig.run(repository.createProduct(QString(), 1, u"Non"_s, 0.0, 3, std::nullopt));
        QVERIFY(created && created->isSuccess());
        QVERIFY(!created->data());  // an id as text is no product, and no error
        QCOMPARE(QString::fromStdString(skladBodyOf(rig, "POST", create).dump()),
                 uR"({"name":"Non","price":0.0,"currency_id":1})"_s);

        const QString patch = u"api/mobile/shops/products/41"_s;
        rig.service.reply("PATCH", patch, skladtest::Reply::json(200, Json{{"data", {{"id", 41}}}}));
        ProductDetailsChange clear;
        clear.name = u"Non"_s;
        // The flag without a new price must send null. The wholesale price is left alone and must
        // not appear.
        clear.clearCreditPrice = true;
        QVERIFY(rig.run(repository.updateProductDetails(41, clear))->isSuccess());
        QCOMPARE(QString::fromStdString(skladBodyOf(rig, "PATCH", patch).dump()),
                 uR"({"name":"Non","credit_price":null})"_s);
        // A change with nothing set still sends a request, with {} as its body.
        QVERIFY(rig.run(repository.updateProductDetails(41, ProductDetailsChange{}))->isSuccess());
        QCOMPARE(QString::fromStdString(skladBodyOf(rig, "PATCH", patch).dump()), u"{}"_s);
    }

    // Only what the dialog changed goes out, in this order; a cleared minimum is sent as null.
    void clientDisplayBodies() {
        skladtest::Rig rig(false);
        rig.signIn();
        const QString path = u"api/mobile/shops/products/41/visibility"_s;
        rig.service.reply("PATCH", path, skladtest::Reply::json(200, Json{{"data", {{"id", 41}}}}));
        SkladRepository& repository = rig.container().read(skladRepositoryProvider);
        struct Case {
            const char* name;
            ClientDisplayChange change;
            QString body;
        };
        // The cleared case builds the outer optional in place around an empty inner one. A bare
        // nullopt would leave the outer one empty, meaning no change, and the key would be
        // missing.
        const Case cases[] = {
            {"one flag", {.showWholesale = false}, uR"({"show_wholesale_to_clients":false})"_s},
            {"all of them",
             {.showQuantity = true, .showWholesale = true, .wholesaleMinimum = std::optional<double>(2.5)},
             uR"({"show_quantity_to_clients":true,"show_wholesale_to_clients":true,"client_wholesale_min_quantity":2.5})"_s},
            {"minimum cleared",
             {.wholesaleMinimum = std::optional<std::optional<double>>(std::in_place, std::nullopt)},
             uR"({"client_wholesale_min_quantity":null})"_s},
        };
        // All cases share one rig, so the body must be read right after its own call, before the
        // next request replaces it.
        for (const Case& c : cases) {
            const auto sent = rig.run(repository.updateClientDisplaySettings(41, c.change));
            // The case name is printed on failure, as the loop has no data rows to tell the cases
            // apart.
            QVERIFY2(sent && sent->isSuccess(), c.name);
            QCOMPARE(QString::fromStdString(skladBodyOf(rig, "PATCH", path).dump()), c.body);
        }
    }

    // Sparse replies must give the documented fallbacks: each preview its own default price, and
    // the base unit change its struct defaults.
    void chargePreviewsAndBaseUnitDefaults() {
        skladtest::Rig rig(false);
        rig.signIn();
        rig.service.reply("POST", u"api/mobile/shops/products/5/generate-image/pre-calculate"_s,
                          skladtest::Reply::json(200, Json{{"data", {{"has_balance", true}}}}));
        rig.service.reply("POST", u"api/mobile/shops/products/5/enhance-image/pre-calculate"_s,
                          skladtest::Reply::json(200, Json::object()));
        rig.service.reply("POST", u"api/mobile/shops/3/products/5/base-unit"_s,
                          skladtest::Reply::json(200, Json{{"data", Json::object()}}));
        SkladRepository& repository = rig.container().read(skladRepositoryProvider);
        QCOMPARE(rig.run(repository.preCalculateGeneration(5))->data(), (AiChargePreview{1000, true, 0}));
        // This reply has no "data" at all, so the fields are read from the top level and all of
        // them fall back.
        QCOMPARE(rig.run(repository.preCalculateEnhancement(5))->data(), (AiChargePreview{2000, false, 0}));
        const auto preview = rig.run(repository.changeBaseUnit(3, 5, 2, 4, true));
        QVERIFY(preview && preview->isSuccess());
        QCOMPARE(preview->data(), ProductBaseUnitChange{});
        // The dry run flag must come last, as it is added after the two unit fields.
        QCOMPARE(QString::fromStdString(skladBodyOf(rig, "POST", u"api/mobile/shops/3/products/5/base-unit"_s).dump()),
                 uR"({"unit_id":2,"unit_version":4,"dry_run":true})"_s);
    }

    // Folders treat a list entry that is no object differently from an object with a wrong field:
    // the first is skipped, the second fails the list.
    void foldersAreStrict() {
        skladtest::Rig rig(false);
        rig.signIn();
        const QString base = u"api/mobile/shops/3/product-folders"_s;
        rig.service.sequence(
            "GET", base,
            {skladtest::Reply::json(200, Json{{"data", {{{"id", 1}, {"name", "A"}, {"products_count", 2}}, 5}}}),
             skladtest::Reply::json(200, Json{{"data", {{{"id", 1}}, {{"id", "2"}}}}})});
        ProductFolderRepository& folders = rig.container().read(productFolderRepositoryProvider);
        const auto first = rig.run(folders.list(3));
        QVERIFY(first && first->isSuccess());
        // The stray 5 in the first reply is dropped and the folder before it is kept.
        QCOMPARE(first->data(), (QList<ProductFolder>{{1, u"A"_s, 2}}));
        // The second reply has a folder with the text id "2", which loses the valid folder too.
        QVERIFY(rig.run(folders.list(3))->isFailure());
        // Tags follow the order of the folder list, not of the ids: asking for 2 and 1 still gives
        // folder 1 first.
        QCOMPARE(productFolderHashtags({{1, u"Ichimlik"_s, 0}, {2, u"Sut"_s, 0}}, {2, 1}), u"#Ichimlik #Sut"_s);
        // An id that matches no folder adds nothing, so the result is empty.
        QCOMPARE(productFolderHashtags({{1, u"A"_s, 0}}, {9}), QString());
    }

    // What the demo shows is read by the same readers: a product looked up by its barcode, a
    // created one and its cost.
    void theDemoWarehouseReads() {
        skladtest::Rig rig(true);
        rig.signIn();
        SkladRepository& repository = rig.container().read(skladRepositoryProvider);
        SkladListOptions options;
        options.includeTradeCatalog = true;
        const auto page = rig.run(repository.listProducts(50, 1, options));
        QVERIFY(page && page->isSuccess());
        QVERIFY(page->data().total >= 200);
        // The total counts beyond the page, so at least 200 products still give just the 50 asked
        // for.
        QCOMPARE(page->data().items.size(), 50);
        QVERIFY(page->data().tradeCatalog && page->data().tradeCatalog->unitsCurrenciesV1);
        const SkladProduct* withBarcode = nullptr;
        // Ends on the last product with a barcode. The pointer refers into page, which must stay
        // alive until the lookup is compared.
        for (const SkladProduct& p : page->data().items)
            if (p.barcode) withBarcode = &p;
        QVERIFY(withBarcode);
        // The added blanks check that the code is trimmed before it is sent.
        const auto looked = rig.run(repository.lookupProductByCode(u" "_s + *withBarcode->barcode + u" "_s, 1));
        QVERIFY(looked && looked->isSuccess());
        QCOMPARE(looked->data().id, withBarcode->id);
        const auto unknown = rig.run(repository.lookupProductByCode(u"0000000000000"_s, 1));
        QVERIFY(unknown && unknown->isFailure());
        // An unknown code has the same failure kind as a product missing from getProduct.
        QCOMPARE(unknown->failure().kind, ApiFailureKind::notFound);

        const auto created = rig.run(repository.createProduct(u"X-1"_s, 1, u"Yangi"_s, 5000, 1, 1));
        // Checks three things in turn: the call finished, it succeeded, and the optional holds a
        // product, since the steps below use its id.
        QVERIFY(created && created->isSuccess() && created->data());
        const auto catalog = rig.run(repository.catalog(1, created->data()->id));
        QVERIFY(catalog && catalog->isSuccess());
        // The price is saved against a unit from the catalog, so the new product's catalog must be
        // read first.
        const std::optional<ProductUnitOption> unit = catalog->data().saleUnitFor(*created->data());
        QVERIFY(unit);
        const auto saved = rig.run(repository.savePrice(1, created->data()->id, u"4000"_s, 1, u"cost"_s, unit->id));
        QVERIFY(saved && saved->isSuccess());
        // The cost is looked up in the catalog that savePrice returned, without fetching it again.
        QCOMPARE(saved->data().priceFor(unit->id, 1, u"cost"), std::optional<QString>(u"4000"_s));
    }
};

// Registers the class with the test runner. The moc include after it supplies the meta-object code
// that Q_OBJECT needs in a class defined in a source file.
BEXLORA_TEST(SkladRepositoryTest)
#include "sklad_repository_test.moc"
