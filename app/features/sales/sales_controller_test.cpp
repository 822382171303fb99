/*
 * Drives the point of sale's cart, product list and sale recording against a scripted service, and
 * checks both the resulting state and the requests that were sent. Most tests build a
 * salestest::Rig, set the service's replies, fill a cart or read a provider through the rig's
 * container, and then let the rig's clock run until the work has ended. The sale tests build on
 * SaleRig, which has a sale's replies ready and counts the requests a sale causes. Replies must be
 * in place before the load or sale that uses them starts, and a provider is kept watched by
 * holding its Subscription. Two tests go on to restart the program on the same local store, or to
 * lose answers, to follow a sale whose result is unknown.
 */
#include "features/sales/sales_controller.h"

#include "core/state/spawn.h"
#include "features/sales/sales_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// The {id} in the patterns matches whatever sheet the request names, while the recorded request
// keeps its real path. That is how a test can still tell sheet 11 from sheet 12.
const QString salesListsPath = u"api/mobile/shops/3/sales-calc-lists"_s;
const QString salesBatchPattern = u"api/mobile/shops/3/sales-calc-lists/{id}/items/batch"_s;
const QString salesItemsPattern = u"api/mobile/shops/3/sales-calc-lists/{id}/items"_s;
const QString salesProductsPath = u"api/mobile/shops/3/inventory/products"_s;

// Currency 1 is the one the catalog of salesCatalog prices its units in, so a product from here
// can be put into the cart through that catalog. No unit is set; the tests with a default trade
// then get the unit option 7.
sales::PosProduct salesProduct(qint64 id, double price, QString name = u"Cola"_s) {
    sales::PosProduct p;
    p.id = id;
    p.name = std::move(name);
    p.price = price;
    p.currencyId = 1;
    p.currencyCode = u"UZS"_s;
    return p;
}

// The id is the product's own unit option and unitId the unit behind it; cart keys and catalog
// prices use the first. The version comes back as unit_version in the batch body, so changing 2
// here breaks the expected structured line.
sales::ProductUnitOption salesUnit(qint64 id, qint64 unitId, QString name = u"dona"_s) {
    sales::ProductUnitOption u;
    u.id = id;
    u.unitId = unitId;
    u.version = 2;
    u.name = std::move(name);
    u.isSystem = true;
    u.baseUnitsNumerator = u"1"_s;
    u.baseUnitsDenominator = u"1"_s;
    return u;
}

// A price row is unit option, currency, tier, amount. Option 7 has a sale price of 1200 and a
// wholesale price of 1000, option 8 only a sale price, and the second currency has no price, so a
// tier switch shows only on option 7.
sales::ProductTradeCatalog salesCatalog(bool v1 = true) {
    sales::ProductTradeCatalog c;
    c.unitsCurrenciesV1 = v1;
    c.units = {salesUnit(7, 1), salesUnit(8, 5, u"quti"_s)};
    c.prices = {{7, 1, u"sale"_s, u"1200"_s}, {7, 1, u"wholesale"_s, u"1000"_s}, {8, 1, u"sale"_s, u"14000"_s}};
    c.currencies = {{1, u"UZS"_s}, {2, u"USD"_s}};
    return c;
}

Json salesCreated(qint64 id) { return Json{{"data", {{"id", id}, {"name", nullptr}}}}; }

// Gives a null Json when no such request was made, so a missing request shows up as a mismatch in
// the test that asked for its body.
Json salesLastBody(salestest::Rig& rig, QByteArray method, const QString& pattern) {
    const std::optional<testkit::Request> r = rig.service.lastRequest(method, pattern);
    return r ? r->json() : Json();
}

// A selected shop the test fixes.
class SalesFixedShop : public SelectedShopController {
public:
    // build ignores its Ref and watches nothing, so the shop given here stays for the container's
    // whole life.
    explicit SalesFixedShop(std::optional<UserShop> shop) : shop_(std::move(shop)) {}

protected:
    std::optional<UserShop> build(Ref) override { return shop_; }

private:
    std::optional<UserShop> shop_;
};

// Json has no QCOMPARE printer: show both sides when they differ.
bool salesSame(const Json& got, const Json& want) {
    // Printed here because QVERIFY around this call reports only that the result was false, not
    // which values differed.
    if (got == want) return true;
    qWarning().noquote() << "got" << QString::fromStdString(got.dump()) << "want"
                         << QString::fromStdString(want.dump());
    return false;
}

// The list's own first load, started right after it is built.
void salesFirstLoad(salestest::Rig& rig) {
    // Listening builds the list, and the build is what sets off the load. A fresh PosProductsState
    // has loading set, which keeps the wait below from ending before the load has run.
    Subscription keep = rig.container().listen(sales::posProductsProvider, [] {});
    rig.tc->runUntil([&] { return !rig.container().read(sales::posProductsProvider).loading; });
}

// Keys come in cart order, so comparing the result checks the order of the lines as well. A simple
// line reads as its product id, "16"; a structured one as product, unit option and currency,
// "15:7:1".
QStringList salesKeys(const sales::PosCartState& s) {
    QStringList out;
    for (const sales::PosLineKey& k : s.lines.keys()) out << k.toString();
    return out;
}

// ---- recording a sale ----

const QString saleClonePattern = u"api/mobile/shops/3/sales-calc-lists/{id}/clone"_s;
const QString saleListPattern = u"api/mobile/shops/3/sales-calc-lists/{id}"_s;
const QString saleStorePath = u"api/mobile/debts/store/3"_s;

// Two currencies on the live sheet 11 for client 42: sums paid in cash, dollars on credit.
sales::SalePlan salePlan(bool structured) {
    // The plan names the live sheet 11, not a copy. sheetCopy stays empty, which makes recordSale
    // clone the sheet first; a retry fills it in by hand.
    sales::SalePlan plan;
    plan.structured = structured;
    plan.listId = 11;
    plan.clientId = 42;
    plan.currencyId = 1;
    plan.paymentType = u"cash"_s;
    if (structured) {
        // Each entry is currency, total, payment type and paid amount. Currency 1 is paid in full
        // and currency 2 has 0.00 paid of 150.5, so a kept sale has two amounts but only one
        // payment.
        plan.payments =
            QList<sales::CurrencyCheckout>{{1, 120000, u"cash"_s, u"120000.00"_s}, {2, 150.5, u"nasiya"_s, u"0.00"_s}};
        plan.baseAmount = 120000;
    } else {
        // Total and paid amount are equal, so the simple sale leaves nothing owed. Payments stay
        // unset, and the stored body then has no amounts.
        plan.baseAmount = 100;
        plan.paidAmount = 100;
    }
    return plan;
}

// A rig whose sheet copies are 77, sales are debt 501 and whose product list is watched.
struct SaleRig {
    // Both members are built before this body runs, so the product list is already watched when
    // the replies are set. Its load starts on a later turn of the clock, by which time they are in
    // place. That first load is the 1 in the expected product load counts.
    SaleRig() {
        rig.service.reply("POST", saleClonePattern, salestest::Reply::json(201, Json{{"data", {{"id", 77}}}}));
        rig.service.reply("POST", saleStorePath, salestest::Reply::json(201, Json{{"data", {{"debt_id", 501}}}}));
        rig.service.reply("PUT", saleListPattern, salestest::Reply::json(200, Json::object()));
        rig.service.reply("GET", salesProductsPath,
                          salestest::Reply::json(200, Json{{"data", Json::array()}, {"meta", {{"last_page", 1}}}}));
        salesFirstLoad(rig);
    }
    // An empty result from the run becomes the default SaleOutcome: refused, but without a
    // failure. A test that expects a real refusal therefore still has to check the failure to tell
    // the two apart.
    sales::SaleOutcome record(sales::SalePlan plan) {
        const auto outcome = rig.run(sales::recordSale(rig.container(), std::move(plan)));
        rig.settle();
        return outcome.value_or(sales::SaleOutcome{});
    }
    // Clones, stores, sheet assignments and product list loads, once they stopped changing:
    // a reloaded list starts its load on the next turn of the clock.
    QList<int> settledCounts(const QList<int>& expected) {
        // The wait ends as soon as the expected counts are reached, or gives up after 1000 on the
        // clock. It does not fail by itself; the caller compares the returned counts.
        rig.tc->runUntil([&] { return counts() == expected; }, 1000);
        // Runs on past the match so that a request too many still arrives and is counted. Without
        // it a second, unwanted reload would go unnoticed.
        rig.tc->advance(1000);
        rig.settle();
        return counts();
    }
    // The order is fixed: clones, stores, sheet assignments, product loads. The expected lists in
    // the tests rely on these positions, as counts[1] and counts[2] do in recordSaleOutcomes.
    QList<int> counts() const {
        return {rig.service.count("POST", saleClonePattern), rig.service.count("POST", saleStorePath),
                rig.service.count("PUT", saleListPattern), rig.service.count("GET", salesProductsPath)};
    }
    // Reads the local store itself, not the notifier, so it shows what a restarted program would
    // find. A store without the entry reads as an empty array, and its size is then 0.
    Json kept() { return rig.store().read<Json>(u"sales.uncertain_sales"_s).value_or(Json::array()); }

