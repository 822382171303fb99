/*
 * Checks receipt lines from creation through typed edits to a saved draft and back, then the
 * dollar rate, the shop flags and the choice of sale unit. Most cases are tables: a _data() slot
 * supplies the rows and the slot of the same name runs once per row. Optional results are turned
 * into text or 0 so that a row can state an absent value. Inputs are small JSON texts or products
 * from sampleProduct(), so no service is involved.
 */
#include "features/kirim/data/kirim_line.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
Json lineJson(const QByteArray& text) { return Json::parse(text.toStdString()); }
QString lineDump(const Json& j) { return QString::fromStdString(j.dump()); }
// Marks an absent optional in the expected lists, so that it cannot be confused with a present but
// empty text.
const QString noneText = u"<noneText>"_s;
template <class T>
QString lineShown(const std::optional<T>& v) {
    if (!v) return noneText;
    // The choice has to be made at compile time, since QString::number() does not accept a QString
    // and the other branch would not compile.
    if constexpr (std::is_same_v<T, QString>)
        return *v;
    else
        return QString::number(*v);
}

KirimProduct sampleProduct(std::optional<double> price, std::optional<qint64> currency, std::optional<double> lastPrice,
                           std::optional<qint64> lastCurrency, std::optional<double> purchase = std::nullopt) {
    KirimProduct p;
    p.id = 7;
    p.name = u"Cola"_s;
    p.price = price;
    p.currencyId = currency;
    // Currency 1 is the one that gets a code; an unset or different currency leaves the code
    // unset.
    p.currencyCode = currency == 1 ? std::optional<QString>(u"UZS"_s) : std::nullopt;
    p.lastKirimPrice = lastPrice;
    p.lastKirimCurrencyId = lastCurrency;
    p.lastPurchasePrice = purchase;
    p.unitId = 1;
    p.unitLabel = u"dona"_s;
    return p;
}
}  // namespace

// Test columns store their values in metatypes, so KirimProduct has to be usable as one.
Q_DECLARE_METATYPE(KirimProduct)

class KirimLineTest : public QObject {
    Q_OBJECT
private slots:
    void fromProduct_data() {
        QTest::addColumn<KirimProduct>("product");
        QTest::addColumn<double>("qty");
        QTest::addColumn<QStringList>(
            "expected");  // quantity, cost, cost currency, its code, sale price, sale currency
        // The purchase price 999 must not appear: the last receipt's 1.2 in currency 2 wins. The
        // cost's currency code is absent because the product knows the code of currency 1 alone.
        QTest::newRow("received in USD, priced in UZS")
            << sampleProduct(15000, 1, 1.2, 2, 999) << 2.5
            << QStringList{u"2.5"_s, u"1.2"_s, u"2"_s, noneText, u"15000"_s, u"1"_s};
        // Both prices are in currency 1, so the line names no separate sale currency and can carry
        // the code "UZS".
        QTest::newRow("received in its own currency")
            << sampleProduct(15000, 1, 12000, 1, 999) << 3.0
            << QStringList{u"3"_s, u"12000"_s, u"1"_s, u"UZS"_s, u"15000"_s, noneText};
        // Without a receipt currency the cost falls back to 11000.5 in the product's currency; the
        // price of 0 gives an empty sale price.
        QTest::newRow("no receipt yet: the purchase price")
            << sampleProduct(0, 1, std::nullopt, std::nullopt, 11000.5) << 1.0
            << QStringList{u"1"_s, u"11000.5"_s, u"1"_s, u"UZS"_s, u""_s, noneText};
        QTest::newRow("no price, no history") << sampleProduct(std::nullopt, 1, std::nullopt, std::nullopt) << 1.0
                                              << QStringList{u"1"_s, u""_s, u"1"_s, u"UZS"_s, u""_s, noneText};
        // The purchase price 500 is not borrowed, because the line's cost is in currency 2; the
        // cost stays empty for the user to fill.
        QTest::newRow("a receipt currency without a price")
            << sampleProduct(100, 1, std::nullopt, 2, 500) << 1.0
            << QStringList{u"1"_s, u""_s, u"2"_s, noneText, u"100"_s, u"1"_s};
    }
    void fromProduct() {
        QFETCH(KirimProduct, product);
        QFETCH(double, qty);
        QFETCH(QStringList, expected);
        const KirimLine l = KirimLine::fromProduct(product, qty);
        QCOMPARE((QStringList{l.quantity, l.cost, lineShown(l.currencyId), lineShown(l.currencyCode), l.salePrice,
                              lineShown(l.saleCurrencyId)}),
                 expected);
        QCOMPARE(l.name, u"Cola"_s);
        QCOMPARE(l.product, std::optional<KirimProduct>(product));
        // The first cost has to match the cost before any edit, or a new line would already look
        // changed.
        QCOMPARE(l.initialCost(), l.cost);
        // A UUID in its hyphenated text form has 36 characters, so this shows that a key was
        // generated.
        QCOMPARE(l.lineKey.size(), 36);
    }

