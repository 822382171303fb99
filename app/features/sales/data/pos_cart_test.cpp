/*
 * Checks cart keys, prices, tiers, totals and money texts on small carts built in memory. The
 * helpers make products and lines, and stateOf files the lines under their own keys as a cart
 * would. Where a slot has a twin ending in _data, Qt Test runs the twin first to fill a table,
 * then runs the slot once per row, and QFETCH reads the columns by name and type. The slots share
 * no state, so each can run alone.
 */
#include "features/sales/data/pos_cart.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// Fields not set here keep the defaults of PosProduct. The tests count on those meaning no
// wholesale price and no tracked stock. Pass nullopt as the currency for a line that
// totalsByCurrency skips.
sales::PosProduct cartProduct(qint64 id, std::optional<double> price, std::optional<qint64> currency = 1,
                              std::optional<QString> code = u"UZS"_s) {
    sales::PosProduct p;
    p.id = id;
    p.price = price;
    p.currencyId = currency;
    p.currencyCode = std::move(code);
    return p;
}

sales::PosCartLine simpleLine(const sales::PosProduct& product, double quantity) {
    sales::PosCartLine l;
    l.product = product;
    l.quantity = quantity;
    return l;
}

// The product gets neither price nor currency, so the price can come only from the text and the
// currency only from the line.
sales::PosCartLine structuredLine(qint64 productId, qint64 unitOptionId, qint64 currency, QString price,
                                  double quantity) {
    sales::PosCartLine l;
    l.product = cartProduct(productId, std::nullopt, std::nullopt, std::nullopt);
    // isStructured asks only whether an option is present, so a default one will do; its id goes
    // into the key.
    l.unitOption = sales::ProductUnitOption{};
    l.unitOption->id = unitOptionId;
    l.currencyId = currency;
    l.unitPriceText = std::move(price);
    l.quantity = quantity;
    return l;
}

// Two lines with the same key collapse into the later one, so a test that needs both must vary the
// product, unit or currency.
sales::PosCartState stateOf(const QList<sales::PosCartLine>& lines) {
    sales::PosCartState s;
    for (const sales::PosCartLine& l : lines) s.lines.put(l.lineKey(), l);
    return s;
}

}  // namespace

class PosCartTest : public QObject {
    Q_OBJECT
private slots:
    void lineKeysOfTwoKinds() {
        const sales::PosCartLine structured = structuredLine(15, 7, 1, u"10"_s, 1);
        QCOMPARE(structured.lineKey().toString(), u"15:7:1"_s);
        const sales::PosCartLine simple = simpleLine(cartProduct(15, 10), 1);
        QCOMPARE(simple.lineKey(), sales::PosLineKey(qint64(15)));
        // The same digits in the two kinds are two keys.
        QVERIFY(sales::PosLineKey(qint64(15)) != sales::PosLineKey(u"15"_s));
        const sales::PosCartState both = stateOf({simple, structured});
        QCOMPARE(both.count(), 2);
        // Product 15 is in the cart twice, once under each kind of key, but qtyFor sees the simple
        // line alone: 1, not 2.
        QCOMPARE(both.qtyFor(15), 1.0);
    }

    void unitPriceAndSubtotal_data() {
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("priceText");  // empty: none
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("unitPrice");
        QTest::addColumn<double>("subtotal");
        // 1.005 × 100 is just below 100.5 in binary floating point.
        QTest::newRow("fallback rounded in binary") << 1.005 << QString() << 1.0 << 1.0 << 1.0;
        // The price of 0 is there to be ignored, as the text wins. 3.333 × 3 = 9.999, which rounds
        // to 10.
        QTest::newRow("text kept as written") << 0.0 << u"3.333"_s << 3.0 << 3.333 << 10.0;
        // 0.125 is exact in binary, so this is a true half. The unit price is rounded before it is
        // multiplied: 0.13 × 3 = 0.39, while rounding 0.375 alone would give 0.38.
        QTest::newRow("halves away from zero") << 0.125 << QString() << 3.0 << 0.13 << 0.39;
    }
    void unitPriceAndSubtotal() {
        QFETCH(double, price);
        QFETCH(QString, priceText);
        QFETCH(double, quantity);
        QFETCH(double, unitPrice);
        QFETCH(double, subtotal);
        sales::PosCartLine l = simpleLine(cartProduct(1, price), quantity);
        // Left unset for rows without a text, because a text that is present would win over the
        // price under test.
        if (!priceText.isEmpty()) l.unitPriceText = priceText;
        // QCOMPARE allows doubles a tiny relative difference, so results need not match to the
        // last bit.
        QCOMPARE(l.unitPrice(), unitPrice);
        QCOMPARE(l.subtotal(), subtotal);
    }