    salestest::Rig rig;
    // Must stay declared after rig: its initializer uses the rig's container, and being destroyed
    // first it lets go of the list while that container still exists. Keeping the list watched is
    // what makes a reload after a sale visible as a request.
    Subscription products = rig.container().listen(sales::posProductsProvider, [] {});
};

}  // namespace

// Makes the enum known to Qt's meta-type system for the result column of recordSaleOutcomes. The
// macro has to stand outside any namespace; the other tables pass their enums as int instead.
Q_DECLARE_METATYPE(sales::SaleResult)

class SalesControllerTest : public QObject {
    Q_OBJECT
private slots:
    // The rows walk down the order of choice: the shop information's currency 7 wins over the
    // shop's 2, then the shop's 2 counts, and with neither the result is 1.
    void defaultCurrency_data() {
        QTest::addColumn<qint64>("infoCurrency");  // 0: none
        QTest::addColumn<qint64>("shopCurrency");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("the shop information's") << qint64(7) << qint64(2) << qint64(7);
        QTest::newRow("the selected shop's") << qint64(0) << qint64(2) << qint64(2);
        QTest::newRow("neither") << qint64(0) << qint64(0) << qint64(1);
    }
    void defaultCurrency() {
        QFETCH(qint64, infoCurrency);
        QFETCH(qint64, shopCurrency);
        QFETCH(qint64, expected);
        ShopInfo info;
        info.id = 3;
        // A 0 in the table leaves the optional unset, so the row tests a missing currency and not
        // a currency whose id is 0.
        if (infoCurrency) info.currencyId = infoCurrency;
        UserShop shop;
        shop.id = 3;
        if (shopCurrency) shop.currency = Currency{shopCurrency, std::nullopt, u"USD"_s};
        // Only the two sources of the currency are overridden, so this test needs neither a rig
        // nor a service. Both shops have the id 3, which the last check expects back from
        // salesShopIdProvider.
        testkit::TestContainer tc(
            {currentShopInfoProvider.overrideWithValue(ApiResult<std::optional<ShopInfo>>(std::optional(info))),
             selectedShopProvider.overrideWith([shop] { return std::make_unique<SalesFixedShop>(shop); })});
        // Held to the end of the test so that the value read below comes from a watched provider
        // that has had time to settle.
        Subscription keep = tc.container().listen(sales::salesDefaultCurrencyIdProvider, [] {});
        tc.settle();
        QCOMPARE(tc.container().read(sales::salesDefaultCurrencyIdProvider), expected);
        QCOMPARE(tc.container().read(sales::salesShopIdProvider), qint64(3));
    }

    void setLineQuantity_data() {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("text");  // empty: unchanged (none)
        QTest::newRow("2.50 stored as 2.5") << 2.50 << true << u"2.5"_s;
        QTest::newRow("whole") << 3.0 << true << u"3"_s;
        // A quantity that only rounds to 0 is ignored and the line stays, while an exact 0 removes
        // it, as two rows further down show. Treating both alike would delete a line over a
        // rounding.
        QTest::newRow("rounds to 0 at 6 places") << 0.0000004 << true << QString();
        QTest::newRow("15 integer digits") << 1e15 << true << QString();
        QTest::newRow("not a number") << qQNaN() << true << QString();
        QTest::newRow("0 removes") << 0.0 << false << QString();
        QTest::newRow("negative removes") << -1.0 << false << QString();
    }
    void setLineQuantity() {
        QFETCH(double, quantity);
        QFETCH(bool, kept);
        QFETCH(QString, text);
        salestest::Rig rig;
        // The line starts at quantity 1 without a quantity text. An empty text after the call
        // therefore means that the new quantity was ignored, which the rows write as an empty
        // string.
        rig.cart().increment(salesProduct(5, 100));
        rig.cart().setLineQuantity(qint64(5), quantity);
        const sales::PosCartLine* line = rig.cart().state().lines.find(qint64(5));
        QCOMPARE(line != nullptr, kept);
        // A removed line has nothing left to compare; its absence was the whole check.
        if (!line) return;
        QCOMPARE(line->quantityText.value_or(QString()), text);
        // Skipped for ignored values, since the line then keeps its old quantity and not the one
        // from the table.
        if (!text.isEmpty()) QCOMPARE(line->quantity, quantity);
    }

    // Follows one product through the cart's key rules. selectTrade answers with an error text or
    // with none, so a negated call means that the line was accepted.
    void structuredLinesReplaceOrMove() {
        salestest::Rig rig;
        sales::PosCartNotifier& cart = rig.cart();
        const sales::ProductTradeCatalog catalog = salesCatalog();
        const sales::PosProduct cola = salesProduct(15, 1200);
        QVERIFY(cart.addDefaultTrade(cola, catalog));
        cart.increment(salesProduct(16, 500, u"Non"_s));
        QCOMPARE(salesKeys(cart.state()), (QStringList{u"15:7:1"_s, u"16"_s}));
        // The same unit and currency again: quantity replaced in place.
        QVERIFY(!cart.selectTrade(cola, {salesUnit(7, 1), 1, u"4"_s, u"1100"_s}, catalog));
        // Same product, unit option and currency give the same key, so there are still two lines
        // and the edited one is still first.
        QCOMPARE(salesKeys(cart.state()), (QStringList{u"15:7:1"_s, u"16"_s}));
        QCOMPARE(cart.state().lines.find(u"15:7:1"_s)->quantity, 4.0);
        // The price typed in was 1100, yet the line still knows the catalog's sale price of 1200.
        // The two are kept apart, so a hand price does not overwrite the price it departs from.
        QCOMPARE(cart.state().lines.find(u"15:7:1"_s)->salePriceText, std::optional<QString>(u"1200"_s));
        // Edited through the picker: the line leaves its place and comes last.
        QVERIFY(
            !cart.selectTrade(cola, {salesUnit(8, 5), 1, u"1"_s, u"14000"_s}, catalog, sales::PosLineKey(u"15:7:1"_s)));
        // Moving from option 7 to option 8 changes the key from 15:7:1 to 15:8:1. The replaced key
        // is gone, so the edit does not leave the product in the cart twice.
        QCOMPARE(salesKeys(cart.state()), (QStringList{u"16"_s, u"15:8:1"_s}));
        // A simple line of the same product stands beside it.
        cart.increment(cola);
        QCOMPARE(salesKeys(cart.state()), (QStringList{u"16"_s, u"15:8:1"_s, u"15"_s}));
        // Product 15 now has a structured line of 1 and a simple line of 1. The answer is 1 and
        // not 2, because qtyFor leaves the structured line out.
        QCOMPARE(cart.state().qtyFor(15), 1.0);
    }