    void fromScan_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("expected");  // quantity, cost, discount, unit label
        // The texts lose their trailing zeros: "12.500" becomes "12.5" and "1500.00" becomes
        // "1500".
        QTest::newRow("texts as sent, trimmed")
            << QByteArray(R"({"entered_quantity":"12.500","unit_price":"1500.00","unit_name_snapshot":"kg"})")
            << QStringList{u"12.5"_s, u"1500"_s, u"0"_s, u"kg"_s};
        // With both labels present "quti" wins over the snapshot "kg", and the number 2.50 is
        // written as "2.5".
        QTest::newRow("numbers") << QByteArray(R"({"quantity":10,"unit_price":2.50,"unit_label":"quti",
            "unit_name_snapshot":"kg","discount_percent":"5"})")
                                 << QStringList{u"10"_s, u"2.5"_s, u"5"_s, u"quti"_s};
        // A scan without numbers counts as one piece at cost "0", unlike a product without a
        // price, whose cost is empty.
        QTest::newRow("no price, no quantity")
            << QByteArray(R"({"name":"Non"})") << QStringList{u"1"_s, u"0"_s, u"0"_s, noneText};
    }
    void fromScan() {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, expected);
        const KirimLine l = KirimLine::fromScan(ScanResultLine::fromJson(lineJson(json)));
        QCOMPARE((QStringList{l.quantity, l.cost, l.discountPercent, lineShown(l.unitLabel)}), expected);
        QVERIFY(!l.product && !l.unitId && l.salePrice.isEmpty());
    }

    void gettersReadTheTypedTexts() {
        // Designated initialisers have to follow the order in which KirimLineFields declares its
        // members. The space groups digits and the comma is the decimal sign here.
        KirimLine l(KirimLineFields{.name = u"Non"_s, .quantity = u"1 234,5"_s, .cost = u"abc"_s});
        QCOMPARE(l.qty(), 1234.5);
        QCOMPARE(l.price(), 0.0);
        l.quantity = u"2"_s;
        l.cost = u"100"_s;
        l.discountPercent = u"10"_s;
        // 2 * 100 * (1 - 10 / 100) = 180.
        QCOMPARE(l.subtotal(), 180.0);
        // A comma for thousands with a point for decimals is not accepted, so the quantity is 0
        // rather than a guessed number.
        l.quantity = u"1,234.5"_s;
        QCOMPARE(l.qty(), 0.0);
    }

    void soldCostChanged_data() {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<bool>("changed");
        // Equal in value but not in text, so it counts as a change.
        QTest::newRow("100 to 100.0") << true << u"100.0"_s << true;
        QTest::newRow("100 to a spaced 100") << true << u" 100"_s << false;
        // Without the lock even a real change from 100 to 120 is not reported.
        QTest::newRow("not locked") << false << u"120"_s << false;
    }
    void soldCostChanged() {
        QFETCH(bool, locked);
        QFETCH(QString, edited);
        QFETCH(bool, changed);
        KirimLine l(KirimLineFields{.name = u"Non"_s, .quantity = u"1"_s, .cost = u"100"_s, .costLocked = locked});
        // The edit comes after construction, so the first cost stays "100" and there is something
        // to compare with.
        l.cost = edited;
        QCOMPARE(l.initialCost(), u"100"_s);
        QCOMPARE(l.soldCostChanged(), changed);
    }

    void draftJson() {
        KirimProduct p = sampleProduct(15000, 1, std::nullopt, std::nullopt);
        KirimLine l = KirimLine::fromProduct(p, 2);
        // This and the next edits cover the text rules of saving: the cost is normalised, the
        // blank sale price is dropped, the discount stays as typed and the code is trimmed.
        l.cost = u" 12 000,50 "_s;
        l.salePrice = u"   "_s;
        l.discountPercent = u"5,5"_s;
        l.code = u" 478 "_s;
        l.productUnitId = 70;
        // A fixed key replaces the generated one, as the whole dump is compared below.
        l.lineKey = u"k1"_s;
        QCOMPARE(
            lineDump(l.toDraftJson()),
            uR"({"line_key":"k1","name":"Cola","quantity":"2","unit_price":"12000.50","discount_percent":"5,5","unit_id":1,"currency_id":1,"currency_code":"UZS","product_code":"478","product_id":7,"product_unit_id":70,"product":{"id":7,"name":"Cola","title":null,"unit_id":1,"unit":{"name":"dona"},"currency_id":1,"currency":{"code":"UZS"}}})"_s);
        const KirimLine back = KirimLine::fromDraftJson(l.toDraftJson());
        QCOMPARE(back.lineKey, u"k1"_s);
        // Saving keeps "12000.50"; loading trims it to "12000.5".
        QCOMPARE(back.cost, u"12000.5"_s);
        // The line began with an empty cost, but after the round trip the saved cost is its first
        // cost.
        QCOMPARE(back.initialCost(), u"12000.5"_s);
        QCOMPARE(back.unitLabel, std::optional<QString>(u"dona"_s));
        QCOMPARE(back.productUnitId, std::optional<qint64>(70));
        QCOMPARE(back.code, u"478"_s);

        // No product, key or name, "price" in place of "unit_price" and a unit id sent as text:
        // the line has to load with defaults for what is absent.
        const KirimLine bare = KirimLine::fromDraftJson(
            lineJson(R"({"quantity":3.0,"price":"1500.0","unit_id":"2","currency_code":"USD","sale_price":200})"));
        QCOMPARE(bare.lineKey.size(), 36);
        QCOMPARE(bare.name, u""_s);
        QCOMPARE(bare.quantity, u"3"_s);
        QCOMPARE(bare.cost, u"1500"_s);
        QCOMPARE(bare.salePrice, u"200"_s);
        QCOMPARE(bare.discountPercent, u"0"_s);
        QCOMPARE(bare.unitId, std::optional<qint64>(2));
        QVERIFY(!bare.unitLabel);
        QCOMPARE(bare.currencyCode, std::optional<QString>(u"USD"_s));
        // Two drafts without a key must not end up sharing one.
        QVERIFY(bare.lineKey != KirimLine::fromDraftJson(Json::object()).lineKey);
    }

    void usdRate_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<double>("rate");  // 0: noneText
        QTest::addColumn<bool>("dated");
        QTest::addColumn<bool>("isDefault");
        // The first matching pair ends the search, so its rate of 0 gives no result although 12700
        // follows. The lower-case codes match too.
        QTest::newRow("the first pair decides, even at 0") << QByteArray(R"({"data":[
            {"from_currency":"usd","to_currency":"uzs","sell_rate":"0"},
            {"from_currency":"USD","to_currency":"UZS","sell_rate":"12700"}]})")
                                                           << 0.0 << false << false;
        // The number 5 and the EUR entry are passed over. The note is longer than the default
        // text, which is enough because its beginning is compared.
        QTest::newRow("others skipped") << QByteArray(R"({"data":[5,{"from_currency":"EUR","to_currency":"UZS",
            "sell_rate":1},{"from_currency":"usd","to_currency":"uzs","sell_rate":12650.5,"effective_from":"2026-01-01T00:00:00Z",
            "notes":"Default USD/UZS exchange rate of the service"}]})")
                                        << 12650.5 << true << true;
        // The list comes without a "data" wrapper, and the unreadable date costs the date alone,
        // not the rate.
        QTest::newRow("a bad date") << QByteArray(R"([{"from_currency":"USD","to_currency":"UZS","sell_rate":"12700",
            "effective_from":"soon"}])")
                                    << 12700.0 << false << false;
        QTest::newRow("no list") << QByteArray(R"({"data":{}})") << 0.0 << false << false;
        QTest::newRow("no rate") << QByteArray(R"({"data":[{"from_currency":"USD","to_currency":"UZS"}]})") << 0.0
                                 << false << false;
    }
    void usdRate() {
        QFETCH(QByteArray, json);
        QFETCH(double, rate);
        QFETCH(bool, dated);
        QFETCH(bool, isDefault);
        const std::optional<ShopUsdRate> r = ShopUsdRate::fromActive(lineJson(json));
        // A row's rate of 0 means that no result is expected, so the remaining checks are skipped
        // for it.
        QCOMPARE(r.has_value(), rate > 0);
        if (!r) return;
        QCOMPARE(r->rate, rate);
        QCOMPARE(r->effectiveFrom.has_value(), dated);
        QCOMPARE(r->isDefault, isDefault);
    }

    void capabilitiesTakeOnlyTrue() {
        // The number 1 and the text "true" stand in for flags that must stay off; the
        // sale-currency key is absent, which is off as well.
        const KirimCapabilities c = KirimCapabilities::fromShopJson(lineJson(R"({"data":{"capabilities":{
            "supplier_delivery_paid_per_currency":true,"product_units_currencies_v1":1,
            "supplier_delivery_payment_v1":"true","supplier_delivery_opening_stock_v1":true}}})"));
        QVERIFY(c.paidPerCurrency());
        QVERIFY(!c.unitsCurrencies());
        QVERIFY(!c.deliveryPayment());
        QVERIFY(c.openingStock());
        QVERIFY(!c.saleCurrency());
        // A list where the map belongs has to read as no flags instead of failing on the lookup.
        QVERIFY(!KirimCapabilities::fromShopJson(lineJson(R"({"data":{"capabilities":[true]}})")).openingStock());
    }

    void saleUnit_data() {
        QTest::addColumn<QByteArray>("units");
        QTest::addColumn<int>("unitId");       // 0: the product has noneText
        QTest::addColumn<qint64>("expected");  // the option's id, 0 for noneText
        // Option 1 is inactive through the number 0; option 2 has no flag and counts as active, so
        // it is found before option 3.
        QTest::newRow("two of the unit: the first") << QByteArray(R"([{"id":1,"unit_id":2,"is_active":0},
            {"id":2,"unit_id":2},{"id":3,"unit_id":2,"is_active":true}])")
                                                    << 2 << qint64(2);
        QTest::newRow("only inactive ones")
            << QByteArray(R"([{"id":1,"unit_id":2,"is_active":false}])") << 2 << qint64(0);
        // Option 5 is also named "dona" but is not a system unit, so one match remains; " Dona "
        // matches once trimmed and lower-cased.
        QTest::newRow("one system piece") << QByteArray(R"([{"id":4,"unit_id":1,"unit":{"name":" Dona ",
            "is_system":1}},{"id":5,"unit_id":6,"unit":{"name":"dona"}}])")
                                          << 0 << qint64(4);
        // The second option matches by its short name "DONA", which makes two matches and
        // therefore none.
        QTest::newRow("two system pieces: noneText") << QByteArray(R"([{"id":4,"unit_id":1,"unit":{"name":"dona",
            "is_system":true}},{"id":5,"unit_id":7,"unit":{"name":"x","short_name":"DONA","is_system":true}}])")
                                                     << 0 << qint64(0);
        // The inactive option is not counted, so there are no matches at all.
        QTest::newRow("an inactive piece never") << QByteArray(R"([{"id":4,"unit_id":1,"is_active":0,
            "unit":{"name":"dona","is_system":true}}])")
                                                 << 0 << qint64(0);
    }
    void saleUnit() {
        QFETCH(QByteArray, units);
        QFETCH(int, unitId);
        QFETCH(qint64, expected);
        const kirim::ProductTradeCatalog c =
            kirim::ProductTradeCatalog::fromJson(Json{{"product_units", lineJson(units)}});
        KirimProduct p;
        // A row's 0 leaves the unit unset, which leads saleUnitFor() to the "dona" rule.
        if (unitId) p.unitId = unitId;
        const std::optional<kirim::ProductUnitOption> u = c.saleUnitFor(p);
        QCOMPARE(u ? u->id : 0, expected);
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
BEXLORA_TEST(KirimLineTest)
#include "kirim_line_test.moc"
