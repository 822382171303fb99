/*
 * Drives a KirimFormController against a scripted HTTP service and checks both what the form
 * reports and the requests it sends. A test builds a KfRig, which answers the shop's routes and
 * selects shop 3, then changes the replies it cares about and opens the form through open().
 * submit() runs one posting to its outcome. Request counts prove what was not sent, and the
 * recorded bodies and idempotency keys prove what was. Two clocks matter where timing does: the
 * rig's for the form's delays and the service's for held replies.
 */
#include "features/kirim/kirim_controller.h"

#include "core/currency/currency_providers.h"
#include "features/kirim/kirim_test_support.h"
#include "features/sklad/sklad_controller.h"
#include "features/suppliers/suppliers_controller.h"
#include "testkit/pump.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using kirim::KirimFormController;
using kirim::KirimSubmitResult;
using kirimtest::Reply;

// QTest keeps column values as QVariant, so a type given to addColumn and QFETCH must be known to
// the meta-type system. The lost-create test has a column of this type.
Q_DECLARE_METATYPE(Json)

// An edit of the form between two postings.
using KfEdit = std::function<void(KirimFormController&)>;
// Lets a row of theKeyIsTheWholeBody carry the edit itself as a callable, so the test body needs
// no switch over row names.
Q_DECLARE_METATYPE(KfEdit)

namespace {

// These paths are bound to shop 3, the one the rig selects. A request for another shop would not
// show in counts made with them, so anotherShopSelected counts with a {shop} pattern instead.
const QString kfShop = u"api/mobile/shops/3"_s;
const QString kfGroups = kfShop + u"/supplier-delivery-groups"_s;
// The older posting, which the form uses when the shop's flags lack the newer abilities, for
// example a receipt on credit with an empty flag set.
const QString kfLegacy = kfShop + u"/supplier-invoices/delivery"_s;
const QString kfDrafts = kfShop + u"/supplier-invoices/drafts"_s;
const QString kfLookup = kfShop + u"/supplier-invite-requests/lookup"_s;
const QString kfRates = kfShop + u"/currency-rates"_s;
const QString kfProducts = kfShop + u"/products"_s;
// The {id} part matches whichever product is asked for; the handler in KfRig reads it back from
// the request's parameters.
const QString kfUnitPrices = kfShop + u"/products/{id}/unit-prices"_s;

// The flags of a server that takes everything.
Json kfAllFlags() {
    // The default of KfOptions::flags. A test that passes its own flags replaces the whole set,
    // nothing is merged in: with supplier_delivery_payment_v1 alone the form goes to the older
    // posting.
    return Json{{"supplier_delivery_paid_per_currency", true},
                {"product_units_currencies_v1", true},
                {"supplier_delivery_payment_v1", true},
                {"supplier_delivery_opening_stock_v1", true},
                {"supplier_delivery_sale_currency_v1", true}};
}

// The rate travels as text. The two kinds of rate differ in the notes alone, and that is enough
// for the form to use one and to treat the other as no rate, as dollarsAtTheShopsRate shows.
Json kfRateAnswer(const QString& rate, bool isDefault) {
    return Json{{"data",
                 {{{"from_currency", "USD"},
                   {"to_currency", "UZS"},
                   {"sell_rate", rate.toStdString()},
                   {"effective_from", "2026-01-05T09:00:00Z"},
                   {"notes", isDefault ? "Default USD/UZS exchange rate" : "shop"}}}}};
}

// The user type, flags and shopData are read by the shop's handler at each request, while the rate
// goes into a reply built once in the constructor. Changing the rate on a finished rig therefore
// has no effect on what the service answers.
struct KfOptions {
    QString userType = u"OWNER"_s;
    Json flags = kfAllFlags();
    Json shopData = Json::object();  // merged into the shop's data
    QString rate;                    // none when empty
    bool defaultRate = false;
};

// Shop 3 (and 4) with UZS 1, USD 2 and EUR 3, its flags and rate, and the writes answered: a
// created product gets the next id from 901, every product is kept in unit option 50 of unit 5.
struct KfRig : kirimtest::Rig {
    explicit KfRig(KfOptions o = {}) : options(std::move(o)) {
        signIn(1, options.userType);
        // A handler and not a fixed reply, because the id is echoed from the path: shops 3 and 4
        // get the same data under their own ids, which selectShop(4) relies on.
        service.handle("GET", u"api/mobile/shops/{shop}"_s, [this](const testkit::Request& r) {
            Json data{{"id", r.params.value(u"shop"_s).toInt()},
                      {"currency_id", 1},
                      {"default_unit_id", 5},
                      {"capabilities", options.flags}};
            // Merged last, so a key in shopData replaces a default of the same name and a new key,
            // such as default_supplier_currency_id, is added.
            for (const auto& [k, v] : options.shopData.items()) data[k] = v;
            // The user type stands here as well as in the sign-in above. Both come from the same
            // option, so the form cannot see an owner in one place and a seller in the other.
            return Reply::json(200, Json{{"user_type", options.userType.toStdString()}, {"data", data}});
        });
        // After "shops/{shop}", which would answer it too: the route added last wins.
        service.reply("GET", u"api/mobile/shops/user-shops"_s,
                      Reply::json(200, Json{{"data", {{{"id", 3}, {"name", "Bir"}}, {{"id", 4}, {"name", "Ikki"}}}}}));
        service.reply("GET", u"api/mobile/shops/{shop}/permissions"_s,
                      Reply::json(200, Json{{"data", {{"permissions", Json::object()}}}}));
        service.reply(
            "GET", u"api/mobile/currencies"_s,
            Reply::json(
                200,
                Json{{"data",
                      {{{"id", 1}, {"code", "UZS"}}, {{"id", 2}, {"code", "USD"}}, {{"id", 3}, {"code", "EUR"}}}}}));
        // With no rate given the service answers an empty list and not an error, so the form opens
        // normally and simply has no rate to convert with.
        service.reply("GET", kfRates + u"/active"_s,
                      Reply::json(200, !options.rate.isEmpty() ? kfRateAnswer(options.rate, options.defaultRate)
                                                               : Json{{"data", Json::array()}}));
        service.reply("POST", kfRates, Reply::json(201, Json{{"data", {{"id", 1}}}}));
        // The catalogue holds nothing under the new lines' names.
        service.reply("GET", kfShop + u"/inventory/products"_s, Reply::json(200, Json{{"data", Json::array()}}));
        // The id moves on with each create, so two new lines get 901 and 902. A product made twice
        // by mistake would show both in the request count and as a higher id in the posted lines.
        service.handle("POST", kfProducts, [this](const testkit::Request& r) {
            const Json body = r.json();
            return Reply::json(201, Json{{"data",
                                          {{"id", nextProductId++},
                                           {"name", body.value("name", "")},
                                           {"currency_id", body.value("currency_id", 1)}}}});
        });
        service.handle("GET", kfUnitPrices, [this](const testkit::Request& r) {
            // Fails the unit load of one chosen product while its create still succeeds, which is
            // how a posting is broken halfway. The value 0 matches no product used here.
            if (failingCatalog == r.params.value(u"id"_s).toLongLong())
                return Reply::json(500, Json{{"message", "Katalog xatosi"}});
            // Unit 5 is the unit of the lines made by kfLine, so such a line is bound to option 50
            // at version 2. Both numbers come back in the posted items as product_unit_id and
            // unit_version.
            return Reply::json(200, Json{{"data",
                                          {{"product_units",
                                            {{{"id", 50},
                                              {"unit_id", 5},
                                              {"version", 2},
                                              {"is_active", true},
                                              {"unit", {{"name", "dona"}, {"is_system", true}}}}}}}}});
        });
        // The writes succeed unless told otherwise. A test about a refusal or a lost answer sets
        // its own behaviour on the built rig, before the form posts.
        service.reply("POST", kfGroups, Reply::json(201, Json{{"data", {{"id", 1}}}}));
        service.reply("POST", kfGroups + u"/{id}/revise"_s, Reply::json(201, Json{{"data", {{"id", 1}}}}));
        service.reply("POST", kfLegacy, Reply::json(200, Json{{"data", {{"id", 1}}}}));
        service.reply("POST", kfDrafts, Reply::json(201, Json{{"data", {{"id", 77}}}}));
        service.reply("GET", kfLookup, Reply::json(200, Json{{"exists", false}}));
        // Comes after the routes, since selecting a shop needs them answered. Currencies and
        // capabilities are then waited for, so a form opened next decides by the real flags and
        // not by ones still loading.
        selectShop(3);
        (void)tc->waitForSettled(shopCurrenciesProvider);
        (void)tc->waitForSettled(capabilitiesProvider);
    }

    // The last settle() lets work that init() started come to its end: tests count the first draft
    // of a scanned form and the supplier lookup straight after open() returns.
    std::shared_ptr<KirimFormController> open(KirimFormArgs args, bool init = true) {
        form = KirimFormController::create(container(), std::move(args));
        tc->settle();
        if (init) run(form->init());
        tc->settle();
        return form;
    }