    // The price a line charges at each tier: a simple line takes the product's wholesale price
    // only at the wholesale tier and only when it has one; a structured line its own text; a
    // hand-set price wins over both tiers.
    void unitPriceByTier_data() {
        QTest::addColumn<bool>("wholesaleTier");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("unitPrice");
        // Four kinds at two tiers make eight rows. Only the first kind expects a different price
        // per tier; the others show that the switch leaves the price alone.
        for (bool tier : {false, true}) {
            const char* name = tier ? "wholesale" : "retail";
            QTest::addRow("simple with a wholesale price, %s", name)
                << tier << u"wholesale price"_s << (tier ? 80.0 : 100.0);
            QTest::addRow("simple without a wholesale price, %s", name) << tier << u"no wholesale price"_s << 100.0;
            QTest::addRow("simple with a hand-set price, %s", name) << tier << u"override"_s << 90.0;
            QTest::addRow("structured, %s", name) << tier << u"structured"_s << 55.5;
        }
    }
    void unitPriceByTier() {
        QFETCH(bool, wholesaleTier);
        QFETCH(QString, kind);
        QFETCH(double, unitPrice);
        sales::PosProduct p = cartProduct(1, 100);
        // The override and structured rows get the wholesale price of 80 too, which proves that it
        // loses to 90 and to 55.5.
        if (kind != u"no wholesale price") p.wholesalePrice = 80;
        sales::PosCartLine l = simpleLine(p, 2);
        if (kind == u"override") l.priceOverride = 90;
        if (kind == u"structured") {
            l.unitOption = sales::ProductUnitOption{};
            l.currencyId = 1;
            l.unitPriceText = u"55.5"_s;
        }
        // The flag is set directly because atTier would drop the override that some rows are
        // about.
        l.wholesale = wholesaleTier;
        QCOMPARE(l.unitPrice(), unitPrice);
        // The prices have at most one decimal, so doubling them leaves nothing for the rounding to
        // change.
        QCOMPARE(l.subtotal(), unitPrice * 2);
    }

    void totalsAcrossCurrencies() {
        const sales::PosCartState mixed =
            stateOf({simpleLine(cartProduct(1, 1000), 2), simpleLine(cartProduct(2, 500), 1),
                     simpleLine(cartProduct(3, 2.5, 2, u"USD"_s), 1)});
        // Currency 1 sums to 1000 × 2 + 500 = 2500 and comes first because its line does. Lists
        // are compared by ==, so these doubles must match exactly.
        QCOMPARE(mixed.totalsByCurrency(), (sales::CurrencyTotals{{1, 2500.0}, {2, 2.5}}));
        // 0 rather than 2502.5, as amounts in two currencies are not added up.
        QCOMPARE(mixed.total(), 0.0);
        QCOMPARE(mixed.currencyCode(), std::nullopt);
        QVERIFY(mixed.hasMixedCurrencies());

        // A line without a currency counts in the total only.
        const sales::PosCartState loose = stateOf(
            {simpleLine(cartProduct(1, 1000), 1), simpleLine(cartProduct(4, 0.1, std::nullopt, std::nullopt), 3)});
        QCOMPARE(loose.totalsByCurrency(), (sales::CurrencyTotals{{1, 1000.0}}));
        // 0.1 × 3 is slightly above 0.3 in binary; rounding the line to cents gives 0.3 and the
        // total 1000.3.
        QCOMPARE(loose.total(), 1000.3);
        QCOMPARE(loose.currencyCodes(), (QMap<qint64, QString>{{1, u"UZS"_s}}));
        QCOMPARE(loose.currencyCode(), std::optional<QString>(u"UZS"_s));
        QVERIFY(!loose.hasMixedCurrencies());
    }

