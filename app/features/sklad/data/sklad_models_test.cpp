/*
 * Pins down how the warehouse records read JSON and how prices turn into text and back. Most cases
 * feed a small JSON literal to a reader and check the fields, above all the line between values
 * that quietly read as none and values that throw. The rest cover merging a write reply with an
 * older record, clearing a field through copyWith() and the money and cost texts. Qt Test runs the
 * private slots as tests and takes the rows of a table test from the slot with the same name plus
 * _data.
 */
#include "features/sklad/data/sklad_models.h"

#include "core/network/parse_error.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
// Json::parse throws on malformed text, so a typo in a literal ends the test with an exception and
// does not read as an empty record.
Json skladJsonOf(const char* text) { return Json::parse(text); }
}  // namespace

class SkladModelsTest : public QObject {
    Q_OBJECT
private slots:
    // The id is the one key a product must have. The rest take their defaults, and the raw object
    // still answers for the key that was sent.
    void aBareProductReadsEmpty() {
        const SkladProduct p = SkladProduct::fromJson(skladJsonOf(R"({"id": 5})"));
        QCOMPARE(p.id, 5);
        QVERIFY(p.units.isEmpty() && p.prices.isEmpty() && p.folderIds.isEmpty());
        QCOMPARE(p.quantity, 0.0);
        QVERIFY(!p.hasQuantity && !p.isVisibleToClients && !p.showQuantityToClients);
        QCOMPARE(p.displayName(), u"—"_s);
        QVERIFY(p.rawHas("id"));
    }