    // run() gives an optional, and value() throws when it is empty, so a posting that did not
    // finish cannot pass for an outcome.
    kirim::KirimSubmitOutcome submit() { return run(form->submit()).value(); }

    // Sums both posting routes, so a zero means that neither the newer nor the older one was
    // tried. Revisions go to a path of their own and soldCostEdits counts them there.
    int posts() const { return service.count("POST", kfGroups) + service.count("POST", kfLegacy); }
    // Gives a null Json when nothing was sent, and contains() on that is false. A check that a
    // field is absent proves something only after a check that the request went out.
    Json lastJson(const QString& path) const {
        const auto r = last("POST", path);
        return r ? r->json() : Json();
    }
    // The last body with its idempotency key written as "K".
    QString bodyWithoutKey(const QString& path) const {
        // The key is replaced only when the body has one, so a posting sent without its key still
        // fails the comparison. The dump is compared as text, which makes field order and number
        // form count: 15000.0 is a number, "15000" a string.
        Json body = lastJson(path);
        if (body.is_object() && body.contains("idempotency_key")) body["idempotency_key"] = "K";
        return QString::fromStdString(body.dump());
    }

    KfOptions options;
    qint64 nextProductId = 901;
    qint64 failingCatalog = 0;
    // Keeps the open form alive for the rest of the test. A second open() on the same rig replaces
    // it.
    std::shared_ptr<KirimFormController> form;
};

// The default price of 20000 is what lets a line without a sale price of its own pass the form's
// checks; passing nullopt takes that away. A null currency stands for a product that names none.
KirimProduct kfProduct(qint64 id, const QString& name, std::optional<qint64> currency = 1,
                       std::optional<double> price = 20000) {
    return KirimProduct{.id = id, .name = name, .price = price, .unitId = 5, .currencyId = currency};
}

// A line of a warehouse product in sums, ready to post.
KirimLine kfLine(QString key, std::optional<KirimProduct> product = kfProduct(10, u"Cola"_s), QString quantity = u"2"_s,
                 QString cost = u"12000"_s) {
    KirimLineFields f;
    f.product = std::move(product);
    // A line without a product still gets a name, so it passes the name check and goes on to the
    // creation of its product. "Yangi" is also the name the namesakes in aLostCreateIsLookedFor
    // compete with.
    f.name = f.product ? f.product->displayName() : u"Yangi"_s;
    f.quantity = std::move(quantity);
    f.cost = std::move(cost);
    f.unitId = 5;
    // Set to sums whatever the product's currency is. A test of a dollar line has to set
    // currencyId to 2 itself, since a product in currency 2 alone leaves the cost in sums.
    f.currencyId = 1;
    // The key is the test's handle on the line: form->line(key) finds it later, and the same text
    // goes out as line_key.
    f.lineKey = std::move(key);
    return KirimLine(std::move(f));
}

// Supplier 4 is already matched, so the body carries supplier_id and no typed name. The default
// "nasiya" sends no paid amounts, so tests about payments pass "naqd".
KirimFormArgs kfArgs(QList<KirimLine> lines, QString method = u"nasiya"_s) {
    KirimFormArgs a;
    a.lines = std::move(lines);
    a.supplier = MatchedSupplier{.id = 4, .name = u"Ali"_s};
    a.paymentMethod = std::move(method);
    return a;
}

// The name is built from the id, so supplier 5 reads "Supplier 5" and a test can tell from the
// name field which supplier was taken.
MatchedSupplier kfSupplier(qint64 id, QString phone) {
    return MatchedSupplier{.id = id, .name = u"Supplier "_s + QString::number(id), .phoneNumber = std::move(phone)};
}

}  // namespace

// A slot with a _data twin runs once per row of it. The rigs are built inside the slots, so
// request counts, product ids and form state start afresh for each row.
class KirimFormControllerTest : public QObject {
    Q_OBJECT
private slots:
    // Lines from the warehouse: a product never received before is costed in the receipt's
    // default currency (3) and keeps its own for the sale; a received one keeps its last
    // receipt's; a scanned product already listed counts one more.
    void linesFromTheWarehouse() {
        KfRig rig(KfOptions{.shopData = Json{{"default_supplier_currency_id", 3}}});
        KirimProduct fresh = kfProduct(10, u"Cola"_s, 1);
        fresh.currencyCode = u"UZS"_s;
        KirimProduct received = kfProduct(11, u"Fanta"_s, 1);
        received.lastKirimPrice = 4;
        received.lastKirimCurrencyId = 2;
        // Answers product 10 whatever code is scanned, so both scans below hit the line that is
        // already in the form.
        rig.service.reply("GET", kfShop + u"/inventory/products/lookup"_s,
                          Reply::json(200, Json{{"data", {{"id", 10}, {"name", "Cola"}, {"currency_id", 1}}}}));
        KirimFormArgs args;
        args.lines = {KirimLine::fromProduct(fresh), KirimLine::fromProduct(received)};
        rig.open(args);
        // A handle on the form's own line, not a copy: the scans below change the quantity and the
        // checks see it through this same pointer.
        const auto cola = rig.form->lines()[0];
        QCOMPARE(cola->currencyId, 3);
        QCOMPARE(cola->saleCurrencyId, 1);
        QCOMPARE(cola->saleCurrencyCode, u"UZS"_s);
        QCOMPARE(rig.form->lines()[1]->currencyId, 2);
        QCOMPARE(rig.form->lines()[1]->cost, u"4"_s);

        QCOMPARE(rig.run(rig.form->scan(u"4780001"_s)), kirim::KirimScanResult::added);
        QCOMPARE(cola->quantity, u"2"_s);
        // A scan adds one to what the field holds, fractions included: 2.5 becomes 3.5. The line
        // count after it shows that neither scan opened a second line for the same product.
        cola->quantity = u"2.5"_s;
        QCOMPARE(rig.run(rig.form->scan(u"4780001"_s)), kirim::KirimScanResult::added);
        QCOMPARE(cola->quantity, u"3.5"_s);
        QCOMPARE(rig.form->lines().size(), 2);
        // A 404 from the lookup is an answer about the code and not a failure of the scan, so the
        // result is notFound.
        rig.service.reply("GET", kfShop + u"/inventory/products/lookup"_s, Reply::json(404, Json::object()));
        QCOMPARE(rig.run(rig.form->scan(u"0000"_s)), kirim::KirimScanResult::notFound);

        // An empty line: one piece in the default currency and unit, sold in the shop's currency.
        rig.form->addEmptyLine();
        const auto empty = rig.form->lines().last();
        QCOMPARE(empty->quantity, u"1"_s);
        QCOMPARE(empty->currencyId, 3);
        QCOMPARE(empty->saleCurrencyId, 1);
        QCOMPARE(empty->unitId, 5);
        // Linked to a product received at 12.5 in currency 2: the blank cost takes it.
        KirimProduct linked = kfProduct(12, u"Pepsi"_s, 1);
        linked.lastKirimPrice = 12.5;
        linked.lastKirimCurrencyId = 2;
        // Price and currency are taken together. The line stood in the default currency 3, and
        // 12.5 left there would be another amount than the 12.5 of currency 2 paid last time.
        rig.form->applyProduct(empty->lineKey, linked);
        QCOMPARE(empty->cost, u"12.5"_s);
        QCOMPARE(empty->currencyId, 2);
        QCOMPARE(empty->product->id, 12);
        rig.form->removeLine(empty->lineKey);
        QCOMPARE(rig.form->lines().size(), 2);
    }