    void discountPercentAgainstTier_data() {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("override");
        QTest::addColumn<double>("percent");
        QTest::newRow("80 on 100") << 100.0 << 80.0 << 20.0;
        QTest::newRow("above the tier") << 100.0 << 120.0 << 0.0;
        // (3 − 2) / 3 × 100 = 33.333…, cut to two places by the rounding.
        QTest::newRow("a third") << 3.0 << 2.0 << 33.33;
    }
    void discountPercentAgainstTier() {
        QFETCH(double, price);
        QFETCH(double, override);
        QFETCH(double, percent);
        sales::PosCartLine l = simpleLine(cartProduct(1, price), 1);
        // The override alone is enough, since discountPercent does not read the price text.
        l.priceOverride = override;
        QCOMPARE(l.discountPercent(), percent);
    }

    void tierSwitchOfALine() {
        sales::PosProduct p = cartProduct(1, 100);
        // copyWith sets the override and the text "80.0", so the checks below need atTier to clear
        // both.
        sales::PosCartLine simple = simpleLine(p, 1).copyWith(80);
        sales::PosCartLine wholesale = simple.atTier(true);
        QVERIFY(!wholesale.priceOverride);
        QVERIFY(!wholesale.unitPriceText);
        QCOMPARE(wholesale.unitPrice(), 100.0);  // no wholesale price: the price

        sales::PosCartLine structured = structuredLine(2, 9, 1, u"55"_s, 1);
        structured.salePriceText = u"50"_s;
        structured.wholesalePriceText = u"45"_s;
        QCOMPARE(structured.atTier(true).unitPriceText, std::optional<QString>(u"45"_s));
        QCOMPARE(structured.atTier(false).unitPriceText, std::optional<QString>(u"50"_s));
        structured.wholesalePriceText.reset();
        // With the wholesale text gone the sale text "50" is next in line, ahead of the "55" the
        // line was built with.
        QCOMPARE(structured.atTier(true).unitPriceText, std::optional<QString>(u"50"_s));
    }

    // A hand-set price goes out in fixed notation at the line's decimals.
    void handSetPriceTexts_data() {
        QTest::addColumn<bool>("structured");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole keeps a fractional zero") << false << 12.0 << u"12.0"_s;
        QTest::newRow("binary noise cut") << false << 1.1 * 0.9 << u"0.99"_s;
        QTest::newRow("simple line at cents") << false << 2.3456 << u"2.35"_s;
        QTest::newRow("structured at 6 places") << true << 0.1234567 << u"0.123457"_s;
        // The sixth decimal is the last that survives: 2e-6 scales to 2, while 4e-7 would round to
        // 0 and read "0.0".
        QTest::newRow("tiny, no exponent") << true << 2e-6 << u"0.000002"_s;
    }
    void handSetPriceTexts() {
        QFETCH(bool, structured);
        QFETCH(double, price);
        QFETCH(QString, text);
        const sales::PosCartLine line =
            structured ? structuredLine(1, 2, 1, u"5"_s, 1) : simpleLine(cartProduct(1, 5), 1);
        const sales::PosCartLine priced = line.copyWith(price);
        QCOMPARE(priced.unitPriceText, std::optional<QString>(text));
        // After copyWith the unit price is read back from the text, so the amount charged and the
        // text shown cannot drift apart.
        QCOMPARE(priced.unitPrice(), text.toDouble());
    }

    void negativeForecastOnlyForTrackedStock() {
        sales::PosProduct tracked = cartProduct(1, 10);
        tracked.tracksStock = true;
        tracked.stock = 2;
        sales::PosProduct untracked = cartProduct(2, 10);
        // Selling 2 of 2 ends at zero, which is not negative, and the 50 of an untracked product
        // do not count.
        QVERIFY(!stateOf({simpleLine(tracked, 2), simpleLine(untracked, 50)}).hasNegativeForecast());
        QVERIFY(stateOf({simpleLine(tracked, 2.5)}).hasNegativeForecast());
    }

    void cartMoneyAppendsTheCode() {
        // A whole amount shows no decimals, a broken one shows two.
        QCOMPARE(sales::cartMoney(1500, u"UZS"_s), u"1 500 UZS"_s);
        QCOMPARE(sales::cartMoney(1500.5, std::nullopt), u"1 500.50"_s);
    }
};

// The class with Q_OBJECT lives in a .cpp, so the moc output has to be included below; without it
// the meta-object code would be missing at link time.
BEXLORA_TEST(PosCartTest)
#include "pos_cart_test.moc"