    void fieldsReadByTheirRules_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        // The texts go through UTF-8 into QString columns, which must match the types that QFETCH
        // names in the test.
        const auto row = [](const char* name, const char* json, const char* field, const char* expected) {
            QTest::newRow(name) << QByteArray(json) << QString::fromUtf8(field) << QString::fromUtf8(expected);
        };
        // Quantity rows expect the number and hasQuantity together, because the number alone
        // cannot tell null from a sent zero.
        row("null quantity", R"({"id":1,"quantity":null})", "quantity", "0 false");
        row("quantity as text", R"({"id":1,"quantity":"7.5"})", "quantity", "7.5 true");
        // The flag must be JSON true; the number 1 does not make a product visible to clients.
        row("visibility 1 is not true", R"({"id":1,"is_visible_to_clients":1})", "visible", "false");
        row("visibility true", R"({"id":1,"is_visible_to_clients":true})", "visible", "true");
        row("folder ids keep numbers, truncated", R"({"id":1,"folder_ids":[3,"4",5.7]})", "folders", "3,5");
        // Service texts are read more strictly than typed ones: the space makes this none, while
        // parseSkladDecimal() accepts spaces between digits.
        row("price text with a space", R"({"id":1,"price":"12 000"})", "price", "none");
        row("price nan", R"({"id":1,"price":"nan"})", "price", "none");
        row("price inf", R"({"id":1,"price":"inf"})", "price", "none");
        row("price text", R"({"id":1,"price":"12.5"})", "price", "12.5");
        row("price letters", R"({"id":1,"price":"abc"})", "price", "none");
        row("title of spaces falls back to the name", R"({"id":1,"title":"  ","name":"Non"})", "display", "Non");
        // An empty name still counts as a name, so the expected text is empty and not the dash.
        row("empty name without title", R"({"id":1,"name":""})", "display", "");
        row("title trimmed", R"({"id":1,"title":" Cola ","name":"x"})", "display", "Cola");
        row("code as a number", R"({"id":1,"code":4780017})", "code", "4780017");
    }
    void fieldsReadByTheirRules() {
        QFETCH(QByteArray, json);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        const SkladProduct p = SkladProduct::fromJson(Json::parse(json.toStdString()));
        // Stays empty for a field name without a branch below, so a new kind of row needs its own
        // branch to test something.
        QString got;
        if (field == u"quantity")
            got = QString::number(p.quantity) + (p.hasQuantity ? u" true"_s : u" false"_s);
        else if (field == u"visible")
            got = p.isVisibleToClients ? u"true"_s : u"false"_s;
        else if (field == u"folders") {
            QStringList ids;
            for (qint64 id : p.folderIds) ids << QString::number(id);
            got = ids.join(u',');
        } else if (field == u"price")
            got = p.price ? QString::number(*p.price) : u"none"_s;
        else if (field == u"display")
            got = p.displayName();
        else if (field == u"code")
            got = p.code.value_or(u"none"_s);
        QCOMPARE(got, expected);
    }

    void unitDefaultsAndActiveFlag() {
        // The five entries cover a bare unit, a non-object, the number 0, false, and the text "0"
        // with a nested unit. Indexes below count the four that are kept, so the 7 shifts the
        // later ones down by one.
        const SkladProduct p = SkladProduct::fromJson(skladJsonOf(
            R"({"id":1,"product_units":[{"id":1,"unit_id":2},7,{"id":3,"unit_id":4,"is_active":0},
               {"id":5,"unit_id":6,"is_active":false},{"id":7,"unit_id":8,"is_active":"0",
               "unit":{"name":"quti","short_name":" q ","is_system":1}}]})"));
        QCOMPARE(p.units.size(), 4);  // the entry that is no object is skipped
        const ProductUnitOption& bare = p.units[0];
        QCOMPARE(bare.version, 1);
        // The text "null" marks a ratio part that was not sent; it is a string here, not an empty
        // value.
        QCOMPARE(bare.baseUnitsNumerator, u"null"_s);
        QCOMPARE(bare.baseUnitsDenominator, u"null"_s);
        QCOMPARE(bare.name, QString());
        QVERIFY(bare.isActive && !bare.isSystem);
        QVERIFY(!p.units[1].isActive);
        QVERIFY(!p.units[2].isActive);
        QVERIFY(p.units[3].isActive);  // the text 0 counts as active
        QVERIFY(p.units[3].isSystem);
        // The short name arrives as " q ", so this checks the trimming as well as the preference
        // over "quti".
        QCOMPARE(p.units[3].label(), u"q"_s);
    }

    // A value of the wrong kind makes the whole record unreadable.
    void wrongKindsFail_data() {
        // Only the JSON column is needed, since each row expects the same ParseError.
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("id as text") << QByteArray(R"({"id":"5"})");
        // A missing id fails just as one of the wrong kind does.
        QTest::newRow("no id") << QByteArray(R"({"name":"x"})");
        QTest::newRow("unit not an object") << QByteArray(R"({"id":1,"unit":"dona"})");
        QTest::newRow("currency not an object") << QByteArray(R"({"id":1,"currency":1})");
        QTest::newRow("raw image not an object") << QByteArray(R"({"id":1,"raw_image":"a.png"})");
        // An empty list is still the wrong kind and is not taken for "no image".
        QTest::newRow("enhanced image not an object") << QByteArray(R"({"id":1,"enhanced_image":[]})");
        QTest::newRow("units not a list") << QByteArray(R"({"id":1,"product_units":{}})");
        QTest::newRow("prices not a list") << QByteArray(R"({"id":1,"product_prices":1})");
        QTest::newRow("folder ids not a list") << QByteArray(R"({"id":1,"folder_ids":3})");
        QTest::newRow("unit id as text") << QByteArray(R"({"id":1,"unit_id":"2"})");
        QTest::newRow("currency id as text") << QByteArray(R"({"id":1,"currency_id":"2"})");
        QTest::newRow("supplier id as bool") << QByteArray(R"({"id":1,"supplier_id":true})");
        // The last three failures sit in nested records, showing that an error there is not
        // swallowed by the product reader.
        QTest::newRow("unit entry without numeric ids")
            << QByteArray(R"({"id":1,"product_units":[{"id":1,"unit_id":"2"}]})");
        QTest::newRow("price entry without numeric ids")
            << QByteArray(R"({"id":1,"product_prices":[{"product_unit_id":"1","currency_id":1}]})");
        QTest::newRow("last supplier without numeric id") << QByteArray(R"({"id":1,"last_supplier":{"name":"A"}})");
    }
    void wrongKindsFail() {
        QFETCH(QByteArray, json);
        // Passes only when a ParseError comes out; a normal return or an unrelated exception fails
        // the row.
        QVERIFY_THROWS_EXCEPTION(ParseError, SkladProduct::fromJson(Json::parse(json.toStdString())));
    }

    void aPageTakesDefaultsFromTheRequest() {
        // The 7 under "meta" is not an object and is treated as absent, so both page numbers come
        // from the requested 4. The 3 in the list is skipped, which leaves a total of 2.
        const SkladProductPage bare =
            SkladProductPage::fromJson(skladJsonOf(R"({"data":[{"id":1},3,{"id":2}],"meta":7})"), 4);
        QCOMPARE(bare.items.size(), 2);
        QCOMPARE(bare.currentPage, 4);
        QCOMPARE(bare.lastPage, 4);
        QCOMPARE(bare.total, 2);
        // Here the requested page is 1 while "meta" has its own numbers, so a reader that
        // preferred the request would give a last page of 1, not 9.
        const SkladProductPage full = SkladProductPage::fromJson(
            skladJsonOf(R"({"data":[{"id":1}],"meta":{"current_page":2,"last_page":9,"total":420,
              "trade_catalog":{"capabilities":{"product_units_currencies_v1":true},
              "currencies":[{"id":1,"code":"UZS"},{"id":"2","code":"USD"},5]}}})"),
            1);
        QCOMPARE(full.lastPage, 9);
        QCOMPARE(full.total, 420);
        QVERIFY(full.tradeCatalog && full.tradeCatalog->unitsCurrenciesV1);
        // The entry whose id is the text "2" and the bare 5 are both dropped, leaving only the
        // first currency.
        QCOMPARE(full.tradeCatalog->currencies, (QMap<qint64, QString>{{1, u"UZS"_s}}));
        // Each product carries the page's catalog, which holds only if the catalog is read before
        // the items.
        QCOMPARE(full.items.first().tradeCatalog, full.tradeCatalog);
    }

    void keepingLocalFromTakesWhatTheReplyLeftOut() {
        SkladProduct older =
            SkladProduct::fromJson(skladJsonOf(R"({"id":1,"folder_ids":[4],"last_purchase_price":900})"));
        // The reply has neither key, so both the folder 4 and the price 900 come from the older
        // record.
        const SkladProduct withoutKey = SkladProduct::fromJson(skladJsonOf(R"({"id":1})")).keepingLocalFrom(older);
        QCOMPARE(withoutKey.folderIds, QList<qint64>{4});
        QCOMPARE(withoutKey.lastPurchasePrice, std::optional<double>(900));
        // The key is present with an empty list, so the reply wins and folder 4 must not come
        // back.
        const SkladProduct emptied =
            SkladProduct::fromJson(skladJsonOf(R"({"id":1,"folder_ids":[]})")).keepingLocalFrom(older);
        QVERIFY(emptied.folderIds.isEmpty());
    }

    void copyWithCanClearTheMinimum() {
        const SkladProduct p = SkladProduct::fromJson(skladJsonOf(R"({"id":1,"client_wholesale_min_quantity":5})"));
        SkladProduct::Changes c;
        // A set function that returns none is a request to clear, which differs from leaving the
        // function unset.
        c.clientWholesaleMinQuantity = [] { return std::optional<double>(); };
        c.isVisibleToClients = true;
        const SkladProduct q = p.copyWith(c);
        QVERIFY(!q.clientWholesaleMinQuantity);
        QVERIFY(q.isVisibleToClients);
        // Empty changes must leave the minimum of 5 in place.
        QVERIFY(p.copyWith({}).clientWholesaleMinQuantity);
    }

    void decimalsMoneyAndCostTexts_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("parsed");
        // Spaces are dropped and the comma is read as the decimal point, so the result is 1234.5.
        QTest::newRow("spaces and comma") << u" 1 234,5 "_s << u"1234.5"_s;
        QTest::newRow("lone comma") << u","_s << u"none"_s;
        QTest::newRow("empty") << u""_s << u"none"_s;
        QTest::newRow("letters") << u"12a"_s << u"none"_s;
        // Exponent form is refused in typed text, although as a plain number literal it would mean
        // 100000.
        QTest::newRow("exponent") << u"1e5"_s << u"none"_s;
        QTest::newRow("line break inside") << u"12\n34"_s << u"none"_s;
        // Far beyond the whole digits a typed amount may have, so it is refused and not rounded.
        QTest::newRow("40 digits") << QString(40, u'1') << u"none"_s;
    }
    void decimalsMoneyAndCostTexts() {
        QFETCH(QString, input);
        QFETCH(QString, parsed);
        const std::optional<double> v = parseSkladDecimal(input);
        // None is written as a word so that one text column can hold both outcomes.
        // QString::number keeps six significant digits here, so a new row expecting more of them
        // would not match.
        QCOMPARE(v ? QString::number(*v) : u"none"_s, parsed);
    }

    void moneyAndCostTexts() {
        QCOMPARE(skladMoney(std::nullopt, u"UZS"_s), u"—"_s);
        // A whole UZS amount shows no decimals and groups its thousands, while the next line,
        // without a currency, shows two decimals and no trailing space.
        QCOMPARE(skladMoney(12000, u"UZS"_s), u"12 000 UZS"_s);
        QCOMPARE(skladMoney(12.5, std::nullopt), u"12.50"_s);
        QCOMPARE(skladCostText(12000.0), u"12000"_s);
        QCOMPARE(skladCostText(12.5), u"12.5"_s);
        // Zero, a negative price and no price all give an empty cost, so a new receipt line starts
        // blank.
        QCOMPARE(skladCostText(0), QString());
        QCOMPARE(skladCostText(-3), QString());
        QCOMPARE(skladCostText(std::nullopt), QString());
    }
};

// The moc include that follows is needed because a class with Q_OBJECT is defined in this source
// file and not in a header.
BEXLORA_TEST(SkladModelsTest)
#include "sklad_models_test.moc"