    // A receipt that fails its checks stops before any call, with its first problem.
    void checksStopTheReceipt_data() {
        QTest::addColumn<KirimFormArgs>("args");
        QTest::addColumn<QString>("error");
        QTest::newRow("no lines") << kfArgs({}) << u"Kamida bitta mahsulot qo'shing"_s;
        KirimFormArgs scanned;
        // A scanned price of 0 counts as no price: the message says that the cost is missing, not
        // that the number is wrong.
        scanned.scan = ScanResult{.supplierName = u"Ali"_s,
                                  .lines = {ScanResultLine{.name = u"Cola"_s, .quantity = 2, .unitPrice = 0}}};
        QTest::newRow("a scanned line without price") << scanned << u"1-qator: tan narxi kiritilmagan"_s;
        KirimLine unnamed = kfLine(u"a"_s, std::nullopt);
        // A name made of blanks is as good as none, so the check has to look at the trimmed text.
        unnamed.name = u"  "_s;
        QTest::newRow("no name") << kfArgs({unnamed}) << u"1-qator: nomi kiritilmagan"_s;
        // The first line is in order, so the number in the message is seen to be the position of
        // the faulty line, counted from 1.
        QTest::newRow("the second line's quantity")
            << kfArgs({kfLine(u"a"_s), kfLine(u"b"_s, kfProduct(11, u"Fanta"_s), u"0"_s)})
            << u"2-qator: miqdor noto'g'ri"_s;
        // Neither the line nor its product has a sale price here. With the default product the
        // same line would pass on the product's 20000.
        QTest::newRow("no sale price anywhere")
            << kfArgs({kfLine(u"a"_s, kfProduct(10, u"Cola"_s, 1, std::nullopt))})
            << u"1-qator: sotuv narxi kiritilmagan — narxsiz mahsulotni kirim qilib bo'lmaydi"_s;
        KirimFormArgs nobody = kfArgs({kfLine(u"a"_s)});
        nobody.supplier.reset();
        QTest::newRow("no supplier") << nobody << u"Ta'minotchini kiriting"_s;
    }
    void checksStopTheReceipt() {
        QFETCH(KirimFormArgs, args);
        QFETCH(QString, error);
        KfRig rig;
        rig.open(args);
        const auto outcome = rig.submit();
        QCOMPARE(outcome.result, KirimSubmitResult::stopped);
        QCOMPARE(outcome.error, error);
        // The problem is given to the caller and also kept on the form, and both must be the same
        // text. The form must not stay in its submitting state, or the user could not correct the
        // line and try again.
        QCOMPARE(rig.form->error(), error);
        QVERIFY(!rig.form->submitting());
        QCOMPARE(rig.posts(), 0);
        // New products are made ahead of the posting itself, so a zero here shows that the checks
        // run before the first write and not merely before the receipt goes out.
        QCOMPARE(rig.service.count("POST", kfProducts), 0);
    }