    // Each row has one fault and is valid otherwise, so the expected text can come from that fault
    // alone. A comma is refused too: quantities and prices are decimal texts with a point,
    // whatever the user's locale.
    void selectTradeRefusals_data() {
        QTest::addColumn<bool>("v1");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("error");
        const QString format = u"Positive decimal with at most six places required"_s;
        QTest::newRow("no structured units") << false << u"1"_s << u"5"_s << u"Capability not enabled"_s;
        QTest::newRow("seven places") << true << u"1.0000001"_s << u"5"_s << format;
        QTest::newRow("zero price") << true << u"1"_s << u"0"_s << format;
        QTest::newRow("comma") << true << u"1,5"_s << u"5"_s << format;
    }
    void selectTradeRefusals() {
        QFETCH(bool, v1);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, error);
        salestest::Rig rig;
        const std::optional<QString> refused =
            rig.cart().selectTrade(salesProduct(15, 1), {salesUnit(7, 1), 1, quantity, price}, salesCatalog(v1));
        QCOMPARE(refused, std::optional<QString>(error));
        // A refusal must not leave half a line behind; the cart is as empty as it started.
        QVERIFY(rig.cart().state().lines.isEmpty());
    }

    // Covers the default trade when there is a price for the tier, when the price is zero, and
    // when the product's unit is not in the catalog.
    void defaultTradeAtTheTierPrice() {
        salestest::Rig rig;
        sales::PosCartNotifier& cart = rig.cart();
        const sales::ProductTradeCatalog catalog = salesCatalog();
        cart.setWholesale(true);
        // The cart is set to wholesale, so the price is option 7's 1000 and not its sale price of
        // 1200. The price comes from the catalog; the product's own price of 1 plays no part.
        QCOMPARE(cart.tierPriceFor(salesProduct(15, 1), catalog), std::optional<QString>(u"1000"_s));
        QVERIFY(cart.addDefaultTrade(salesProduct(15, 1), catalog));
        QCOMPARE(cart.state().lines.at(0).second.unitPriceText, std::optional<QString>(u"1000"_s));
        sales::ProductTradeCatalog free = catalog;
        // The only price left is a sale price of 0.000. It is a well-formed decimal, but it gives
        // no line, so nothing is sold for free by default.
        free.prices = {{7, 1, u"sale"_s, u"0.000"_s}};
        QVERIFY(!cart.addDefaultTrade(salesProduct(16, 1), free));
        sales::PosProduct boxed = salesProduct(17, 1);
        boxed.unitId = 9;  // no such unit in the catalog
        QVERIFY(!cart.addDefaultTrade(boxed, catalog));
        // Of the three attempts only the first left a line; the two refused ones changed nothing.
        QCOMPARE(cart.state().count(), 1);
    }

    void tierSwitchDropsHandPrices() {
        salestest::Rig rig;
        sales::PosCartNotifier& cart = rig.cart();
        cart.increment(salesProduct(5, 100));
        // The return value is the price before the change, 100, which a caller can use to undo the
        // edit.
        QCOMPARE(cart.setLinePrice(qint64(5), 80), std::optional<double>(100));
        // The hand price of 80 against the list price of 100 gives (100 - 80) / 100, a discount of
        // 20 percent.
        QCOMPARE(cart.state().lines.at(0).second.discountPercent(), 20.0);
        cart.setWholesale(true);
        const sales::PosCartLine& line = cart.state().lines.at(0).second;
        QVERIFY(!line.priceOverride);
        QVERIFY(line.wholesale);
        // The hand price of 80 is gone after the switch. The product was built without a wholesale
        // price, and the line falls back to its ordinary 100.
        QCOMPARE(line.unitPrice(), 100.0);
    }

    void setLinePriceRefusals_data() {
        QTest::addColumn<bool>("structured");
        QTest::addColumn<double>("price");
        QTest::newRow("zero") << false << 0.0;
        QTest::newRow("infinite") << false << qInf();
        QTest::newRow("below a cent on a simple line") << false << 0.004;
        QTest::newRow("below 1e-6 on a structured line") << true << 1e-7;
    }
    void setLinePriceRefusals() {
        QFETCH(bool, structured);
        QFETCH(double, price);
        salestest::Rig rig;
        sales::PosCartNotifier& cart = rig.cart();
        if (structured)
            QVERIFY(cart.addDefaultTrade(salesProduct(15, 1), salesCatalog()));
        else
            cart.increment(salesProduct(15, 100));
        // A copy of the whole state, so the last check also catches a side effect other than the
        // price, such as an override flag set for a refused price.
        const sales::PosCartState before = cart.state();
        QCOMPARE(cart.setLinePrice(before.lines.at(0).first, price), std::nullopt);
        QCOMPARE(cart.state(), before);
    }

    // Carts are kept per client id, and each one watches the shop by itself. Checking the walk-in
    // cart 0 and client 42's cart shows that the change of shop reaches both.
    void shopChangeEmptiesEveryCart() {
        salestest::Rig rig;
        rig.cart(0).increment(salesProduct(5, 100));
        rig.cart(42).increment(salesProduct(6, 100));
        rig.container().notifier(salestest::testShopProvider).set(4);
        // The carts are rebuilt after the shop has changed, not inside the call that changes it,
        // so they get time before they are read.
        rig.settle();
        QVERIFY(rig.cart(0).state().lines.isEmpty());
        QVERIFY(rig.cart(42).state().lines.isEmpty());
    }

    // The products come in as 6 then 5, the reverse of the cart. The cart must keep its own order
    // and take only the fresher product data, here a stock of 3 for product 5.
    void refreshProductsKeepsKeysAndOrder() {
        salestest::Rig rig;
        sales::PosCartNotifier& cart = rig.cart();
        cart.increment(salesProduct(5, 100));
        cart.increment(salesProduct(6, 200));
        sales::PosProduct fresher = salesProduct(5, 100);
        fresher.stock = 3;
        fresher.tracksStock = true;
        cart.refreshProducts({salesProduct(6, 200), fresher});
        QCOMPARE(salesKeys(cart.state()), (QStringList{u"5"_s, u"6"_s}));
        QCOMPARE(cart.state().lines.at(0).second.product.stock, 3.0);
    }

    // Two simple lines reach the same quantity, 2.5, in two ways: one with its text kept and one
    // with only the number. The request must show that difference.
    void prepareSimpleCart() {
        salestest::Rig rig;
        rig.service.reply("POST", salesListsPath, salestest::Reply::json(201, salesCreated(11)));
        rig.service.reply("PUT", salesBatchPattern, salestest::Reply::json(200, Json::object()));
        sales::PosCartNotifier& cart = rig.cart(42);
        cart.increment(salesProduct(5, 1200));
        // Unlike setQty below, this keeps the quantity as text, "2.5", and that text is what the
        // expression and the quantity field are sent with.
        cart.setLineQuantity(qint64(5), 2.5);
        sales::PosProduct loose = salesProduct(6, 12.5, u"Non"_s);
        cart.increment(loose);
        cart.setQty(loose, 2.5);  // a quantity without its text
        const auto args = rig.run(cart.prepareSaleArgs(3, 42, u"Ali"_s, std::nullopt));
        // The outer optional tells whether the task finished and the inner one whether there are
        // args. Both must be checked before the double dereference; the other preparation tests do
        // the same.
        QVERIFY(args && *args);
        QCOMPARE((*args)->listId, std::optional<qint64>(11));
        // 2.5 * 1200 = 3000 and 2.5 * 12.5 = 31.25, together 3031.25.
        QCOMPARE((*args)->total, 3031.25);
        QCOMPARE((*args)->clientName, std::optional<QString>(u"Ali"_s));
        QCOMPARE((*args)->items.size(), 2);
        QCOMPARE((*args)->items[1].id, qint64(1));  // local items: id = position
        // Without a quantity text the number is written with two decimals, so 2.5 becomes 2.50,
        // and the fractional price 12.5 becomes 12.50.
        QCOMPARE((*args)->items[1].expression, u"2.50*12.50"_s);
        QCOMPARE(cart.state().activeListId, std::optional<qint64>(11));
        QVERIFY(!cart.state().preparing);

        const Json body = salesLastBody(rig, "PUT", salesBatchPattern);
        // A cart that was not switched to wholesale is sent as the retail tier.
        QVERIFY(salesSame(body["price_tier"], Json("retail")));
        QVERIFY(salesSame(body["structured_units_aware"], Json(true)));
        // The line with a text sends "2.5" unchanged, in the expression and as a string quantity.
        // The whole price 1200 is written without decimals.
        const Json first{{"expression", "2.5*1200"}, {"label", "Cola"},  {"result", 3000.0}, {"position", 0},
                         {"product_id", 5},          {"quantity", "2.5"}};
        QVERIFY(salesSame(body["items"][0], first));
        // The second line has no quantity text, so its quantity goes out as a JSON number and not
        // as a string.
        QVERIFY(salesSame(body["items"][1]["quantity"], Json(2.5)));
        // A cart of simple lines alone sends no currency per line. Once a structured line is
        // present the simple ones carry it as well, as the structured cart test shows.
        QVERIFY(!body["items"][1].contains("currency_id"));
        // The args were built from the cart itself; the sheet's lines are not fetched back when
        // there is no structured line among them.
        QCOMPARE(rig.service.requests("GET", salesItemsPattern).size(), 0);
    }

    void simpleExpressionWithoutTexts() {
        salestest::Rig rig;
        rig.service.reply("POST", salesListsPath, salestest::Reply::json(201, salesCreated(11)));
        rig.service.reply("PUT", salesBatchPattern, salestest::Reply::json(200, Json::object()));
        sales::PosCartNotifier& cart = rig.cart();
        // The product is not in the cart yet: setQty adds the line and leaves the quantity without
        // a text.
        cart.setQty(salesProduct(5, 1200), 2.5);
        QVERIFY(rig.run(cart.prepareSaleArgs(3)).value_or(std::nullopt));
        const Json item = salesLastBody(rig, "PUT", salesBatchPattern)["items"][0];
        // The two factors are written by different rules: the quantity 2.5 gets two decimals,
        // while the whole price 1200 gets none.
        QVERIFY(salesSame(item["expression"], Json("2.50*1200")));
        QVERIFY(salesSame(item["quantity"], Json(2.5)));
    }

    void prepareStructuredWholesaleCart() {
        salestest::Rig rig;
        rig.service.reply("POST", salesListsPath, salestest::Reply::json(201, salesCreated(11)));
        rig.service.reply("PUT", salesBatchPattern, salestest::Reply::json(200, Json::object()));
        // The second line is served without unit fields, as a simple line. The ids 901 and 902
        // differ from any position in the cart, so finding 901 in the args proves that the items
        // came from this answer.
        const Json served{{"data",
                           {{{"id", 901},
                             {"expression", "1*1000"},
                             {"result", 1000},
                             {"product_unit_id", 7},
                             {"base_unit_id", 7},
                             {"base_quantity", "1"}},
                            {{"id", 902}, {"expression", "1*100"}, {"result", 100}}}}};
        rig.service.reply("GET", salesItemsPattern, salestest::Reply::json(200, served));
        sales::PosCartNotifier& cart = rig.cart();
        // Must come before the hand price further down: switching the tier drops hand prices, and
        // the discount expected at the end would be lost.
        cart.setWholesale(true);
        QVERIFY(cart.addDefaultTrade(salesProduct(15, 1), salesCatalog()));
        cart.increment(salesProduct(16, 120));
        QVERIFY(cart.setLinePrice(qint64(16), 100));
        const auto args = rig.run(cart.prepareSaleArgs(3));
        QVERIFY(args && *args);
        QCOMPARE((*args)->items.size(), 2);
        // With a structured line in the cart the items are read back from the service. They then
        // carry its ids and its base quantity, which the cart alone does not supply here.
        QCOMPARE((*args)->items[0].id, qint64(901));
        QCOMPARE((*args)->items[0].baseQuantity, std::optional<QString>(u"1"_s));

        const Json body = salesLastBody(rig, "PUT", salesBatchPattern);
        QVERIFY(salesSame(body["price_tier"], Json("wholesale")));
        // The wholesale text "1000" is used for the price. Unit option, unit version and currency
        // travel with the line, so the service can tell when the unit has changed since and answer
        // 409.
        const Json unitLine{{"expression", "1*1000"}, {"label", "Cola"},     {"result", 1000.0}, {"position", 0},
                            {"product_id", 15},       {"quantity", "1"},     {"currency_id", 1}, {"product_unit_id", 7},
                            {"unit_version", 2},      {"unit_price", "1000"}};
        QVERIFY(salesSame(body["items"][0], unitLine));
        // The simple line carries its currency here because it shares the sheet with a structured
        // one.
        QVERIFY(salesSame(body["items"][1]["currency_id"], Json(1)));
        // A hand price is written as "100.0", while an untouched whole price has no decimals, as
        // in "2.5*1200" for the simple cart.
        QVERIFY(salesSame(body["items"][1]["expression"], Json("1*100.0")));
        // From 120 down to 100 is 20 / 120 = 16.666..., sent rounded to 16.67.
        QVERIFY(salesSame(body["items"][1]["discount_percent"], Json(16.67)));
    }

    // Both statuses count as a lost sheet and lead to the same replacement.
    void lostSheetIsReplacedOnce_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("not found") << 404;
        QTest::newRow("gone") << 410;
    }
    void lostSheetIsReplacedOnce() {
        QFETCH(int, status);
        salestest::Rig rig;
        // The first sheet created is 11 and the second 12, so the id in the args tells whether a
        // replacement was made.
        rig.service.sequence(
            "POST", salesListsPath,
            {salestest::Reply::json(201, salesCreated(11)), salestest::Reply::json(201, salesCreated(12))});
        // The answers in order: the first preparation fills sheet 11, the second finds 11 lost,
        // and its retry fills sheet 12.
        rig.service.sequence("PUT", salesBatchPattern,
                             {salestest::Reply::json(200, Json::object()), salestest::Reply::empty(status),
                              salestest::Reply::json(200, Json::object())});
        sales::PosCartNotifier& cart = rig.cart();
        cart.increment(salesProduct(5, 100));
        QVERIFY(rig.run(cart.prepareSaleArgs(3)).value_or(std::nullopt));
        // Cancelled checkout, sold again: the sheet is reused, but the server lost it.
        const auto again = rig.run(cart.prepareSaleArgs(3));
        QVERIFY(again && *again);
        QCOMPARE((*again)->listId, std::optional<qint64>(12));
        QCOMPARE(cart.state().activeListId, std::optional<qint64>(12));
        const QList<testkit::Request> batches = rig.service.requests("PUT", salesBatchPattern);
        // One batch for the first sale and two for the second. A fourth would mean that the
        // replacement had been repeated.
        QCOMPARE(batches.size(), 3);
        QVERIFY(batches[1].path.contains(u"/11/"_s));
        QVERIFY(batches[2].path.contains(u"/12/"_s));
    }

    // The reused column decides whether an earlier preparation has already left a sheet in the
    // cart. Only then does a lost sheet lead to a second try; a new sheet that answers 404 is a
    // plain failure.
    void preparationFailureCodes_data() {
        QTest::addColumn<bool>("reused");
        QTest::addColumn<int>("status");  // 0: the connection breaks
        QTest::addColumn<QString>("code");
        QTest::newRow("unit changed") << false << 409 << u"unit_stale"_s;
        QTest::newRow("no connection") << false << 0 << u"offline"_s;
        QTest::newRow("server error") << false << 500 << u"prepare_failed"_s;
        QTest::newRow("a new sheet is not retried") << false << 404 << u"prepare_failed"_s;
        QTest::newRow("the retry failing too") << true << 410 << u"prepare_failed"_s;
    }
    void preparationFailureCodes() {
        QFETCH(bool, reused);
        QFETCH(int, status);
        QFETCH(QString, code);
        salestest::Rig rig;
        rig.service.sequence(
            "POST", salesListsPath,
            {salestest::Reply::json(201, salesCreated(11)), salestest::Reply::json(201, salesCreated(12))});
        // Status 0 stands for a broken connection, which has no HTTP status and must end in the
        // offline code.
        const salestest::Reply failing = status ? salestest::Reply::empty(status) : salestest::Reply::disconnect();
        if (reused)
            rig.service.sequence("PUT", salesBatchPattern,
                                 {salestest::Reply::json(200, Json::object()), failing, failing});
        else
            rig.service.reply("PUT", salesBatchPattern, failing);
        sales::PosCartNotifier& cart = rig.cart();
        cart.increment(salesProduct(5, 100));
        // Leaves sheet 11 in the cart, so the preparation under test starts by reusing it.
        if (reused) QVERIFY(rig.run(cart.prepareSaleArgs(3)).value_or(std::nullopt));
        // Empty for a new cart and 11 for a reused one. The check after the failure expects the
        // same value: a sheet that could not be filled, even the replacement 12, does not become
        // the active one.
        const std::optional<qint64> sheetBefore = cart.state().activeListId;
        const auto args = rig.run(cart.prepareSaleArgs(3));
        QVERIFY(args);
        QVERIFY(!*args);
        QCOMPARE(cart.state().errorMessage, std::optional<QString>(code));
        // The flag must be cleared on failure too. While it is set another preparation does
        // nothing, so the seller could not try again.
        QVERIFY(!cart.state().preparing);
        QCOMPARE(cart.state().activeListId, sheetBefore);
        // A line change clears the code.
        cart.increment(salesProduct(5, 100));
        QVERIFY(!cart.state().errorMessage);
    }

    // An empty cart must not even create a sheet, hence the check that no request of any kind was
    // made.
    void emptyCartPreparesNothing() {
        salestest::Rig rig;
        const auto args = rig.run(rig.cart().prepareSaleArgs(3));
        QVERIFY(args && !*args);
        QVERIFY(rig.service.requests().isEmpty());
    }

    // Re-sending prices reports failure only through its empty result. It leaves errorMessage
    // alone, unlike prepareSale, which writes its code there.
    void resyncFailureGivesNone() {
        salestest::Rig rig;
        rig.service.reply("PUT", salesBatchPattern, salestest::Reply::empty(500));
        rig.cart().increment(salesProduct(5, 100));
        const auto items = rig.run(rig.cart().resyncPrices(3, 11));
        QVERIFY(items && !*items);
        QVERIFY(!rig.cart().state().errorMessage);
    }

    // Two searches run at once and the older one answers last; its answer must not replace the
    // newer list.
    void newestProductLoadWins() {
        salestest::Rig rig;
        const Json slow{{"data", {{{"id", 1}, {"name", "Old"}}}}, {"meta", {{"last_page", 1}}}};
        const Json fast{{"data", {{{"id", 2}, {"name", "Tea"}}}}, {"meta", {{"last_page", 3}, {"total", 120}}}};
        // The reply for "old" is held back for 500 on the service's clock while "tea" is answered
        // at once, which makes them arrive in reverse order. Other searches, such as the first
        // load's empty one, get an empty list.
        rig.service.handle("GET", salesProductsPath, [slow, fast](const testkit::Request& r) {
            const QString search = r.queryValue(u"search"_s);
            if (search == u"old") return salestest::Reply::json(200, slow).after(500);
            if (search == u"tea") return salestest::Reply::json(200, fast);
            return salestest::Reply::json(200, Json{{"data", Json::array()}});
        });
        salesFirstLoad(rig);
        sales::PosProductsController& list = rig.container().notifier(sales::posProductsProvider);
        list.setSearch(u"old"_s);
        // Given with blanks around it: the request must carry "tea", and the same word without
        // blanks later counts as no change.
        list.setSearch(u" tea "_s);
        rig.tc->runUntil([&] { return !rig.container().read(sales::posProductsProvider).loading; });
        // The older search answers last.
        rig.serviceClock.advance(500);
        rig.settle();
        // Proves that the late answer really was delivered. Without this check the test would also
        // pass if the old reply were still waiting.
        QCOMPARE(rig.service.pendingReplies(), 0);
        const sales::PosProductsState s = rig.container().read(sales::posProductsProvider);
        QCOMPARE(s.items.size(), 1);
        QCOMPARE(s.items[0].id, qint64(2));
        QCOMPARE(s.lastPage, 3);
        QVERIFY(!s.loading);
        const std::optional<testkit::Request> last = rig.service.lastRequest("GET", salesProductsPath);
        QCOMPARE(last->queryValue(u"search"_s), u"tea"_s);
        QCOMPARE(last->queryValue(u"include"_s), u"trade_catalog"_s);
        // The same search after trimming asks nothing.
        list.setSearch(u"tea"_s);
        rig.settle();
        // The first load, "old" and "tea" make three; the repeated search added none.
        QCOMPARE(rig.service.requests("GET", salesProductsPath).size(), 3);
    }

    // A next page is added to the list, while a failed reload keeps the items and only reports its
    // error, so the seller is not left with an empty page.
    void nextPageAppendsAndFailureKeepsItems() {
        salestest::Rig rig;
        const Json page1{{"data", {{{"id", 1}}}}, {"meta", {{"current_page", 1}, {"last_page", 2}}}};
        const Json page2{{"data", {{{"id", 2}}}}, {"meta", {{"current_page", 2}, {"last_page", 2}}}};
        // One answer per request, in order: page 1, page 2, then the failure for the reload. An
        // unexpected request would use up the failure early and upset the checks below.
        rig.service.sequence("GET", salesProductsPath,
                             {salestest::Reply::json(200, page1), salestest::Reply::json(200, page2),
                              salestest::Reply::json(500, Json::object())});
        salesFirstLoad(rig);
        sales::PosProductsController& list = rig.container().notifier(sales::posProductsProvider);
        rig.run(list.load(false));
        QCOMPARE(rig.container().read(sales::posProductsProvider).items.size(), 2);
        rig.run(list.load(false));  // no page left: no request
        QCOMPARE(rig.service.requests("GET", salesProductsPath).size(), 2);
        // Changing the filter starts again from the first page. This load gets the 500.
        list.toggleInStock();
        rig.tc->runUntil([&] { return !rig.container().read(sales::posProductsProvider).loading; });
        const sales::PosProductsState s = rig.container().read(sales::posProductsProvider);
        // Both old items are still there, although the filter has already switched. The list shown
        // can thus be from before the filter when an error is set.
        QCOMPARE(s.items.size(), 2);
        QVERIFY(s.error);
        QVERIFY(s.inStockOnly);
        const std::optional<testkit::Request> last = rig.service.lastRequest("GET", salesProductsPath);
        QCOMPARE(last->queryValue(u"in_stock"_s), u"true"_s);
        // Page 1 and not 3: the toggle's load is a reset and does not continue from the two pages
        // already loaded.
        QCOMPARE(last->queryValue(u"page"_s), u"1"_s);
    }

    // The statistics list 7, 9, 5 and 6. Product 9 was bought 0 times and is left out, so 7, 5 and
    // 6 are asked for. The service knows only 5 and 7 and answers in its own order; the result
    // must be 7, 5.
    void frequentProductsInStatisticsOrder() {
        salestest::Rig rig;
        const QString stats = u"api/mobile/shops/3/clients/{id}/product-stats"_s;
        rig.service.reply("GET", stats,
                          salestest::Reply::json(200, Json{{"data",
                                                            {{{"product_id", 7}, {"times_bought", 4}},
                                                             {{"product_id", 9}, {"times_bought", 0}},
                                                             {{"product_id", 5}, {"times_bought", 2}},
                                                             {{"product_id", 6}, {"times_bought", 1}}}}}));
        rig.service.reply("GET", salesProductsPath,
                          salestest::Reply::json(200, Json{{"data", {{{"id", 5}}, {{"id", 7}}}}}));
        const AsyncValue<QList<sales::PosProduct>> products =
            rig.tc->waitForSettled(sales::clientFrequentProductsProvider(42));
        QVERIFY(products.hasValue());
        QList<qint64> ids;
        for (const sales::PosProduct& p : products.value()) ids << p.id;
        // Product 6 is silently dropped because the service did not return it, and the order is
        // that of the statistics, not of the answer.
        QCOMPARE(ids, (QList<qint64>{7, 5}));
        const std::optional<testkit::Request> list = rig.service.lastRequest("GET", salesProductsPath);
        QCOMPARE(list->queryValue(u"ids"_s), u"7,5,6"_s);
        // Asks for a page large enough for the requested ids, so that paging does not cut any of
        // them off.
        QCOMPARE(list->queryValue(u"per_page"_s), u"100"_s);
    }

    // With no product bought there are no ids to ask for. The provider must then end with an empty
    // list and send no product request.
    void noFrequentProductsWithoutPurchases() {
        salestest::Rig rig;
        rig.service.reply("GET", u"api/mobile/shops/3/clients/{id}/product-stats"_s,
                          salestest::Reply::json(200, Json{{"data", {{{"product_id", 7}, {"times_bought", 0}}}}}));
        const AsyncValue<QList<sales::PosProduct>> products =
            rig.tc->waitForSettled(sales::clientFrequentProductsProvider(42));
        QVERIFY(products.hasValue() && products.value().isEmpty());
        QVERIFY(rig.service.requests("GET", salesProductsPath).isEmpty());
    }

    // A 405 means that the service has no such route, which counts as a client without statistics.
    // A 500 is a real error and must stay a failure, so the two may not be merged.
    void missingStatisticsRouteGivesNoStatistics() {
        salestest::Rig rig;
        rig.service.reply("GET", u"api/mobile/shops/3/clients/{id}/product-stats"_s, salestest::Reply::empty(405));
        sales::PosProductRepository& repo = rig.container().read(sales::posProductRepositoryProvider);
        const auto stats = rig.run(repo.clientStats(3, 42));
        QVERIFY(stats && stats->isSuccess() && stats->data().isEmpty());
        rig.service.reply("GET", u"api/mobile/shops/3/clients/{id}/product-stats"_s, salestest::Reply::empty(500));
        const auto failed = rig.run(repo.clientStats(3, 42));
        QVERIFY(failed && failed->isFailure());
    }

    // The demo service answers the whole road from the list to a prepared sheet.
    void demoShopSellsFromItsWarehouse() {
        // The argument switches the rig to the demo service, so no replies are set here; its own
        // products, sheets and statistics answer.
        salestest::Rig rig(true);
        rig.selectShop(1);
        QCOMPARE(rig.container().read(sales::salesShopIdProvider), qint64(1));
        salesFirstLoad(rig);
        const sales::PosProductsState list = rig.container().read(sales::posProductsProvider);
        // One full page of the demo's products. The check after it makes sure that there is more
        // than one page to scroll through.
        QCOMPARE(list.items.size(), 50);
        QVERIFY(list.lastPage > 1);
        const sales::PosProduct& first = list.items.at(0);
        const std::optional<sales::ProductTradeCatalog> catalog = sales::ProductTradeCatalog::fromProduct(first);
        QVERIFY(catalog && catalog->unitsCurrenciesV1);

        sales::PosProductRepository& repo = rig.container().read(sales::posProductRepositoryProvider);
        const auto found = rig.run(repo.lookupByCode(*first.code, 1));
        QVERIFY(found && found->isSuccess());
        QCOMPARE(found->data().id, first.id);
        const auto stats = rig.run(repo.clientStats(1, 1));
        QVERIFY(stats && stats->isSuccess() && !stats->data().isEmpty());

        sales::PosCartNotifier& cart = rig.cart();
        QVERIFY(cart.addDefaultTrade(first, *catalog));
        // Stands beside the unit line as a simple one, so the sheet is a mixed one.
        cart.increment(list.items.at(1));
        const auto args = rig.run(cart.prepareSaleArgs(1));
        QVERIFY(args && *args);
        QCOMPARE((*args)->items.size(), 2);
        QVERIFY((*args)->items[0].isUnitLine());
        // The base unit comes from the lines the service sends back, so this also shows that the
        // demo service fills it in.
        QVERIFY((*args)->items[0].baseUnitId);
        // Sold again after a cancelled checkout: the same sheet is rewritten.
        const auto again = rig.run(cart.prepareSaleArgs(1));
        QVERIFY(again && *again);
        QCOMPARE((*again)->listId, (*args)->listId);
        // Two preparations but one created sheet: the second rewrote the lines of the first.
        QCOMPARE(rig.service.requests("POST", u"api/mobile/shops/1/sales-calc-lists"_s).size(), 1);
    }

    // An empty array with status 200 is not a product. The lookup must turn it into a failure of
    // kind unknown instead of answering with an empty product.
    void lookupNeedsAnObject() {
        salestest::Rig rig;
        const QString lookup = u"api/mobile/shops/3/inventory/products/lookup"_s;
        rig.service.reply("GET", lookup, salestest::Reply::json(200, Json{{"data", Json::array()}}));
        sales::PosProductRepository& repo = rig.container().read(sales::posProductRepositoryProvider);
        const auto r = rig.run(repo.lookupByCode(u" 4780001 "_s, 3));
        QVERIFY(r && r->isFailure());
        QCOMPARE(r->failure().kind, ApiFailureKind::unknown);
        // The code was passed with blanks on both sides, as a scanner or a typist may leave them,
        // and is sent trimmed.
        QCOMPARE(rig.service.lastRequest("GET", lookup)->queryValue(u"code"_s), u"4780001"_s);
    }
    // One sale through each way it can end: what was sent, what it reloaded, what it kept.
    void recordSaleOutcomes_data() {
        QTest::addColumn<bool>("structured");
        QTest::addColumn<QString>("clone");  // "ok" or "fails"
        QTest::addColumn<int>("store");      // the store's status; 0: the connection breaks
        QTest::addColumn<sales::SaleResult>("result");
        QTest::addColumn<QList<int>>("counts");  // clones, stores, assignments, product loads
        QTest::addColumn<int>("kept");
        using R = sales::SaleResult;
        // The product loads count the first load as well: 2 means that the sale reloaded the list,
        // 1 that it did not. Only a recorded sale assigns the sheet and reloads.
        QTest::newRow("recorded") << true << u"ok"_s << 201 << R::recorded << QList<int>{1, 1, 1, 2} << 0;
        QTest::newRow("simple sale recorded") << false << u"ok"_s << 201 << R::recorded << QList<int>{1, 1, 1, 2} << 0;
        QTest::newRow("refused") << true << u"ok"_s << 422 << R::refused << QList<int>{1, 1, 0, 1} << 0;
        QTest::newRow("no answer") << true << u"ok"_s << 0 << R::uncertain << QList<int>{1, 1, 0, 1} << 1;
        // The same 500 leaves a structured sale uncertain but a simple one refused, as a later row
        // shows. Only a broken connection makes both kinds uncertain.
        QTest::newRow("server error") << true << u"ok"_s << 500 << R::uncertain << QList<int>{1, 1, 0, 1} << 1;
        QTest::newRow("simple sale without an answer")
            << false << u"ok"_s << 0 << R::uncertain << QList<int>{1, 1, 0, 1} << 1;
        QTest::newRow("simple sale refused") << false << u"ok"_s << 500 << R::refused << QList<int>{1, 1, 0, 1} << 0;
        // The store would answer 201, but its count is 0: without a copy nothing is sent, and
        // nothing is kept either.
        QTest::newRow("copy fails") << true << u"fails"_s << 201 << R::cloneFailed << QList<int>{1, 0, 0, 1} << 0;
    }
    void recordSaleOutcomes() {
        QFETCH(bool, structured);
        QFETCH(QString, clone);
        QFETCH(int, store);
        QFETCH(sales::SaleResult, result);
        QFETCH(QList<int>, counts);
        QFETCH(int, kept);
        SaleRig f;
        // Replaces the successful clone reply that SaleRig has set; the store's reply is replaced
        // the same way below.
        if (clone == u"fails")
            f.rig.service.reply("POST", saleClonePattern, salestest::Reply::json(500, Json{{"message", "Down"}}));
        if (store != 201)
            f.rig.service.reply(
                "POST", saleStorePath,
                store ? salestest::Reply::json(store, Json{{"message", "Yopiq"}}) : salestest::Reply::disconnect());
        const sales::SaleOutcome outcome = f.record(salePlan(structured));
        QCOMPARE(outcome.result, result);
        QCOMPARE(outcome.debtId, result == sales::SaleResult::recorded ? std::optional<qint64>(501) : std::nullopt);
        // A failure goes with every result except recorded, including a copy that failed.
        QCOMPARE(outcome.failure.has_value(), result != sales::SaleResult::recorded);
        if (store == 422) QCOMPARE(outcome.failure->message, u"Yopiq"_s);
        // A structured sale still on its copy, and any uncertain one, keeps it for a retry.
        const bool onCopy =
            (structured && result == sales::SaleResult::recorded) || result == sales::SaleResult::uncertain;
        // A simple sale that was recorded gives no copy, since there is nothing to retry. A
        // refused one gives none either, so that the next attempt makes a new copy.
        QCOMPARE(outcome.sheetCopy, onCopy ? std::optional<qint64>(77) : std::nullopt);
        // The expected counts are passed in only to end the wait early; the comparison uses what
        // was really counted.
        QCOMPARE(f.settledCounts(counts), counts);
        QCOMPARE(f.kept().size(), std::size_t(kept));
        if (counts[2]) {
            // The client is given to the live sheet 11, not to the copy 77 that was sold, and the
            // body holds the client and nothing else.
            const testkit::Request assigned = *f.rig.service.lastRequest("PUT", saleListPattern);
            QCOMPARE(assigned.path, u"api/mobile/shops/3/sales-calc-lists/11"_s);
            QCOMPARE(assigned.json().dump(), Json({{"client_id", 42}}).dump());
        }
        if (counts[1]) {
            const Json body = f.rig.service.lastRequest("POST", saleStorePath)->json();
            // The debt refers to the copy, so later changes to the live sheet do not touch what
            // was sold.
            QCOMPARE(body["sales_calc_list_id"].get<qint64>(), 77);
            QCOMPARE(body.contains("amounts"), structured);
        }
        // An uncertain sale is kept with both sheets: the copy 77 to retry or look up, and the
        // sheet 11 it was copied from.
        if (kept) {
            const Json entry = f.kept()[0];
            QCOMPARE(entry["shop_id"].get<qint64>(), 3);
            QCOMPARE(entry["sales_calc_list_id"].get<qint64>(), 77);
            QCOMPARE(entry["source_list_id"].get<qint64>(), 11);
            QCOMPARE(entry["client_id"].get<qint64>(), 42);
            QCOMPARE(entry["amounts"].size(), std::size_t(structured ? 2 : 0));
            // Currency 2 has nothing paid, 0.00, and so is missing from the payments although it
            // is among the two amounts.
            if (structured)
                QCOMPARE(entry["payments"].dump(),
                         Json::array({{{"currency_id", 1}, {"amount", "120000.00"}, {"payment_type", "cash"}}}).dump());
            else
                QCOMPARE(entry["base_amount"].get<double>(), 100.0);
        }
    }

    // The retry of an uncertain sale sends the same copy again: a refusal then proves nothing,
    // a success forgets the kept sale and reloads.
    void uncertainSaleRetriesOnItsCopy() {
        SaleRig f;
        // The three attempts in order: no answer, a refusal with 409, and at last a success with
        // debt 502.
        f.rig.service.sequence("POST", saleStorePath,
                               {salestest::Reply::disconnect(), salestest::Reply::json(409, Json{{"message", "Busy"}}),
                                salestest::Reply::json(201, Json{{"data", {{"debt_id", 502}}}})});
        sales::SalePlan plan = salePlan(true);
        const sales::SaleOutcome first = f.record(plan);
        QCOMPARE(first.result, sales::SaleResult::uncertain);
        // The body of the first attempt, to be compared with that of the last one.
        const Json sent = f.rig.service.lastRequest("POST", saleStorePath)->json();
        // This is what the caller has to do for a retry: mark the plan as uncertain and hand back
        // the copy. Without the copy a new clone would be made and the sale could be recorded
        // twice.
        plan.wasUncertain = true;
        plan.sheetCopy = first.sheetCopy;

        const sales::SaleOutcome busy = f.record(plan);
        QCOMPARE(busy.result, sales::SaleResult::uncertain);
        QCOMPARE(busy.sheetCopy, std::optional<qint64>(77));
        // Still one entry: the retry did not add a second one for the same copy, nor did the
        // refusal remove it.
        QCOMPARE(f.kept().size(), std::size_t(1));

        const sales::SaleOutcome done = f.record(plan);
        QCOMPARE(done.result, sales::SaleResult::recorded);
        QCOMPARE(done.debtId, std::optional<qint64>(502));
        // The retry must send the same body as the first attempt, since it stands for the same
        // sale and not for a new one.
        QCOMPARE(f.rig.service.lastRequest("POST", saleStorePath)->json().dump(), sent.dump());
        // One clone for three store requests. The sheet is assigned and the list reloaded once,
        // after the attempt that succeeded.
        QCOMPARE(f.settledCounts({1, 3, 1, 2}), (QList<int>{1, 3, 1, 2}));
        QCOMPARE(f.kept().size(), std::size_t(0));
    }

    // The sale is in the store before its request leaves: a program killed while the answer is
    // out still knows of it. A definite answer then takes it out.
    void saleIsKeptWhileItsAnswerIsOut_data() {
        QTest::addColumn<bool>("structured");
        QTest::addColumn<int>("status");
        QTest::newRow("simple, recorded") << false << 201;
        QTest::newRow("structured, recorded") << true << 201;
        QTest::newRow("simple, refused") << false << 422;
    }
    void saleIsKeptWhileItsAnswerIsOut() {
        QFETCH(bool, structured);
        QFETCH(int, status);
        SaleRig f;
        // The answer is held back for 20 seconds of the service's clock, which leaves time to look
        // into the store while the request is out.
        f.rig.service.reply("POST", saleStorePath,
                            salestest::Reply::json(status, Json{{"data", {{"debt_id", 501}}}}).after(20'000));
        sales::SalePlan plan = salePlan(structured);
        plan.clientName = u"Aziz"_s;
        plan.totalText = u"100 UZS"_s;
        // Shared with the callback, so the callback still writes to live memory if a failed check
        // has already left this function.
        auto outcome = std::make_shared<std::optional<sales::SaleOutcome>>();
        // Started without waiting: rig.run would return only after the answer, when the kept entry
        // is already gone.
        spawn(sales::recordSale(f.rig.container(), plan), nullptr,
              [outcome](const sales::SaleOutcome& o) { *outcome = o; });
        const bool out = f.rig.tc->runUntil([&] { return f.rig.service.pendingReplies() == 1; }, 5000);
        // Taken now and checked later, together with the store's content, because both change as
        // soon as the answer arrives.
        const bool answered = outcome->has_value();
        const Json whileOut = f.kept();
        // The answer comes before any check, so that a failing one leaves no sale running.
        f.rig.serviceClock.advance(21'000);
        QVERIFY(f.rig.tc->runUntil([&] { return outcome->has_value(); }, 5000));
        QVERIFY(out && !answered);
        QCOMPARE(whileOut.size(), std::size_t(1));
        QCOMPARE(whileOut[0]["sales_calc_list_id"].get<qint64>(), 77);
        // The name and the shown total are kept only for display, so that the sale can be named
        // after a restart. The service is not needed for them.
        QCOMPARE(whileOut[0]["client_name"].get<std::string>(), std::string("Aziz"));
        QCOMPARE(whileOut[0]["total_text"].get<std::string>(), std::string("100 UZS"));
        QCOMPARE((*outcome)->result, status == 201 ? sales::SaleResult::recorded : sales::SaleResult::refused);
        f.rig.settle();
        // Recorded or refused, a definite answer leaves nothing behind; only an uncertain one
        // would.
        QCOMPARE(f.kept().size(), std::size_t(0));
    }

    // A simple sale whose answer is lost after the service recorded it: uncertain, and its retry
    // goes on the same copy, which the service answers with the first sale.
    void lostAnswerOfASimpleSaleIsRetriedOnItsCopy() {
        salestest::Rig rig(true);
        rig.selectShop(1);
        salesFirstLoad(rig);
        rig.cart().increment(rig.container().read(sales::posProductsProvider).items.at(1));
        const auto args = rig.run(rig.cart().prepareSaleArgs(1));
        QVERIFY(args && *args);
        // Confirms that this is the simple case: the line came from increment and carries no unit.
        QVERIFY(!(*args)->items[0].isUnitLine());
        const QString store = u"api/mobile/debts/store/1"_s;
        // From here on the service handles the request and records the sale, but its answer does
        // not arrive.
        rig.service.loseAnswers("POST", store);

        sales::SalePlan plan;
        plan.listId = (*args)->listId;
        plan.currencyId = 1;
        plan.baseAmount = (*args)->total;
        plan.paymentType = u"cash"_s;
        plan.paidAmount = (*args)->total;
        const auto first = rig.run(sales::recordSale(rig.container(), plan));
        QVERIFY(first);
        QCOMPARE(first->result, sales::SaleResult::uncertain);
        QVERIFY(first->sheetCopy);
        const Json sent = rig.service.lastRequest("POST", store)->json();

        // The same plan goes out again, with the copy of the first attempt.
        plan.wasUncertain = true;
        plan.sheetCopy = first->sheetCopy;
        const auto retry = rig.run(sales::recordSale(rig.container(), plan));
        QVERIFY(retry);
        QCOMPARE(retry->result, sales::SaleResult::recorded);
        // One clone for two attempts: the retry reused the copy.
        QCOMPARE(rig.service.count("POST", u"api/mobile/shops/1/sales-calc-lists/{id}/clone"_s), 1);
        QCOMPARE(rig.service.lastRequest("POST", store)->json().dump(), sent.dump());
        // One sale on the service, with the retry's debt: on the copy and on the sheet it was
        // copied from, and on no other sheet the demo did not start with.
        const auto lists = rig.run(rig.container().read(sales::salesCalcRepositoryProvider).getLists(1, 0));
        QVERIFY(lists && lists->isSuccess());
        QList<qint64> sold;
        // Sheets with a smaller id than the sale's own belong to the demo's starting data and may
        // have sales of their own, so they are skipped.
        for (const sales::SalesCalcList& l : lists->data())
            if (l.lastSale && l.id >= *plan.listId) {
                sold << l.id;
                QCOMPARE(std::optional<qint64>(l.lastSale->debtId), retry->debtId);
            }
        // The live sheet first, then its copy. A third entry would mean that the sale had been
        // recorded twice.
        QCOMPARE(sold, (QList<qint64>{*plan.listId, *first->sheetCopy}));
        rig.settle();
        QCOMPARE(rig.store().read<Json>(u"sales.uncertain_sales"_s).value_or(Json::array()).size(), std::size_t(0));
    }

    // After a restart the uncertain sales are listed: one the service sold is checked and goes,
    // one it never got is forgotten.
    void uncertainSalesAreListedAfterARestart() {
        salestest::Rig rig(true);
        rig.selectShop(1);
        salesFirstLoad(rig);
        const sales::PosProduct product = rig.container().read(sales::posProductsProvider).items.at(1);
        const QString store = u"api/mobile/debts/store/1"_s;
        // Prepares and records one simple sale for the named client and gives back its copy, which
        // is present only when the sale is still uncertain. The copies identify the two sales
        // after the restart.
        const auto sell = [&](const QString& client) {
            rig.cart().increment(product);
            const auto args = rig.run(rig.cart().prepareSaleArgs(1));
            sales::SalePlan plan;
            plan.listId = (*args)->listId;
            plan.clientName = client;
            plan.totalText = u"12 000 UZS"_s;
            plan.currencyId = 1;
            plan.baseAmount = (*args)->total;
            plan.paymentType = u"cash"_s;
            plan.paidAmount = (*args)->total;
            return rig.run(sales::recordSale(rig.container(), plan))->sheetCopy;
        };
        rig.service.loseAnswers("POST", store);
        const std::optional<qint64> sold = sell(u"Sotilgan"_s);
        // Unlike the lost answer before, this connection breaks without the service recording
        // anything. To the program both sales look the same.
        rig.service.sequence("POST", store, {salestest::Reply::disconnect()});
        const std::optional<qint64> lost = sell(u"Yetmagan"_s);
        // Two different copies show that the second sale was a new one and not a retry of the
        // first.
        QVERIFY(sold && lost && *sold != *lost);
        rig.settle();

        // Starts the program again on the same local store, so what is listed below can come only
        // from what was kept there.
        rig.start();
        rig.selectShop(1);
        Subscription keep = rig.container().listen(sales::uncertainSalesProvider, [] {});
        const QList<sales::UncertainSale> listed = rig.container().read(sales::uncertainSalesProvider);
        QCOMPARE(listed.size(), 2);
        // The entries are listed in the order in which they were kept: the sold one first.
        QCOMPARE(listed[0].sheetCopy, sold);
        QCOMPARE(listed[0].clientName, std::optional<QString>(u"Sotilgan"_s));
        QCOMPARE(listed[0].totalText, u"12 000 UZS"_s);
        QVERIFY(listed[0].at.isValid());
        QCOMPARE(listed[1].sheetCopy, lost);

        const auto checked = rig.run(sales::checkUncertainSale(rig.container(), listed[0]));
        QVERIFY(checked);
        QCOMPARE(checked->result, sales::UncertainCheckResult::recorded);
        QVERIFY(checked->debtId);
        sales::forgetUncertainSaleEntry(rig.container(), listed[1]);
        // Both entries have left the running list: one through the check, the other by being
        // forgotten without a request.
        QCOMPARE(rig.container().read(sales::uncertainSalesProvider).size(), 0);
        rig.settle();
        // A second restart shows that the removals reached the store too, and that the entries do
        // not come back.
        rig.start();
        rig.selectShop(1);
        QCOMPARE(rig.store().read<Json>(u"sales.uncertain_sales"_s).value_or(Json::array()).size(), std::size_t(0));
    }

    // What the sheet lookup answers for a kept copy.
    void checkingAnUncertainSale_data() {
        // The answers are raw JSON texts, parsed in the test; an empty one stands for a broken
        // connection and is not parsed.
        QTest::addColumn<QByteArray>("lists");  // the sheet list's answer; empty: the connection breaks
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("kept");
        using C = sales::UncertainCheckResult;
        QTest::newRow("sold") << QByteArray(R"({"data":[{"id":77,"last_sale":{"debt_id":501}}]})") << int(C::recorded)
                              << 0;
        QTest::newRow("not sold") << QByteArray(R"({"data":[{"id":77,"last_sale":null}]})") << int(C::notRecorded) << 0;
        // Only the source sheet 11 is listed. A missing copy proves nothing about the sale, so the
        // entry stays, whereas a copy that is there and unsold ends it.
        QTest::newRow("not listed") << QByteArray(R"({"data":[{"id":11}]})") << int(C::unknown) << 1;
        QTest::newRow("no answer") << QByteArray() << int(C::failed) << 1;
    }
    void checkingAnUncertainSale() {
        QFETCH(QByteArray, lists);
        QFETCH(int, result);
        QFETCH(int, kept);
        SaleRig f;
        f.rig.service.reply("POST", saleStorePath, salestest::Reply::disconnect());
        // Leaves one uncertain sale on copy 77, the id that the rows look for.
        QCOMPARE(f.record(salePlan(false)).result, sales::SaleResult::uncertain);
        f.rig.service.reply("GET", salesListsPath,
                            lists.isEmpty() ? salestest::Reply::disconnect()
                                            : salestest::Reply::json(200, Json::parse(lists.toStdString())));
        // Listened to only after the sale was kept, because the notifier takes the store's entries
        // when it is built and would otherwise start empty.
        Subscription keep = f.rig.container().listen(sales::uncertainSalesProvider, [] {});
        const QList<sales::UncertainSale> listed = f.rig.container().read(sales::uncertainSalesProvider);
        QCOMPARE(listed.size(), 1);
        const auto checked = f.rig.run(sales::checkUncertainSale(f.rig.container(), listed[0]));
        QVERIFY(checked);
        QCOMPARE(int(checked->result), result);
        QCOMPARE(checked->debtId,
                 result == int(sales::UncertainCheckResult::recorded) ? std::optional<qint64>(501) : std::nullopt);
        f.rig.settle();
        // The store and the running list must agree: an entry that is settled goes from both, any
        // other stays in both.
        QCOMPARE(f.kept().size(), std::size_t(kept));
        QCOMPARE(f.rig.container().read(sales::uncertainSalesProvider).size(), kept);
    }

    // The typed end of writing the cart to its sheet, as the page tells it apart.
    void preparationOutcomes_data() {
        // The value -1 sends no batch at all. It keeps the cart empty, so the preparation ends
        // before any request.
        QTest::addColumn<int>("status");  // the batch's status; 0: the connection breaks; -1: empty cart
        QTest::addColumn<int>("result");
        using P = sales::SalePreparationResult;
        QTest::newRow("ready") << 200 << int(P::ready);
        QTest::newRow("empty cart") << -1 << int(P::none);
        QTest::newRow("unit changed") << 409 << int(P::unitStale);
        QTest::newRow("no connection") << 0 << int(P::offline);
        QTest::newRow("server error") << 500 << int(P::failed);
    }
    void preparationOutcomes() {
        QFETCH(int, status);
        QFETCH(int, result);
        salestest::Rig rig;
        rig.service.reply("POST", salesListsPath, salestest::Reply::json(201, salesCreated(11)));
        rig.service.reply("PUT", salesBatchPattern,
                          status == 200 ? salestest::Reply::json(200, Json::object())
                          : status > 0  ? salestest::Reply::empty(status)
                                        : salestest::Reply::disconnect());
        // Status 0 must still fill the cart, as it stands for a broken connection; only -1 leaves
        // it empty.
        if (status >= 0) rig.cart().increment(salesProduct(5, 100));
        const auto prepared = rig.run(rig.cart().prepareSale(3));
        QVERIFY(prepared);
        QCOMPARE(int(prepared->result), result);
        // Args come with ready alone. With any other result the caller finds none and must look at
        // the result.
        QCOMPARE(prepared->args.has_value(), status == 200);
        if (status == 200) QCOMPARE(prepared->args->listId, std::optional<qint64>(11));
    }
    // A price edit reaches the product's own price only once the sheet took it; the list then
    // reloads. A refused product price leaves the sheet's answer and says so.
    void salePriceReachesTheCatalogAfterTheSheet_data() {
        // The sheet goes first and the catalog second, so a refused sheet means no product request
        // at all: 0 patches in the last row.
        QTest::addColumn<int>("sheet");    // the batch's status
        QTest::addColumn<int>("catalog");  // the product's status
        QTest::addColumn<bool>("resynced");
        QTest::addColumn<bool>("catalogFailed");
        QTest::addColumn<int>("patches");
        QTest::addColumn<int>("productLoads");
        QTest::newRow("both taken") << 200 << 200 << true << false << 1 << 2;
        QTest::newRow("product refused") << 200 << 422 << true << true << 1 << 1;
        QTest::newRow("sheet refused") << 500 << 200 << false << false << 0 << 1;
    }
    void salePriceReachesTheCatalogAfterTheSheet() {
        QFETCH(int, sheet);
        QFETCH(int, catalog);
        QFETCH(bool, resynced);
        QFETCH(bool, catalogFailed);
        QFETCH(int, patches);
        QFETCH(int, productLoads);
        SaleRig f;
        const QString productPath = u"api/mobile/shops/products/{id}"_s;
        f.rig.service.reply("PUT", salesBatchPattern, salestest::Reply::json(sheet, Json::object()));
        f.rig.service.reply("PATCH", productPath, salestest::Reply::json(catalog, Json::object()));
        // Two pieces at 1000 on cart 0, the cart that the call below names by its key.
        f.rig.cart().setQty(salesProduct(5, 1000), 2);
        // The arguments after the container are the cart key 0, sheet 11, product 5, the new price
        // 900, and the wish to change the catalog too.
        const auto outcome = f.rig.run(sales::setSalePrice(f.rig.container(), 0, 11, 5, 900, true));
        QVERIFY(outcome);
        QCOMPARE(outcome->resync.has_value(), resynced);
        QCOMPARE(outcome->catalogFailed, catalogFailed);
        // Two pieces at the new price of 900 make 1800. The total holds even when the product's
        // own price was refused.
        if (resynced) QCOMPARE(outcome->resync->total, 1800.0);
        // A sheet that did not take the price puts the old one back.
        QCOMPARE(f.rig.cart().state().lines.at(0).second.unitPrice(), resynced ? 900.0 : 1000.0);
        QCOMPARE(f.rig.service.count("PATCH", productPath), patches);
        // No sale is involved, so only the product loads may differ from 0: the first load, and
        // one more once the catalog has taken the price.
        QCOMPARE(f.settledCounts({0, 0, 0, productLoads}), (QList<int>{0, 0, 0, productLoads}));
    }
};

// Hands the class to the test registry, which runs it. The .moc file has to be included after it
// because a class with Q_OBJECT in a source file gets its meta-object code only that way.
BEXLORA_TEST(SalesControllerTest)
#include "sales_controller_test.moc"
