/*
 * Checks the text arithmetic, the unit name pairs and the catalog lookups against fixed values. Qt
 * Test calls a slot ending in _data first and then runs the slot of the same name once for each
 * row of its table. Refused input is written as the text "none" in the price and ratio tables, so
 * good and bad input share one table. The lookups run on catalogs parsed from JSON literals, so
 * they exercise fromJson as well.
 */
#include "features/sklad/data/trade_catalog.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

// The sameTradeAmount table has columns of this type, and QTest stores its cells through the
// meta-type system.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {
// Makes an empty optional comparable and readable in a failure message, where dereferencing it
// would be undefined.
QString orNone(const std::optional<QString>& t) { return t ? *t : u"none"_s; }
QString ratioOrNone(const std::optional<UnitRatio>& r) { return r ? r->numerator + u'/' + r->denominator : u"none"_s; }
}  // namespace

class TradeCatalogTest : public QObject {
    Q_OBJECT
private slots:
    void unitPriceFromBase_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("numerator");
        QTest::addColumn<QString>("denominator");
        QTest::addColumn<QString>("price");
        QTest::newRow("a box of twelve") << u"12000"_s << u"12"_s << u"1"_s << u"144000"_s;
        QTest::newRow("a third, rounded") << u"10"_s << u"1"_s << u"3"_s << u"3.33"_s;
        // 0.005 is 5000 millionths, and (10000 + 10000) / 20000 is exactly 1 hundredth, the
        // smallest price that can come out.
        QTest::newRow("a half rounds up") << u"0.005"_s << u"1"_s << u"1"_s << u"0.01"_s;
        // With 4000 millionths the same division gives 18000 / 20000, cut to 0, and a price of
        // zero is refused instead of shown.
        QTest::newRow("below a hundredth") << u"0.004"_s << u"1"_s << u"1"_s << u"none"_s;
        QTest::newRow("comma as point") << u"12,5"_s << u"2"_s << u"1"_s << u"25"_s;
        // Turning commas into points does not help here, because the pattern allows a single
        // point.
        QTest::newRow("two points") << u"12.5.0"_s << u"1"_s << u"1"_s << u"none"_s;
        // Six fraction digits are the limit; a longer fraction is refused, not rounded.
        QTest::newRow("seven decimals") << u"1.2345678"_s << u"1"_s << u"1"_s << u"none"_s;
        QTest::newRow("zero price") << u"0"_s << u"1"_s << u"1"_s << u"none"_s;
        // ratioPart turns the zero away before it can become a divisor.
        QTest::newRow("zero denominator") << u"10"_s << u"1"_s << u"0"_s << u"none"_s;
        QTest::newRow("arabic-indic digits") << u"\u0661\u0662"_s << u"1"_s << u"1"_s << u"none"_s;
        // The result has 24 significant digits, while a double keeps about 16, so this row fails
        // if the arithmetic ever moves to floating point.
        QTest::newRow("past a double's digits")
            << u"12345678901234.57"_s << u"123456789"_s << u"1"_s << u"1524157875171468147995.73"_s;
        // The product is just under 10^29, so its whole part has 29 digits and falls to the length
        // limit.
        QTest::newRow("twenty-eight digits") << u"99999999999999.99"_s << u"999999999999999"_s << u"1"_s << u"none"_s;
    }
    void unitPriceFromBase() {
        QFETCH(QString, base);
        QFETCH(QString, numerator);
        QFETCH(QString, denominator);
        QFETCH(QString, price);
        // The leading :: is needed because the slot has the same name and hides the free function
        // inside the class.
        QCOMPARE(orNone(::unitPriceFromBase(base, numerator, denominator)), price);
    }

    void unitRatioFromDecimals_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("ratio");
        QTest::newRow("one and a half over two") << u"1,5"_s << u"2"_s << u"3/4"_s;
        // Different scales on the two sides: 250 × 10 over 5 × 100 is 2500 / 500, reduced to 5 /
        // 1.
        QTest::newRow("reduced") << u"2,50"_s << u"0,5"_s << u"5/1"_s;
        // Both texts are valid on their own, but clearing the fraction gives 99999999999999000000
        // / 1, which is past the cap on a numerator.
        QTest::newRow("fourteen nines over a millionth") << u"99999999999999"_s << u"0,000001"_s << u"none"_s;
        QTest::newRow("zero") << u"0"_s << u"1"_s << u"none"_s;
        QTest::newRow("zero with a fraction") << u"0,0"_s << u"1"_s << u"none"_s;
        // This one stops at the pattern, which takes at most 14 integer digits, although the
        // number itself is below the cap.
        QTest::newRow("fifteen integer digits") << u"123456789012345"_s << u"1"_s << u"none"_s;
        QTest::newRow("arabic-indic digits") << u"\u0661\u0662"_s << u"1"_s << u"none"_s;
        QTest::newRow("blanks around") << u" 12 "_s << u"1"_s << u"12/1"_s;
    }
    void unitRatioFromDecimals() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, ratio);
        QCOMPARE(ratioOrNone(::unitRatioFromDecimals(a, b)), ratio);
    }

    void ratiosAndLabels() {
        QCOMPARE(orNone(exactUnitRatio(u"12", u"1")), u"12"_s);
        QCOMPARE(orNone(exactUnitRatio(u"1", u"4")), u"0.25"_s);
        // A third has no end in decimals, so none is returned in place of a rounded value.
        QCOMPARE(orNone(exactUnitRatio(u"1", u"3")), u"none"_s);
        QCOMPARE(orNone(exactUnitRatio(u"0", u"1")), u"none"_s);
        QCOMPARE(orNone(unitConversionLabel(u"dona", u"1", u"12", u"quti")), u"1 quti = 12 dona"_s);
        // One third cannot be written exactly, so the label turns to whole numbers on both sides,
        // with the denominator next to the unit.
        QCOMPARE(orNone(unitConversionLabel(u"quti", u"3", u"1", u"dona")), u"3 dona = 1 quti"_s);
        // A part that is not a number leaves neither form of the label possible.
        QCOMPARE(orNone(unitConversionLabel(u"quti", u"x", u"1", u"dona")), u"none"_s);
        QVERIFY(isPositiveUnitDecimal(u"0,5"));
        QVERIFY(!isPositiveUnitDecimal(u"0"));
        QVERIFY(!isPositiveUnitDecimal(u"\u0661"));
    }

    void sameTradeAmount_data() {
        QTest::addColumn<std::optional<QString>>("a");
        QTest::addColumn<std::optional<QString>>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("comma and point") << std::optional(u"1,50"_s) << std::optional(u"1.5"_s) << true;
        // Cutting the zero leaves "2.", so the point has to be cut as well for the two to match.
        QTest::newRow("a trailing point") << std::optional(u"2.0"_s) << std::optional(u"2"_s) << true;
        // The comparison is between texts, not numbers, so leading zeros count.
        QTest::newRow("a leading zero") << std::optional(u"02"_s) << std::optional(u"2"_s) << false;
        QTest::newRow("an exponent") << std::optional(u"1e3"_s) << std::optional(u"1000"_s) << false;
        // A missing amount and one made of blanks both become the empty text.
        QTest::newRow("none and empty") << std::optional<QString>() << std::optional(u" "_s) << true;
        QTest::newRow("zeros of a whole number stay") << std::optional(u"10"_s) << std::optional(u"1"_s) << false;
    }
    void sameTradeAmount() {
        QFETCH(std::optional<QString>, a);
        QFETCH(std::optional<QString>, b);
        QFETCH(bool, same);
        QCOMPARE(::sameTradeAmount(a, b), same);
    }

    void packaging() {
        const auto conversion = PackagingConversion::forUnits(u"Dona", 1, u"quti", 5);
        QVERIFY(conversion && conversion->firstIsPiece);
        // The names fit, but equal ids mean one and the same unit, which cannot be converted to
        // itself.
        QVERIFY(!PackagingConversion::forUnits(u"dona", 1, u"quti", 1));
        QVERIFY(!PackagingConversion::forUnits(u"dona", std::nullopt, u"quti", 5));
        // Covers the reversed order, the dotless i and a Cyrillic piece name in one call.
        QCOMPARE(PackagingConversion::forUnits(u"qut\u0131", 5, u"шт", 1)->firstIsPiece, false);
        const PackagingConversion pieceFirst{true};
        QCOMPARE(orNone(pieceFirst.count(u"12", u"1")), u"12"_s);
        QCOMPARE(orNone(pieceFirst.count(u"12", u"5")), u"none"_s);
        // With the piece first the numerator holds the count, and 1 is smaller than 12; the next
        // check passes the same texts with the box first and gets 12.
        QCOMPARE(orNone(pieceFirst.count(u"1", u"12")), u"none"_s);
        QCOMPARE(orNone(PackagingConversion{false}.count(u"1", u"12")), u"12"_s);
    }

    void catalogLookups() {
        // Two active system units are named dona once trimmed and lowercased, and two currencies
        // share a code apart from case, so neither default can be chosen.
        const ProductTradeCatalog twoDona = ProductTradeCatalog::fromJson(Json::parse(R"({
            "capabilities": {"product_units_currencies_v1": true},
            "product_units": [
              {"id": 10, "unit_id": 1, "base_units_numerator": "1", "base_units_denominator": "1",
               "unit": {"name": "dona", "is_system": true}},
              {"id": 11, "unit_id": 9, "base_units_numerator": "1", "base_units_denominator": "1",
               "unit": {"name": " Dona ", "is_system": 1}}],
            "currencies": [{"id": 1, "code": "UZS"}, {"id": 4, "code": "uzs"}]})"));
        SkladProduct bare;
        QVERIFY(!twoDona.defaultSaleUnit());
        QVERIFY(!twoDona.saleUnitFor(bare));
        // Neither lookup gets past the missing unit; costFor would also stop at the product's
        // unset currency.
        QVERIFY(!twoDona.salePriceFor(bare) && !twoDona.costFor(bare));
        QVERIFY(!twoDona.defaultSaleCurrencyId());

        // The only stored cost belongs to the box and the only sale price is in currency 2, so a
        // product in unit 1 and currency 1 has to use the fallbacks. Unit 22 has the ratio 1/1 but
        // is inactive.
        const ProductTradeCatalog catalog = ProductTradeCatalog::fromJson(Json::parse(R"({
            "capabilities": {"product_units_currencies_v1": true},
            "product_units": [
              {"id": 20, "unit_id": 1, "base_units_numerator": "1", "base_units_denominator": "1",
               "unit": {"name": "dona", "is_system": true}},
              {"id": 21, "unit_id": 5, "base_units_numerator": "12", "base_units_denominator": "1",
               "unit": {"name": "quti", "is_system": true}},
              {"id": 22, "unit_id": 7, "is_active": false, "base_units_numerator": "1", "base_units_denominator": "1"}],
            "product_prices": [
              {"product_unit_id": 21, "currency_id": 1, "price_type": "cost", "amount": "120000"},
              {"product_unit_id": 20, "currency_id": 2, "price_type": "sale", "amount": "1.5"}],
            "currencies": [{"id": 1, "code": "UZS"}, {"id": 2, "code": "USD"}]})"));
        SkladProduct p;
        p.unitId = 1;
        p.currencyId = 1;
        p.price = 12.5;
        QCOMPARE(catalog.saleUnitFor(p)->id, 20);
        QCOMPARE(orNone(catalog.salePriceFor(p)), u"12.500000"_s);  // the product's own price
        QCOMPARE(orNone(catalog.costFor(p)), u"10000.00"_s);        // the box cost for one piece
        p.currencyId = 2;
        // A stored price goes before the product's own 12.5 and keeps its text, without padding to
        // six decimals.
        QCOMPARE(orNone(catalog.salePriceFor(p)), u"1.5"_s);
        p.currencyId = 3;  // not among the catalog's currencies
        QVERIFY(!catalog.saleCurrencyFor(p));
        QVERIFY(!catalog.salePriceFor(p));
        SkladProduct noUnit;
        // With no unit id the ratio decides, and unit 20 is the active one with 1 and 1.
        QCOMPARE(catalog.baseOf(noUnit)->id, 20);
    }
};

BEXLORA_TEST(TradeCatalogTest)
#include "trade_catalog_test.moc"