    // What the server cannot take stops the posting; what it can goes by the form it knows.
    void serverFlagsDecide_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("openingStock");
        QTest::addColumn<bool>("settlesOrder");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("path");
        QTest::newRow("opening stock") << u"nasiya"_s << true << false
                                       << u"Server ta'minotchisiz kirimni qo'llab-quvvatlamaydi"_s << QString();
        QTest::newRow("cash") << u"naqd"_s << false << false
                              << u"Server bu to'lov usulini qo'llab-quvvatlamaydi. Nasiyani tanlang."_s << QString();
        QTest::newRow("on credit") << u"nasiya"_s << false << false << QString() << kfLegacy;
        // The same method as in the refused row, with the same server. It passes because the order
        // is settled already and the method is then left out of the body.
        QTest::newRow("cash for a settled order") << u"naqd"_s << false << true << QString() << kfLegacy;
    }
    void serverFlagsDecide() {
        QFETCH(QString, method);
        QFETCH(bool, openingStock);
        QFETCH(bool, settlesOrder);
        QFETCH(QString, error);
        QFETCH(QString, path);
        // An empty set of flags: the server promises nothing, so the form may use only the older
        // posting and what that one understands.
        KfRig rig(KfOptions{.flags = Json::object()});
        KirimFormArgs args = kfArgs({kfLine(u"a"_s)}, method);
        args.openingStock = openingStock;
        if (settlesOrder) args.scan = ScanResult{.orderSettlement = u"paid"_s};
        rig.open(args);
        const auto outcome = rig.submit();
        if (!error.isEmpty()) {
            QCOMPARE(outcome.error, error);
            QCOMPARE(rig.posts(), 0);
            return;
        }
        QCOMPARE(outcome.result, KirimSubmitResult::posted);
        QCOMPARE(rig.posts(), 1);
        // For a settled order the chosen "naqd" is not sent at all, so a server without the
        // payment flag has nothing in the body that it could not take.
        QCOMPARE(rig.lastJson(path).contains("payment_method"), !settlesOrder);
    }

    // A seller posts only warehouse products; the owner's new line gets a product made for it.
    void aLineWithoutProduct_data() {
        QTest::addColumn<QString>("userType");
        QTest::newRow("seller") << u"SELLER"_s;
        QTest::newRow("owner") << u"OWNER"_s;
    }
    void aLineWithoutProduct() {
        QFETCH(QString, userType);
        KfRig rig(KfOptions{.userType = userType});
        KirimLine fresh = kfLine(u"a"_s, std::nullopt);
        // Typed with a group space, and cleaned before use: the product is created with the number
        // 15000.0 and the receipt line carries the text "15000".
        fresh.salePrice = u"15 000"_s;
        fresh.code = u" 478 "_s;
        rig.open(kfArgs({fresh}));
        const auto outcome = rig.submit();
        if (userType == u"SELLER") {
            // The seller is stopped before the create. Otherwise a product would be left in the
            // warehouse for a receipt that was never posted.
            QCOMPARE(outcome.error, u"1-qator: mahsulotni ombordan tanlang"_s);
            QCOMPARE(rig.service.count("POST", kfProducts), 0);
            QCOMPARE(rig.posts(), 0);
            return;
        }
        QCOMPARE(outcome.result, KirimSubmitResult::posted);
        QCOMPARE(rig.bodyWithoutKey(kfProducts),
                 uR"({"name":"Yangi","price":15000.0,"currency_id":1,"unit_id":5,"code":"478"})"_s);
        // The values the line lacked come from the service: 901 from the create, option 50 and
        // version 2 from the unit load. Quantities and prices are sent as text, and the supplier
        // only by its id.
        QCOMPARE(
            rig.bodyWithoutKey(kfGroups),
            uR"({"idempotency_key":"K","payment_method":"nasiya","supplier_id":4,"items":[{"line_key":"a","product_id":901,"product_unit_id":50,"unit_version":2,"currency_id":1,"quantity":"2","unit_price":"12000","discount_percent":"0","sale_price":"15000"}]})"_s);
    }

    // Products made and units bound before a later line failed stay with their lines: posting
    // again makes none twice.
    void aLaterFailureKeepsWhatWasMade() {
        KfRig rig;
        KirimLine first = kfLine(u"a"_s, std::nullopt);
        first.name = u"Birinchi"_s;
        first.salePrice = u"100"_s;
        KirimLine second = kfLine(u"b"_s, std::nullopt);
        second.name = u"Ikkinchi"_s;
        second.salePrice = u"100"_s;
        rig.open(kfArgs({first, second}));
        // Set before that product exists. Ids are handed out in line order from 901, so the second
        // line's product will be 902: its create succeeds and the loading of its units then fails.
        rig.failingCatalog = 902;
        QCOMPARE(rig.submit().error, u"Ikkinchi: Katalog xatosi"_s);
        QCOMPARE(rig.posts(), 0);
        // The first line was finished before the failure and must keep its product, unit option
        // and version, as the next posting builds on them.
        const auto bound = rig.form->line(u"a"_s);
        QCOMPARE(bound->product->id, 901);
        QCOMPARE(bound->productUnitId, 50);
        QCOMPARE(bound->unitVersion, 2);
        // The second line keeps its product too, although its unit was not bound. Dropping it
        // would make the next press create another one.
        QCOMPARE(rig.form->line(u"b"_s)->product->id, 902);

        rig.failingCatalog = 0;
        QCOMPARE(rig.submit().result, KirimSubmitResult::posted);
        // Two creates over both presses together: the second press only had to load the units of
        // 902 and post.
        QCOMPARE(rig.service.count("POST", kfProducts), 2);
        const Json items = rig.lastJson(kfGroups)["items"];
        QCOMPARE(items[0]["product_id"].get<qint64>(), 901);
        QCOMPARE(items[1]["product_id"].get<qint64>(), 902);
    }

    // A new product whose create lost its answer is looked for in the catalogue: only one with
    // the code (else the name) sent that was not there before the create is the form's own, so
    // a namesake is never taken for it.
    void aLostCreateIsLookedFor_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("made");  // the service made the product before the answer was lost
        QTest::addColumn<Json>("catalogue");
        // Both names are found by a search for "yangi", one of them equal to the new name but for
        // its case. They are there before the create, and that is what rules them out.
        const Json namesakes = Json::array({{{"id", 500}, {"name", "yangi"}}, {{"id", 501}, {"name", "Yangi 2"}}});
        // The code 4780 contains 478, so a search by the code returns this product. It must still
        // be passed over, as its code is not equal to the one sent.
        const Json nearCode = Json::array({{{"id", 950}, {"name", "Boshqa"}, {"code", "4780"}}});
        QTest::newRow("made, beside namesakes") << QString() << true << namesakes;
        QTest::newRow("not made, beside namesakes") << QString() << false << namesakes;
        QTest::newRow("made, by its code") << u"478"_s << true << nearCode;
    }
    void aLostCreateIsLookedFor() {
        QFETCH(QString, code);
        QFETCH(bool, made);
        QFETCH(Json, catalogue);
        KfRig rig;
        // The catalogue as the service sees it. The create handler adds to it, so a search made
        // before the create and one made after it differ by just the product that was made.
        Json held = catalogue;
        // A loose search by part of the name or code, without regard to case. It returns more than
        // exact matches, so picking the right product is left to the form.
        rig.service.handle("GET", kfShop + u"/inventory/products"_s, [&held](const testkit::Request& r) {
            const QString search = r.queryValue(u"search"_s).toLower();
            Json data = Json::array();
            for (const Json& p : held)
                if (QString::fromStdString(p.value("name", "")).toLower().contains(search) ||
                    QString::fromStdString(p.value("code", "")).contains(search))
                    data.push_back(p);
            return Reply::json(200, Json{{"data", data}});
        });
        rig.service.handle("POST", kfProducts, [&](const testkit::Request& r) {
            // The connection drops and nothing is stored. To the form this looks like a lost
            // answer, and only the catalogue can tell the two apart.
            if (!made) return Reply::disconnect();
            const Json body = r.json();
            Json product{{"id", rig.nextProductId++}, {"name", body.value("name", "")}, {"currency_id", 1}};
            if (body.contains("code")) product["code"] = body["code"];
            held.push_back(product);
            return Reply::json(201, Json{{"data", product}});
        });
        // The handler still runs and stores the product; only its reply is kept from the form.
        if (made) rig.service.loseAnswers("POST", kfProducts);
        KirimLine fresh = kfLine(u"a"_s, std::nullopt);
        fresh.salePrice = u"15000"_s;
        fresh.code = code;
        rig.open(kfArgs({fresh}));
        const auto outcome = rig.submit();
        // One create in either case: the form looks in the catalogue and does not send the create
        // again, which could make a second product.
        QCOMPARE(rig.service.count("POST", kfProducts), 1);
        if (made) {
            QCOMPARE(outcome.result, KirimSubmitResult::posted);
            QCOMPARE(rig.form->line(u"a"_s)->product->id, 901);
            QCOMPARE(rig.lastJson(kfGroups)["items"][0]["product_id"].get<qint64>(), 901);
            return;
        }
        QCOMPARE(outcome.error, u"1: "_s + settledWriteMessage(WriteState::notMade));
        // No namesake was linked to the line, though 500 bears the same name. A wrong link here
        // would post the goods to someone else's product.
        QCOMPARE(rig.form->line(u"a"_s)->product, std::nullopt);
        QCOMPARE(rig.posts(), 0);
        // The search has answered the question, so the line is not left in doubt: the product is
        // known not to have been made.
        QVERIFY(!rig.form->hasUnsettledProduct());
    }

    // Checked numbers the service takes, refused under the field: at most 14 whole digits and 6 decimals.
    void numbersOutOfShape_data() {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("error");
        // Seven digits stand after the point, one more than allowed. The quantity is refused and
        // not rounded, so the user sees what would have been lost.
        QTest::newRow("seven decimals") << u"1.1234567"_s << u"12000"_s
                                        << u"1-qator, miqdor: Verguldan keyin ko'pi bilan 6 ta raqam"_s;
        QTest::newRow("fifteen digits")
            << u"123456789012345"_s << u"12000"_s
            << u"1-qator, miqdor: Son juda katta: verguldan oldin ko'pi bilan 14 ta raqam"_s;
        // A number parser would read 1e3 as 1000, but the check goes by how the number is written:
        // digits and one decimal mark.
        QTest::newRow("a price in exponent form")
            << u"2"_s << u"1e3"_s << u"1-qator, tan narxi: Faqat raqamlar va bitta kasr belgisi kiriting"_s;
    }
    void numbersOutOfShape() {
        QFETCH(QString, quantity);
        QFETCH(QString, cost);
        QFETCH(QString, error);
        KfRig rig;
        rig.open(kfArgs({kfLine(u"a"_s, kfProduct(10, u"Cola"_s), quantity, cost)}));
        QCOMPARE(rig.submit().error.value_or(QString()), error);
        QCOMPARE(rig.posts(), 0);
        // No unit option was bound, so the shape of the numbers is checked before the form asks
        // the service about the product's units.
        QCOMPARE(rig.form->line(u"a"_s)->productUnitId, std::nullopt);
    }

    void aRefusedPostingKeepsTheForm_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("stale") << 409
                               << u"Ma'lumotlar eskirgan (birlik yoki qoralama o'zgargan). Sahifani yangilab qayta "
                                  u"urinib ko'ring."_s;
        QTest::newRow("refused") << 422 << u"Narx noto'g'ri"_s;
    }
    void aRefusedPostingKeepsTheForm() {
        QFETCH(int, status);
        QFETCH(QString, error);
        KfRig rig;
        // Both rows get the same message from the service. For 422 the form shows it as it came,
        // for 409 it puts its own words about stale data in its place.
        rig.service.reply("POST", kfGroups, Reply::json(status, Json{{"message", "Narx noto'g'ri"}}));
        rig.open(kfArgs({kfLine(u"a"_s)}));
        QCOMPARE(rig.submit().error, error);
        QCOMPARE(rig.form->error(), error);
        QVERIFY(!rig.form->submitting());
        // The receipt is still unsent work, so leaving must not be free. A posting that succeeds
        // turns this to true, as aPostingReloads shows.
        QVERIFY(!rig.form->leaveAllowed());
        QCOMPARE(rig.form->lines().size(), 1);
    }

    // One content, one key, however often it is posted; any change makes a new one.
    void theKeyFollowsTheContent() {
        KfRig rig;
        // A 500 is still an answer, so the form does not lock itself as it does after a lost one:
        // it can be edited and posted four times in a row here.
        rig.service.reply("POST", kfGroups, Reply::json(500, Json{{"message", "x"}}));
        rig.open(kfArgs({kfLine(u"a"_s)}));
        const auto keys = [&rig] {
            QStringList out;
            for (const testkit::Request& r : rig.service.requests("POST", kfGroups))
                out << QString::fromStdString(r.json().value("idempotency_key", ""));
            return out;
        };
        (void)rig.submit();
        (void)rig.submit();
        rig.form->setPaymentMethod(u"naqd"_s);
        (void)rig.submit();
        rig.form->line(u"a"_s)->quantity = u"3"_s;
        (void)rig.submit();
        const QStringList sent = keys();
        QCOMPARE(sent.size(), 4);
        QCOMPARE(sent[0].size(), 36);
        // Nothing changed between the first two presses, so the service can recognise the second
        // as the same receipt. The third follows a new payment method and the fourth a new
        // quantity, and each of these must count as another receipt.
        QCOMPARE(sent[1], sent[0]);
        QVERIFY(sent[2] != sent[1]);
        QVERIFY(sent[3] != sent[2]);
    }

    // The key is made of the whole body that goes out: an edit of anything the body carries
    // makes a new key, and one that leaves the body as it was keeps it.
    void theKeyIsTheWholeBody_data() {
        QTest::addColumn<KfEdit>("edit");
        QTest::addColumn<bool>("bodyChanges");
        // Makes an edit of one text field of one line. The field is a pointer to a member of
        // KirimLine, and the captured char pointers stay valid until the row runs because the rows
        // pass string literals.
        const auto line = [](const char* key, auto field, const char* value) {
            return KfEdit([key, field, value](KirimFormController& f) {
                (*f.line(QString::fromLatin1(key)).*field) = QString::fromUtf8(value);
            });
        };
        QTest::newRow("nothing") << KfEdit([](KirimFormController&) {}) << false;
        QTest::newRow("paid amount in sums")
            << KfEdit([](KirimFormController& f) { f.setPaidText(1, u"5000"_s); }) << true;
        QTest::newRow("paid amount in dollars")
            << KfEdit([](KirimFormController& f) { f.setPaidText(2, u"1.5"_s); }) << true;
        // The receipt has totals in currencies 1 and 2 only. An amount typed for currency 3 stays
        // out of the body, so it must not change the key either.
        QTest::newRow("paid amount of a currency without a total")
            << KfEdit([](KirimFormController& f) { f.setPaidText(3, u"100"_s); }) << false;
        QTest::newRow("supplier phone") << KfEdit([](KirimFormController& f) { f.setSupplierPhone(u"90 123 45 67"_s); })
                                        << true;
        QTest::newRow("supplier name") << KfEdit([](KirimFormController& f) { f.setSupplierName(u"Vali aka"_s); })
                                       << true;
        QTest::newRow("payment method") << KfEdit([](KirimFormController& f) { f.setPaymentMethod(u"karta"_s); })
                                        << true;
        QTest::newRow("opening stock") << KfEdit([](KirimFormController& f) { f.setOpeningStock(true); }) << true;
        QTest::newRow("a line's quantity") << line("a", &KirimLine::quantity, "3") << true;
        QTest::newRow("a line's cost") << line("a", &KirimLine::cost, "11500") << true;
        QTest::newRow("a line's sale price") << line("b", &KirimLine::salePrice, "4") << true;
        QTest::newRow("a line's discount") << line("a", &KirimLine::discountPercent, "5") << true;
        // The blanks are trimmed before the body is built, so " 2 " goes out as "2". A key made
        // from the raw fields would differ here and let the same receipt be recorded twice.
        QTest::newRow("a line's quantity written otherwise") << line("a", &KirimLine::quantity, " 2 ") << false;
    }
    void theKeyIsTheWholeBody() {
        QFETCH(KfEdit, edit);
        QFETCH(bool, bodyChanges);
        KfRig rig;
        // Refused: the service answered, so nothing is left unsettled between the two.
        rig.service.reply("POST", kfGroups, Reply::json(422, Json{{"message", "x"}}));
        // A second line in dollars, with no rate in this rig to convert it, gives the receipt two
        // totals. Without it the row that pays in dollars would edit an amount that is not sent.
        KirimLine usd = kfLine(u"b"_s, kfProduct(11, u"Fanta"_s, 2), u"1"_s, u"3"_s);
        usd.currencyId = 2;
        // Paid by "naqd" because "nasiya" sends no paid amounts, and the rows that edit those
        // amounts would then leave the body unchanged.
        KirimFormArgs args = kfArgs({kfLine(u"a"_s), usd}, u"naqd"_s);
        // The supplier is typed and not matched, so the body depends on the name and phone fields
        // that two of the rows edit.
        args.supplier.reset();
        rig.open(args);
        rig.form->setSupplierName(u"Vali"_s);
        (void)rig.submit();
        edit(*rig.form);
        rig.tc->settle();
        (void)rig.submit();
        const QList<testkit::Request> sent = rig.service.requests("POST", kfGroups);
        QCOMPARE(sent.size(), 2);
        Json first = sent[0].json(), second = sent[1].json();
        const std::string firstKey = first["idempotency_key"], secondKey = second["idempotency_key"];
        // The keys are set aside first, or the bodies would differ through them alone and the
        // first comparison would prove nothing.
        first.erase("idempotency_key");
        second.erase("idempotency_key");
        // One flag judges both comparisons, which ties key and body in both directions: a new body
        // needs a new key, and the same body must keep the old one.
        QCOMPARE(first != second, bodyChanges);
        QCOMPARE(firstKey != secondKey, bodyChanges);
    }

    // A posting whose answer was lost may be recorded: what went into it stays as it was, and
    // the next press sends it again, body and key alike, until an answer settles it.
    void aLostPostingGoesAgainAsItWas() {
        KfRig rig;
        rig.service.sequence(
            "POST", kfGroups,
            {Reply::json(201, Json{{"data", {{"id", 1}}}}), Reply::json(201, Json{{"data", {{"id", 1}}}}),
             Reply::json(422, Json{{"message", "Narx noto'g'ri"}})});
        // The first two postings reach the service and are answered with 201, but the form gets
        // neither answer. The third, a 422, is the first that arrives.
        rig.service.loseAnswers("POST", kfGroups, 2);
        rig.open(kfArgs({kfLine(u"a"_s)}, u"naqd"_s));
        rig.form->setPaidText(1, u"5000"_s);
        const kirim::KirimSubmitOutcome lost = rig.submit();
        QCOMPARE(lost.result, KirimSubmitResult::lost);
        QCOMPARE(rig.form->error(), lost.error);
        QVERIFY(rig.form->error()->startsWith(u"Server javobi kelmadi: kirim saqlangan bo'lishi mumkin."_s));
        // The receipt may or may not be recorded at this point, so the form enters a locked state
        // in which the supplier and the content cannot be edited.
        QVERIFY(rig.form->postingUnsettled());
        QVERIFY(!rig.form->supplierEditable());
        // Nothing that went out can change meanwhile.
        rig.form->setPaidText(1, u"7000"_s);
        // The setters are ignored without an error while the posting is in doubt. If one took
        // effect, the next press would send a different body under a new key, and the receipt
        // could be recorded twice.
        rig.form->setPaymentMethod(u"nasiya"_s);
        rig.form->addEmptyLine();
        rig.form->removeLine(u"a"_s);
        QCOMPARE(rig.form->paidField(1), u"5000"_s);
        QCOMPARE(rig.form->paymentMethod(), u"naqd"_s);
        QCOMPARE(rig.form->lines().size(), 1);
        // A scan has a result to give, so unlike the silent setters it says that the form is
        // locked.
        QCOMPARE(rig.run(rig.form->scan(u"4780001"_s)), std::optional(kirim::KirimScanResult::locked));

        QCOMPARE(rig.submit().result, KirimSubmitResult::lost);
        QVERIFY(rig.form->postingUnsettled());
        // A refusal is enough to end the doubt: it is an answer to the very body and key that were
        // lost before.
        QCOMPARE(rig.submit().error, u"Narx noto'g'ri"_s);
        const QList<testkit::Request> sent = rig.service.requests("POST", kfGroups);
        QCOMPARE(sent.size(), 3);
        // The raw bodies are compared, key included, so a resend that was built anew with even a
        // slightly different text would fail.
        QCOMPARE(sent[1].body, sent[0].body);
        QCOMPARE(sent[2].body, sent[0].body);
        QVERIFY(sent[0].json()["idempotency_key"].get<std::string>().size() == 36);

        // Answered: the form is the user's again, and a changed receipt is a new one.
        QVERIFY(!rig.form->postingUnsettled());
        // The same call that was ignored during the doubt now takes effect, and the next body
        // carries 7000 under another key.
        rig.form->setPaidText(1, u"7000"_s);
        (void)rig.submit();
        const Json changed = rig.lastJson(kfGroups);
        QVERIFY(changed["idempotency_key"] != sent[0].json()["idempotency_key"]);
        QCOMPARE(QString::fromStdString(changed["paid_amounts"].dump()), uR"([{"currency_id":1,"amount":"7000"}])"_s);
    }

    // The draft of a receipt that was taken already stays as it is, and the form says so plainly.
    void aDraftOfAReceivedReceipt() {
        KfRig rig;
        rig.service.reply("PUT", kfDrafts + u"/{id}"_s, Reply::json(409, Json{{"message", "Conflict"}}));
        KirimFormArgs args = kfArgs({kfLine(u"a"_s)});
        // With a draft id the form saves over that draft by PUT and does not create one by POST,
        // so the 409 above is what it meets.
        args.draftId = 5;
        rig.open(args);
        const kirim::KirimDraftOutcome saved = rig.run(rig.form->saveDraft()).value();
        QCOMPARE(saved.result, kirim::KirimDraftResult::failed);
        // The service said only "Conflict"; the form replaces that with words the user can act on.
        QCOMPARE(saved.message, u"Bu kirim allaqachon qabul qilingan"_s);
        QCOMPARE(rig.form->draftId(), std::optional<qint64>(5));
        // The refusal must not lead to a new draft: that would leave an open draft of goods that
        // are in stock already.
        QCOMPARE(rig.service.count("POST", kfDrafts), 0);
    }

    // A scanned invoice is kept as a draft as soon as the form opens; a typed receipt is not.
    void aScannedFormSavesItselfOnce_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("drafts");
        QTest::newRow("scanned") << u"ai_scan"_s << 1;
        QTest::newRow("typed") << u"manual"_s << 0;
    }
    void aScannedFormSavesItselfOnce() {
        QFETCH(QString, source);
        QFETCH(int, drafts);
        KfRig rig;
        KirimFormArgs args;
        args.source = source;
        // Both rows carry the same scan, so it is the source and not the presence of scanned lines
        // that decides whether the draft is saved.
        args.scan = ScanResult{.supplierName = u" Ali "_s,
                               .lines = {ScanResultLine{.name = u"Cola"_s, .quantity = 2, .unitPrice = 9000}},
                               .supplierPhone = u"+998 90 123 45 67"_s,
                               .deliveryDate = u"2026-01-05"_s};
        rig.open(args);
        // Nothing here calls saveDraft(), so a draft counted at this point was saved by the
        // opening of the form.
        QCOMPARE(rig.service.count("POST", kfDrafts), drafts);
        if (!drafts) {
            QCOMPARE(rig.form->draftId(), std::nullopt);
            return;
        }
        QCOMPARE(rig.form->draftId(), 77);
        Json body = rig.lastJson(kfDrafts);
        // The scan brings no line key, so the form gives the line one of its own. It is
        // overwritten to compare the rest of the body as text.
        body["payload"]["products"][0]["line_key"] = "L";
        // The scanned fields are cleaned on the way: " Ali " loses its blanks, the phone its
        // spaces, and the numbers 2 and 9000 become text.
        QCOMPARE(
            QString::fromStdString(body.dump()),
            uR"({"source":"ai_scan","supplier_name":"Ali","supplier_phone":"+998901234567","delivery_date":"2026-01-05","payload":{"payment_method":"naqd","products":[{"line_key":"L","name":"Cola","quantity":"2","unit_price":"9000","discount_percent":"0"}]}})"_s);
    }

    // Dollars turn into sums at the shop's own rate, exactly; the service's default rate is no
    // rate, and the line stays in dollars.
    void dollarsAtTheShopsRate_data() {
        QTest::addColumn<bool>("defaultRate");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("item");
        // At 12750 the cost 2.5 becomes 31875. Four of them make 127500, and 10 percent off leaves
        // the total 114750. The sale price 3.333 comes to 42495.75 and is rounded to 42496 whole
        // sums.
        QTest::newRow("the shop's rate")
            << false << u"1:114750"_s
            << uR"({"line_key":"a","product_id":10,"product_unit_id":50,"unit_version":2,"currency_id":1,"quantity":"4","unit_price":"31875","discount_percent":"10","sale_price":"42496"})"_s;
        // No conversion takes place: 4 times 2.5 is 10, less 10 percent is 9, in currency 2. The
        // sale price keeps its three decimals.
        QTest::newRow("the default rate")
            << true << u"2:9"_s
            << uR"({"line_key":"a","product_id":10,"product_unit_id":50,"unit_version":2,"currency_id":2,"quantity":"4","unit_price":"2.5","discount_percent":"10","sale_price":"3.333"})"_s;
    }
    void dollarsAtTheShopsRate() {
        QFETCH(bool, defaultRate);
        QFETCH(QString, total);
        QFETCH(QString, item);
        KfRig rig(KfOptions{.rate = u"12750"_s, .defaultRate = defaultRate});
        KirimLine usd = kfLine(u"a"_s, kfProduct(10, u"Cola"_s, 2), u"4"_s, u"2.5"_s);
        usd.currencyId = 2;
        usd.discountPercent = u"10"_s;
        usd.salePrice = u"3.333"_s;
        rig.open(kfArgs({usd}));
        QCOMPARE(rig.form->fxRate().has_value(), !defaultRate);
        QStringList totals;
        for (const kirim::KirimTotal& t : rig.form->totals()) totals << QString::number(t.currencyId) + u':' + t.amount;
        QCOMPARE(totals, QStringList{total});
        QCOMPARE(rig.submit().result, KirimSubmitResult::posted);
        QCOMPARE(QString::fromStdString(rig.lastJson(kfGroups)["items"][0].dump()), item);
        // The line keeps its dollars.
        QCOMPARE(rig.form->line(u"a"_s)->cost, u"2.5"_s);
    }

    void theRateTheShopSets_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("saved");  // 0: refused
        // The accepted range runs from 1000 to 100000 with both ends included: 999 and 100001 are
        // refused, while the rows with the ends themselves are saved.
        QTest::newRow("999") << u"999"_s << 0.0;
        QTest::newRow("100001") << u"100001"_s << 0.0;
        QTest::newRow("text") << u"abc"_s << 0.0;
        QTest::newRow("1000") << u"1000"_s << 1000.0;
        QTest::newRow("100000") << u"100000"_s << 100000.0;
        QTest::newRow("12 700") << u"12 700"_s << 12700.0;
        // A comma is taken as the decimal mark and a blank as a group mark, so "12700,5" is
        // 12700.5 and "12 700" is 12700.
        QTest::newRow("a comma") << u"12700,5"_s << 12700.5;
    }
    void theRateTheShopSets() {
        QFETCH(QString, typed);
        QFETCH(double, saved);
        KfRig rig;
        rig.open(kfArgs({kfLine(u"a"_s)}));
        rig.form->beginRateEdit();
        rig.form->setRateInput(typed);
        const kirim::KirimRateResult result = rig.run(rig.form->saveUsdRate()).value();
        if (saved == 0) {
            QCOMPARE(result, kirim::KirimRateResult::refused);
            QCOMPARE(rig.form->rateError(), u"Kurs noto'g'ri: 1 USD necha so'm?"_s);
            QCOMPARE(rig.service.count("POST", kfRates), 0);
            // After a refusal the rate field stays open with its error, so the user can correct
            // what was typed. Only a saved rate closes it.
            QVERIFY(rig.form->editingRate());
            return;
        }
        QCOMPARE(result, kirim::KirimRateResult::saved);
        const Json body = rig.lastJson(kfRates);
        // The direction matters: from dollars, id 2, to sums, id 1. Turned round, the same number
        // would mean sums bought with dollars at an absurd price.
        QCOMPARE(body["from_currency_id"].get<int>(), 2);
        QCOMPARE(body["to_currency_id"].get<int>(), 1);
        QCOMPARE(body["sell_rate"].get<double>(), saved);
        // The service goes on answering that there is no active rate, so this value can only be
        // the one that was just saved.
        QCOMPARE(rig.form->fxRate().value_or(0), saved);
        QVERIFY(!rig.form->editingRate());
        QVERIFY(!rig.form->savingRate());
        QCOMPARE(rig.form->rateError(), std::nullopt);
    }

    // A paid amount per currency; an empty field (paid in full) and "nasiya" send none.
    void paidAmountsPerCurrency() {
        {
            // A form with a single total, kept in a block of its own so that this rig is gone
            // before the next one is built.
            KfRig single;
            KirimFormArgs one = kfArgs({kfLine(u"a"_s)}, u"naqd"_s);
            one.paidAmount = u"5000"_s;
            single.open(one);
            QCOMPARE(single.form->paidField(1), u"5000"_s);
        }
        KfRig rig;
        KirimLine usd = kfLine(u"b"_s, kfProduct(11, u"Fanta"_s, 2), u"1"_s, u"3"_s);
        usd.currencyId = 2;
        KirimFormArgs args = kfArgs({kfLine(u"a"_s), usd}, u"naqd"_s);
        args.paidAmount = u"5000"_s;
        rig.open(args);
        QCOMPARE(rig.form->totals().size(), 2);
        // The preset amount belongs to a receipt of one currency only.
        QCOMPARE(rig.form->paidField(1), QString());
        // The group space and the comma are cleaned for the body, which carries 20000.5 with a
        // point.
        rig.form->setPaidText(1, u"20 000,5"_s);
        QCOMPARE(rig.form->paidField(2), QString());
        // A currency without a total now keeps its field, which is not sent.
        rig.form->setPaidText(3, u"100"_s);
        QCOMPARE(rig.submit().result, KirimSubmitResult::posted);
        // Only currency 1 is listed. The empty dollar field is left out, which stands for paid in
        // full, and must not be sent as 0, which would mean that nothing was paid.
        QCOMPARE(QString::fromStdString(rig.lastJson(kfGroups)["paid_amounts"].dump()),
                 uR"([{"currency_id":1,"amount":"20000.5"}])"_s);

        // The amount typed for currency 1 is not cleared first, so it is the method alone that
        // keeps the amounts out of this second body.
        rig.form->setPaymentMethod(u"nasiya"_s);
        QCOMPARE(rig.submit().result, KirimSubmitResult::posted);
        QVERIFY(!rig.lastJson(kfGroups).contains("paid_amounts"));
    }

    // The older posting knows only the shop's currency: a dollar line goes converted or not at all.
    void theOlderPostingKeepsToTheShopsCurrency_data() {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<bool>("dollarSale");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("body");
        const QString foreign = u"1-qator: server faqat do'kon valyutasida kirim qabul qiladi"_s;
        QTest::newRow("no rate") << QString() << false << foreign << QString();
        // The cost is in sums and would be acceptable. The dollar sale price alone stops the line,
        // since the older posting has one currency for the whole receipt.
        QTest::newRow("a dollar sale price, no rate") << QString() << true << foreign << QString();
        // The cost 2.5 at 12750 gives the price 31875, and four pieces the total 127500. Here the
        // amounts are numbers and not text, and the product goes by name and code instead of by
        // its id.
        QTest::newRow("the shop's rate")
            << u"12750"_s << false << QString()
            << uR"({"currency_id":1,"total_amount":127500.0,"payment_method":"nasiya","idempotency_key":"K","supplier_id":4,"products":[{"name":"Cola","quantity":4.0,"unit_id":5,"price":31875.0,"product_code":"478"}]})"_s;
    }
    void theOlderPostingKeepsToTheShopsCurrency() {
        QFETCH(QString, rate);
        QFETCH(bool, dollarSale);
        QFETCH(QString, error);
        QFETCH(QString, body);
        // The payment flag alone is not enough for the newer posting, so the form takes the older
        // route but may still name a payment method.
        KfRig rig(KfOptions{.flags = Json{{"supplier_delivery_payment_v1", true}}, .rate = rate});
        KirimLine usd = kfLine(u"a"_s, kfProduct(10, u"Cola"_s, 2), u"4"_s, u"2.5"_s);
        usd.currencyId = 2;
        usd.code = u"478"_s;
        if (dollarSale) {
            // Costed in sums, priced for sale in dollars.
            usd = kfLine(u"a"_s);
            usd.salePrice = u"3"_s;
            usd.saleCurrencyId = 2;
        }
        rig.open(kfArgs({usd}));
        const auto outcome = rig.submit();
        if (!error.isEmpty()) {
            QCOMPARE(outcome.error, error);
            QCOMPARE(rig.posts(), 0);
            return;
        }
        QCOMPARE(outcome.result, KirimSubmitResult::posted);
        QCOMPARE(rig.bodyWithoutKey(kfLegacy), body);
    }

    // A line that names no currency posts in its product's, else the shop's, whatever the
    // goods-receipt default is.
    void aLineWithoutCurrency_data() {
        QTest::addColumn<std::optional<qint64>>("productCurrency");
        QTest::addColumn<qint64>("posted");
        QTest::newRow("the product's") << std::optional<qint64>(2) << qint64(2);
        QTest::newRow("the shop's") << std::optional<qint64>() << qint64(1);
    }
    void aLineWithoutCurrency() {
        QFETCH(std::optional<qint64>, productCurrency);
        QFETCH(qint64, posted);
        KfRig rig(KfOptions{.shopData = Json{{"default_supplier_currency_id", 3}}});
        // Makes sure that the goods-receipt default really is 3. Without this a posted 1 or 2
        // would not show that the default was passed over.
        QCOMPARE(rig.container().read(kirimDefaultCurrencyIdProvider), 3);
        KirimLine l = kfLine(u"a"_s, kfProduct(10, u"Cola"_s, productCurrency));
        // kfLine always sets a currency, so it has to be taken away again to reach the fallback.
        l.currencyId.reset();
        rig.open(kfArgs({l}));
        QCOMPARE(rig.submit().result, KirimSubmitResult::posted);
        QCOMPARE(rig.lastJson(kfGroups)["items"][0]["currency_id"].get<qint64>(), posted);
    }

    // The form keeps its shop: while another is selected nothing is posted or saved there, and
    // back in its own shop it goes on as it was.
    void anotherShopSelected() {
        KfRig rig;
        rig.open(kfArgs({kfLine(u"a"_s)}));
        rig.selectShop(4);
        QVERIFY(rig.form->shopMismatch());
        const QString wrong = u"Bu kirim boshqa do'kon uchun ochilgan — avval o'sha do'konni tanlang"_s;
        QCOMPARE(rig.submit().error, wrong);
        const kirim::KirimDraftOutcome draft = rig.run(rig.form->saveDraft()).value();
        QCOMPARE(draft.result, kirim::KirimDraftResult::failed);
        QCOMPARE(draft.message, wrong);
        // The pattern counts postings to shop 3 and to shop 4 alike: the receipt may go neither to
        // the shop now selected nor to its own behind the user's back.
        QCOMPARE(rig.service.count("POST", u"api/mobile/shops/{shop}/supplier-delivery-groups"_s), 0);
        QCOMPARE(rig.service.count("POST", u"api/mobile/shops/{shop}/supplier-invoices/drafts"_s), 0);

        rig.selectShop(3);
        QCOMPARE(rig.form->lines().size(), 1);
        // The same form posts without being opened again, so the refusals above left its lines and
        // supplier as they were.
        QCOMPARE(rig.submit().result, KirimSubmitResult::posted);
        QCOMPARE(rig.service.count("POST", kfGroups), 1);
    }

    // A supplier that came fixed with the document, or with a revised receipt, is not replaced
    // by what its phone's lookup finds.
    void aLookupAndAFixedSupplier_data() {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("revision");
        QTest::addColumn<qint64>("supplier");
        QTest::newRow("recognised") << false << false << qint64(9);
        QTest::newRow("locked by the document") << true << false << qint64(5);
        QTest::newRow("a revision") << false << true << qint64(5);
    }
    void aLookupAndAFixedSupplier() {
        QFETCH(bool, locked);
        QFETCH(bool, revision);
        QFETCH(qint64, supplier);
        KfRig rig;
        // The lookup names supplier 9 for the phone of supplier 5, so the two sources disagree and
        // the test can see which one wins.
        rig.service.reply("GET", kfLookup,
                          Reply::json(200, Json{{"exists", true}, {"supplier", {{"id", 9}, {"name", "Boshqa"}}}}));
        KirimFormArgs args;
        args.lines = {kfLine(u"a"_s)};
        if (revision) {
            args.revisionGroupId = 12;
            args.supplier = kfSupplier(5, u"+998901234567"_s);
        } else {
            args.scan = ScanResult{.matchedSupplier = kfSupplier(5, u"+998901234567"_s), .supplierLocked = locked};
        }
        rig.open(args);
        // The lookup is made in all three rows. Supplier 5 stays because the answer is not applied
        // to a fixed supplier, not because nobody asked.
        QCOMPARE(rig.service.count("GET", kfLookup), 1);
        QCOMPARE(rig.form->supplier()->id, supplier);
        // The answer still counts for the phone itself: the number is known to the service even
        // where the supplier is not replaced.
        QCOMPARE(rig.form->phoneExists(), true);
    }

    // The lookup waits 450 ms after the last change and asks only for a complete number.
    void thePhoneLookupWaits() {
        KfRig rig;
        rig.open(KirimFormArgs{});
        // Eight digits, one short of a complete number. The whole delay then passes without a
        // call, so it is the length and not the wait that holds the lookup back.
        rig.form->setSupplierPhone(u"90 123 45 6"_s);
        rig.tc->advance(KirimFormController::phoneLookupDelayMs);
        QCOMPARE(rig.service.count("GET", kfLookup), 0);
        rig.form->setSupplierPhone(u"90 123 45 67"_s);
        // One millisecond short of the delay nothing has gone out yet, and the next step of 1 ms
        // brings the call. Together they pin the wait to its exact length.
        rig.tc->advance(KirimFormController::phoneLookupDelayMs - 1);
        QCOMPARE(rig.service.count("GET", kfLookup), 0);
        rig.tc->advance(1);
        // The lookup asks with the nine local digits, while the number that is posted carries +998
        // in front.
        QCOMPARE(rig.queryOf("GET", kfLookup), QStringList{u"phone=901234567"_s});
        QVERIFY(rig.form->isNewSupplier());
        QCOMPARE(rig.form->submitPhone(), u"+998901234567"_s);

        // Taking one digit away must also withdraw the earlier verdict: what was learned about the
        // full number says nothing about the shorter one, so phoneExists() goes back to unknown.
        rig.form->setSupplierPhone(u"90 123 45 6"_s);
        rig.tc->advance(KirimFormController::phoneLookupDelayMs);
        QVERIFY(!rig.form->isNewSupplier());
        QCOMPARE(rig.form->phoneExists(), std::nullopt);
        QCOMPARE(rig.service.count("GET", kfLookup), 1);
    }

    // The answer for a number no longer in the field is dropped, however late it comes.
    void aSupersededLookupIsDropped() {
        KfRig rig;
        rig.service.handle("GET", kfLookup, [](const testkit::Request& r) {
            // The first number is answered with supplier 1, but only after 1000 ms on the
            // service's clock, and the second at once with supplier 2. The answers thus arrive in
            // the opposite order to the questions.
            const bool first = r.queryValue(u"phone"_s) == u"901111111";
            const Json answer{{"exists", true}, {"supplier", {{"id", first ? 1 : 2}, {"name", first ? "A" : "B"}}}};
            return first ? Reply::json(200, answer).after(1000) : Reply::json(200, answer);
        });
        rig.open(KirimFormArgs{});
        rig.form->setSupplierPhone(u"90 111 11 11"_s);
        rig.tc->advance(KirimFormController::phoneLookupDelayMs);
        // Real time only: a move of the clock would let the held request time out.
        QVERIFY(testkit::waitFor([&rig] { return rig.service.pendingReplies() == 1; }));
        rig.form->setSupplierPhone(u"90 222 22 22"_s);
        rig.tc->advance(KirimFormController::phoneLookupDelayMs);
        QCOMPARE(rig.form->supplier()->id, 2);
        // Releases the held reply, by now for a number that has left the field.
        rig.serviceClock.advance(1000);
        rig.tc->settle();
        // Shows that the late reply is no longer waiting at the service. Without this the last
        // check could pass merely because the old answer was still on its way.
        QCOMPARE(rig.service.pendingReplies(), 0);
        QCOMPARE(rig.service.count("GET", kfLookup), 2);
        QCOMPARE(rig.form->supplier()->id, 2);
    }

    // A pick fills name and phone and looks the phone up once, at once.
    void pickingASupplier() {
        KfRig rig;
        rig.open(KirimFormArgs{});
        // A half-typed number that the pick has to replace. It also leaves a change in the field
        // whose delayed lookup must not follow the pick.
        rig.form->setSupplierPhone(u"90"_s);
        rig.form->pickSupplier(kfSupplier(5, u"+998901234567"_s));
        QCOMPARE(rig.form->supplierPhone(), u"90 123 45 67"_s);
        QCOMPARE(rig.form->supplierName(), u"Supplier 5"_s);
        rig.tc->settle();
        // The clock has not been moved, so this lookup did not wait for the typing delay. The full
        // delay passes next and brings no second one.
        QCOMPARE(rig.service.count("GET", kfLookup), 1);
        rig.tc->advance(KirimFormController::phoneLookupDelayMs);
        QCOMPARE(rig.service.count("GET", kfLookup), 1);
        // The answer named nobody: the pick stays.
        QCOMPARE(rig.form->supplier()->id, 5);
        // A name edited by hand no longer describes the picked supplier, so the link is dropped.
        // Otherwise the receipt would be posted to supplier 5 under another name.
        rig.form->setSupplierName(u"Supplier 55"_s);
        QCOMPARE(rig.form->supplier(), std::nullopt);
    }

    // After a posting the receipts, the warehouse and the suppliers load again.
    void aPostingReloads() {
        KfRig rig;
        const QStringList lists{kfShop + u"/supplier-invoices"_s, kfShop + u"/inventory/products"_s,
                                kfShop + u"/suppliers"_s};
        for (const QString& path : lists)
            rig.service.reply("GET", path, Reply::json(200, Json{{"data", Json::array()}}));
        rig.open(kfArgs({kfLine(u"a"_s)}));
        // The subscriptions are held to the end of the test, so the three lists stay in use and a
        // reload shows as a second GET.
        std::vector<Subscription> watching;
        watching.push_back(rig.container().listen(kirimInvoicesProvider, [] {}));
        watching.push_back(rig.container().listen(skladProductsProvider, [] {}));
        watching.push_back(rig.container().listen(suppliersListProvider, [] {}));
        rig.tc->settle();
        const auto loads = [&] {
            QList<int> out;
            for (const QString& path : lists) out << rig.service.count("GET", path);
            return out;
        };
        // The starting point: one load of each list. The line has its product already, so no
        // search by name adds to the count of inventory/products.
        QCOMPARE(loads(), (QList<int>{1, 1, 1}));
        QVERIFY(rig.form->needsLeaveConfirm());
        QCOMPARE(rig.submit().result, KirimSubmitResult::posted);
        rig.tc->settle();
        QCOMPARE(loads(), (QList<int>{2, 2, 2}));
        QVERIFY(rig.form->leaveAllowed());
        // Once the receipt is posted there is nothing left to lose, so the question before
        // leaving, needed a moment ago, is dropped.
        QVERIFY(!rig.form->needsLeaveConfirm());
    }

    // Changing the cost of goods already sold: only the owner, and only when the owner agrees.
    void soldCostEdits_data() {
        QTest::addColumn<QString>("userType");
        QTest::addColumn<bool>("agrees");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("error");
        // The seller's row agrees on purpose: consent cannot help, as the form stops before it
        // asks.
        QTest::newRow("a seller") << u"SELLER"_s << true << int(KirimSubmitResult::stopped)
                                  << u"Sotilgan mahsulot tan narxini faqat ega o'zgartira oladi"_s;
        QTest::newRow("the owner declines") << u"OWNER"_s << false << int(KirimSubmitResult::declined) << QString();
        QTest::newRow("the owner agrees") << u"OWNER"_s << true << int(KirimSubmitResult::posted) << QString();
    }
    void soldCostEdits() {
        QFETCH(QString, userType);
        QFETCH(bool, agrees);
        QFETCH(int, result);
        QFETCH(QString, error);
        KfRig rig(KfOptions{.userType = userType});
        KirimLine sold = kfLine(u"a"_s);
        // One piece of this line has been sold and its cost is marked as locked, so a changed cost
        // touches goods that have left the shop.
        sold.costLocked = true;
        sold.soldQuantity = u"1"_s;
        KirimFormArgs args = kfArgs({sold});
        args.revisionGroupId = 12;
        rig.open(args);
        // Changed after the form was opened, from 12000 to 13000, so the form has the old cost to
        // compare with and can tell that it was edited.
        rig.form->line(u"a"_s)->cost = u"13000"_s;
        int asked = 0;
        rig.form->setSoldEditConfirm([&asked, agrees]() -> QCoro::Task<bool> {
            ++asked;
            co_return agrees;
        });
        const auto outcome = rig.submit();
        QCOMPARE(int(outcome.result), result);
        // Declining is a choice and not a mistake, so it ends with a result of its own and leaves
        // no error on the form.
        QCOMPARE(rig.form->error().value_or(QString()), error);
        // The owner is asked exactly once, whatever the answer is. A seller is refused without
        // being asked.
        QCOMPARE(asked, userType == u"OWNER" ? 1 : 0);
        const QString revise = kfGroups + u"/12/revise"_s;
        QCOMPARE(rig.service.count("POST", revise), agrees && userType == u"OWNER" ? 1 : 0);
        // The consent travels in the body, so the service learns that the change of a sold cost
        // was confirmed.
        if (rig.service.count("POST", revise)) QCOMPARE(rig.lastJson(revise)["confirm_sold_edit"].get<bool>(), true);
    }

    // What a seller may type and post follows the shop's two seller flags; an owner is free.
    void theSellersFlags_data() {
        QTest::addColumn<QString>("userType");
        QTest::addColumn<QString>("shopData");
        QTest::addColumn<bool>("cost");
        QTest::addColumn<bool>("sale");
        const QString off = uR"({"seller_can_edit_kirim_price":false,"seller_can_set_selling_price":false})"_s;
        // A shop that sends neither flag leaves the seller free; only an explicit false takes a
        // right away.
        QTest::newRow("seller, flags missing") << u"SELLER"_s << u"{}"_s << true << true;
        QTest::newRow("seller, flags off") << u"SELLER"_s << off << false << false;
        QTest::newRow("owner, flags off") << u"OWNER"_s << off << true << true;
    }
    void theSellersFlags() {
        QFETCH(QString, userType);
        QFETCH(QString, shopData);
        QFETCH(bool, cost);
        QFETCH(bool, sale);
        KfRig rig(KfOptions{.userType = userType, .shopData = Json::parse(shopData.toStdString())});
        KirimLine priced = kfLine(u"a"_s);
        priced.salePrice = u"25000"_s;
        rig.open(kfArgs({priced}));
        QCOMPARE(rig.form->costEditable(), cost);
        QCOMPARE(rig.form->saleEditable(), sale);
        QCOMPARE(rig.submit().result, KirimSubmitResult::posted);
        // A seller without the right still posts the receipt, only without the sale price,
        // although the line came with 25000. The receipt is not refused for it.
        QCOMPARE(rig.lastJson(kfGroups)["items"][0].contains("sale_price"), sale);
    }

    // A form closed while its posting runs ends quietly; the posting's reloads still happen.
    void closedWhilePosting() {
        KfRig rig;
        const QString invoices = kfShop + u"/supplier-invoices"_s;
        rig.service.reply("GET", invoices, Reply::json(200, Json{{"data", Json::array()}}));
        // The reply is held for 1000 ms on the service's clock, which gives the test a moment when
        // the posting is under way and the form can be closed.
        rig.service.reply("POST", kfGroups, Reply::json(201, Json{{"data", {{"id", 1}}}}).after(1000));
        rig.open(kfArgs({kfLine(u"a"_s)}));
        const Subscription watching = rig.container().listen(kirimInvoicesProvider, [] {});
        int emitted = 0;
        QObject::connect(rig.form.get(), &KirimFormController::changed, [&emitted] { ++emitted; });
        std::optional<kirim::KirimSubmitOutcome> outcome;
        // A coroutine that takes the form by value, so its frame holds a reference of its own
        // while the posting runs. It has no captures, as those would live in the lambda object and
        // not in the frame. The outcome is a local of the test, declared before the task.
        auto keep = [](std::shared_ptr<KirimFormController> form,
                       std::optional<kirim::KirimSubmitOutcome>& out) -> QCoro::Task<void> {
            out = co_await form->submit();
        };
        QCoro::Task<void> running = keep(rig.form, outcome);
        // Real time only: a move of the clock would let the held request time out.
        QVERIFY(testkit::waitFor([&rig] { return rig.service.pendingReplies() == 1; }));
        // Taken while the posting is still waiting, so the one load more that is expected below
        // can only come after the reply.
        const int loadedBefore = rig.service.count("GET", invoices);
        rig.form->close();
        const int before = emitted;
        rig.serviceClock.advance(1000);
        QVERIFY(testkit::waitFor([&outcome] { return outcome.has_value(); }));
        rig.tc->settle();
        // The service took the receipt, yet the caller hears "closed" and not "posted", so nothing
        // that follows a success is started for a form that is gone.
        QCOMPARE(outcome->result, KirimSubmitResult::closed);
        // No change is signalled after close(), so a view being torn down is not called back when
        // the reply comes in.
        QCOMPARE(emitted, before);
        // The closed form is left as it was, with its submitting state still set: the end of the
        // posting does not touch it.
        QVERIFY(rig.form->submitting());
        QCOMPARE(rig.service.count("GET", invoices), loadedBefore + 1);
    }
};

// The .moc include below must stay after the class. With Q_OBJECT used in a .cpp file, the
// generated code is compiled as part of it and needs the full class definition.
BEXLORA_TEST(KirimFormControllerTest)
#include "kirim_form_controller_test.moc"
