/*
 * Checks the goods-receipt readers and text functions against small JSON fixtures, mostly at the
 * edges: null against empty, a wrong kind of value, and which of two keys wins. Qt Test runs each
 * private slot, and a slot with a _data partner runs once for each row that partner adds. Fixtures
 * pass through modelJson() into a fromJson reader, and the resulting fields are compared one by
 * one. Records written back are compared as dumped text, so those checks also fix the order and
 * presence of keys.
 */
#include "features/kirim/data/kirim_models.h"

#include "core/network/parse_error.h"
#include "testkit/test_registry.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
// Json::parse throws on malformed text, so a typing error in a fixture fails the test instead of
// passing as an empty object.
Json modelJson(const QByteArray& text) { return Json::parse(text.toStdString()); }
// The dump is compact and keeps the order in which keys were written, so reordering the
// assignments in toEditJson() or toDraftJson() breaks the expected texts.
QString modelDump(const Json& j) { return QString::fromStdString(j.dump()); }
// Stands for an unset optional. An empty QString would not do, because Qt compares a null and an
// empty string as equal and "unset" would pass for "sent empty".
const QString absentText = u"<absentText>"_s;
QString shownOrAbsent(const std::optional<QString>& v) { return v.value_or(absentText); }
}  // namespace

class KirimModelsTest : public QObject {
    Q_OBJECT
private slots:
    // "A, else B" falls through only for an absent or null A; the flag takes only true.
    void invoiceFields_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<double>("total");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("dated");
        // A group of -1 means that none was read.
        QTest::addColumn<qint64>("group");
        QTest::newRow("decimal text wins") << QByteArray(R"({"total_amount_decimal":"1200.50","total_amount":1200})")
                                           << 1200.5 << false << absentText << false << qint64(-1);
        // The null decimal passes the choice to total_amount, where amount() removes the space: "1
        // 200" is 1200. The receipt is wrapped in "data" here, while the other rows send it bare.
        QTest::newRow("null decimal falls through")
            << QByteArray(R"({"data":{"total_amount_decimal":null,"total_amount":"1 200","is_cancelled":true}})")
            << 1200.0 << true << absentText << false << qint64(-1);
        // An empty text is a value, so the 5 beside it is ignored and the total is 0; the number 1
        // does not set the cancelled flag.
        QTest::newRow("empty decimal does not")
            << QByteArray(R"({"total_amount_decimal":"","total_amount":5,"is_cancelled":1})") << 0.0 << false
            << absentText << false << qint64(-1);
        // The object has a name but no code, and the "USD" next to it must not be taken. The date
        // comes from created_at because kirim_at is absent.
        QTest::newRow("currency object without code")
            << QByteArray(R"({"currency":{"name":"Dollar"},"currency_code":"USD","created_at":"2024-01-15T10:20:30Z"})")
            << 0.0 << false << absentText << true << qint64(-1);
        // A null currency is no object, so currency_code is read. "bad" holds the place of the
        // date: it does not parse, and created_at is not tried after it.
        QTest::newRow("no currency object")
            << QByteArray(R"({"currency":null,"currency_code":"USD","kirim_at":"bad","created_at":"2024-01-15"})")
            << 0.0 << false << u"USD"_s << false << qint64(-1);
        QTest::newRow("group id, else its other name") << QByteArray(R"({"delivery_group_id":null,"group_id":"7"})")
                                                       << 0.0 << false << absentText << false << qint64(7);
        // "7.5" is present and so is chosen, then fails as an integer; the 8 under the other key
        // is not used.
        QTest::newRow("a group id that is no integer") << QByteArray(R"({"delivery_group_id":"7.5","group_id":8})")
                                                       << 0.0 << false << absentText << false << qint64(-1);
    }
    void invoiceFields() {
        QFETCH(QByteArray, json);
        QFETCH(double, total);
        QFETCH(bool, cancelled);
        QFETCH(QString, code);
        QFETCH(bool, dated);
        QFETCH(qint64, group);
        const SupplierInvoice inv = SupplierInvoice::fromJson(modelJson(json));
        QCOMPARE(inv.totalAmount, total);
        QCOMPARE(inv.isCancelled, cancelled);
        QCOMPARE(shownOrAbsent(inv.currencyCode), code);
        QCOMPARE(inv.kirimAt.has_value(), dated);
        QCOMPARE(inv.deliveryGroupId.value_or(-1), group);
    }

    void invoiceLineKeepsTheSentTexts() {
        // Holds rival keys on purpose: product.name against product_name, price against
        // unit_price, and three quantities of which the first is null. The id comes as text and
        // cost_locked as the text "true".
        const Json o = modelJson(R"({"id":"4","product":{"name":"Cola"},"product_name":"Old","quantity_decimal":null,
            "entered_quantity":"2.5","quantity":3,"price":2.50,"unit_price":9,"unit":{"name":"kg"},
            "sale_price":12.0,"cost_locked":"true","product_unit_id":70})");
        const SupplierInvoiceLine l = SupplierInvoiceLine::fromJson(o);
        QCOMPARE(l.id, 4);
        QCOMPARE(l.productName, u"Cola"_s);
        // The null quantity_decimal leads to entered_quantity, not to the 3 under quantity.
        QCOMPARE(l.quantity, 2.5);
        QCOMPARE(shownOrAbsent(l.enteredQuantity), u"2.5"_s);
        // The text form does not try entered_quantity, so it differs from the double above.
        QCOMPARE(shownOrAbsent(l.quantityText), u"3"_s);
        // The number was decoded before it became text, so the last zero of 2.50 is gone, while
        // the 12.0 below keeps its ".0".
        QCOMPARE(shownOrAbsent(l.priceText), u"2.5"_s);
        QCOMPARE(shownOrAbsent(l.salePrice), u"12.0"_s);
        QCOMPARE(shownOrAbsent(l.unitName), u"kg"_s);
        QVERIFY(!l.costLocked);
        // Ids that were not sent go out as 0, but unit_version and discount_percent have no key
        // because they were unset. The edited "3.5" and "2" take the place of the values read.
        QCOMPARE(
            modelDump(l.toEditJson(u"3.5"_s, u"2"_s)),
            uR"({"id":4,"product_id":0,"name":"Cola","unit_id":0,"product_unit_id":70,"quantity":"2","price":"3.5","sale_price":"12.0"})"_s);
        // No sale price without a unit option to put it on.
        SupplierInvoiceLine bare = l;
        // Clearing the unit option must remove two keys from the result, product_unit_id and
        // sale_price, although salePrice is still set on the line.
        bare.productUnitId.reset();
        bare.discountPercent = u"5"_s;
        QCOMPARE(
            modelDump(bare.toEditJson(u"1"_s, u"1"_s)),
            uR"({"id":4,"product_id":0,"name":"Cola","unit_id":0,"quantity":"1","price":"1","discount_percent":"5"})"_s);
    }

    // A list key of another kind fails the answer; elements that are no objects are skipped.
    void listKeys_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("items");  // -1: the reading fails
        QTest::newRow("a text") << QByteArray(R"({"items":"x"})") << -1;
        // An empty object is refused as well: the kind of the value decides, not whether it has
        // elements.
        QTest::newRow("an object") << QByteArray(R"({"data":{"items":{}}})") << -1;
        QTest::newRow("null") << QByteArray(R"({"items":null})") << 0;
        // The number and the text are skipped, but the empty object counts and becomes a line of
        // defaults, hence 2.
        QTest::newRow("mixed") << QByteArray(R"({"items":[1,{"id":2},"x",{}]})") << 2;
    }
    void listKeys() {
        QFETCH(QByteArray, json);
        QFETCH(int, items);
        if (items < 0) {
            // The expected type matters: another exception, such as one from the JSON library,
            // would fail the check.
            QVERIFY_THROWS_EXCEPTION(ParseError, SupplierInvoice::fromJson(modelJson(json)));
        } else {
            QCOMPARE(SupplierInvoice::fromJson(modelJson(json)).items.size(), items);
        }
        // A list's elements are the receipts themselves, whatever keys they hold.
        QCOMPARE(SupplierInvoice::listFromJson(modelJson(R"({"data":[{"id":1,"data":{"id":2}}]})")).first().id, 1);
        // The same rule in the other readers: a scan's products, a supplier's balances, and an
        // object where a list of drafts is due.
        QVERIFY_THROWS_EXCEPTION(ParseError, ScanResult::fromJson(modelJson(R"({"data":{"products":5}})")));
        QVERIFY_THROWS_EXCEPTION(ParseError, MatchedSupplier::fromJson(modelJson(R"({"balances":"absentText"})")));
        QVERIFY_THROWS_EXCEPTION(ParseError, KirimDraftSummary::listFromJson(modelJson(R"({"data":{}})")));
    }

    void scanLineDefaults_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("quantityText");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("code");
        // Pins the defaults of an empty line: quantity 1 with no text behind it, and a discount
        // that is the text "0" rather than unset.
        QTest::newRow("nothing sent") << QByteArray("{}") << 1.0 << absentText << u"0"_s << absentText;
        // The unreadable quantity falls back to 1 while its text is kept, and the bare currency
        // text serves as the code.
        QTest::newRow("no number") << QByteArray(R"({"quantity":"abc","currency":"USD"})") << 1.0 << u"abc"_s << u"0"_s
                                   << u"USD"_s;
        // entered_quantity wins over quantity for both the number and the text, and the text keeps
        // its zeros: 12.5 beside "12.500". The discount sent as the number 5 arrives as text.
        QTest::newRow("entered first") << QByteArray(R"({"entered_quantity":"12.500","quantity":3,"currency_code":"UZS",
            "currency":"USD","discount_percent":5})")
                                       << 12.5 << u"12.500"_s << u"5"_s << u"UZS"_s;
        // Once currency is an object the code is looked for inside it alone, so "USD" is not
        // picked up.
        QTest::newRow("currency object without code")
            << QByteArray(R"({"quantity":10,"currency":{"id":2},"currency_code":"USD"})") << 10.0 << u"10"_s << u"0"_s
            << absentText;
    }
    void scanLineDefaults() {
        QFETCH(QByteArray, json);
        QFETCH(double, quantity);
        QFETCH(QString, quantityText);
        QFETCH(QString, discount);
        QFETCH(QString, code);
        const ScanResultLine l = ScanResultLine::fromJson(modelJson(json));
        QCOMPARE(l.quantity, quantity);
        QCOMPARE(shownOrAbsent(l.quantityText), quantityText);
        QCOMPARE(l.discountPercent, discount);
        QCOMPARE(shownOrAbsent(l.currencyCode), code);
    }

    void scanResultAndPackaging() {
        // One answer covers several readers: the scan, its matched supplier with three balances,
        // and two products, of which the second has no name and a numeric pack label.
        const ScanResult s = ScanResult::fromJson(modelJson(R"({"data":{"supplier_name":"Ali","nakladnoy_token":"t1",
            "is_bexlora_receipt":true,"supplier_locked":"1","total_amount":"12 000","matched_supplier":{"id":3,
            "name":"Ali","balances":[{"currency_code":"UZS","currency_id":1,"balance":"1 500"},{"currency_code":null},
            {"currency_code":"USD","balance":null}]},"products":[{"name":"Cola","packaging":{"as_packs":{"quantity":2,
            "unit_price":"60000"},"is_ambiguous":true,"pack_label":"  blok "}},{"packaging":{"pack_label":5}}]}})"));
        QCOMPARE(s.supplierName, u"Ali"_s);
        QVERIFY(s.isServiceReceipt);
        QVERIFY(!s.supplierLocked);
        // numberOrNone() does not accept the space in "12 000", whereas the balance "1 500" below
        // goes through amount() and gives 1500.
        QVERIFY(!s.totalAmount);  // no plain number
        QVERIFY(s.matchedSupplier);
        // Of three balances two remain: the one with a null code is dropped, and the USD one is
        // kept with its null balance and missing currency id read as 0.
        QCOMPARE(s.matchedSupplier->balances, (QList<SupplierBalance>{{1500, u"UZS"_s, 1}, {0, u"USD"_s, 0}}));
        QCOMPARE(s.lines.size(), 2);
        const ScanPackaging p = *s.lines[0].packaging;
        QCOMPARE(p.packsQuantity, 2.0);
        QCOMPARE(p.packsUnitPrice, 60000.0);
        QVERIFY(p.isAmbiguous);
        // The label is stored without its surrounding blanks; the numeric one in the next check is
        // left unset, not turned into "5".
        QCOMPARE(shownOrAbsent(p.packLabel), u"blok"_s);
        QCOMPARE(shownOrAbsent(s.lines[1].packaging->packLabel), absentText);
        const ScanResult other = s.withNakladnoyToken(u"t2"_s);
        QCOMPARE(shownOrAbsent(other.nakladnoyToken), u"t2"_s);
        // Putting the first token back must give an equal result, which shows that the copy
        // differs in the token alone and that s itself was not changed.
        QCOMPARE(other.withNakladnoyToken(u"t1"_s), s);
    }

    void draftSummary() {
        // The third element, 7, is no object and is skipped, which leaves two drafts. The first
        // has a blank author name, the second a bare text as its author.
        const QList<KirimDraftSummary> list = KirimDraftSummary::listFromJson(modelJson(R"({"data":[{"id":5,
            "source":"ai_scan","line_count":"3","created_by":{"id":9,"name":"  "}},{"id":6,"created_by":"Ali",
            "updated_at":"2024-01-15T10:20:30Z"}, 7]})"));
        QCOMPARE(list.size(), 2);
        QVERIFY(list[0].isFromScan());
        QCOMPARE(list[0].lineCount, 3);
        // The author's id survives although the name is blank and left unset.
        QCOMPARE(list[0].createdById, std::optional<qint64>(9));
        QVERIFY(!list[0].createdByName);
        QCOMPARE(list[1].source, u"manual"_s);
        QVERIFY(!list[1].isFromScan());
        // A created_by that is not an object gives neither an id nor a name, so "Ali" is ignored.
        QVERIFY(!list[1].createdById);
        QVERIFY(list[1].updatedAt);
    }

    void productDisplayAndDraft() {
        // The title is a single blank, the unit's short name is empty and the price is a text;
        // "barcode" is a key the reader does not know.
        const KirimProduct p = KirimProduct::fromJson(modelJson(R"({"id":7,"name":"Cola","title":" ","unit_id":1,
            "unit":{"short_name":"","name":"dona"},"currency":{"code":"UZS"},"price":"1500","last_kirim_price":1200,
            "barcode":"478"})"));
        QCOMPARE(p.displayName(), u"Cola"_s);
        QCOMPARE(shownOrAbsent(p.unitLabel), u""_s);  // an empty short name is its label
        QCOMPARE(p.price, std::optional<double>(1500));
        // Shows the two ways of writing an unset field: currency_id is sent as null, while
        // last_kirim_currency_id has no key. The blank title goes out as it is, the price is left
        // out, and 1200 becomes 1200.0 because it was stored as a double.
        QCOMPARE(
            modelDump(p.toDraftJson()),
            uR"({"id":7,"name":"Cola","title":" ","unit_id":1,"unit":{"name":""},"currency_id":null,"currency":{"code":"UZS"},"last_kirim_price":1200.0})"_s);
        KirimProduct titled = p;
        titled.title = u" Cola 1L "_s;
        QCOMPARE(titled.displayName(), u" Cola 1L "_s);
        QCOMPARE(KirimProduct().displayName(), u"—"_s);
        // Reads the draft form back through the normal reader. The empty label has moved from
        // short_name to name on the way and must still be found.
        const KirimProduct back = KirimProduct::fromJson(p.toDraftJson());
        QCOMPARE(back.unitLabel, p.unitLabel);
        QCOMPARE(back.lastKirimPrice, p.lastKirimPrice);
    }

    void textFunctions_data() {
        // The functions are called while the rows are built, so "got" already holds the result and
        // the test body only compares.
        QTest::addColumn<QString>("got");
        QTest::addColumn<QString>("expected");
        QTest::newRow("numText 3.0") << numText(3.0) << u"3"_s;
        QTest::newRow("numText -12.0") << numText(-12.0) << u"-12"_s;
        QTest::newRow("numText 2.5") << numText(2.50) << u"2.5"_s;
        QTest::newRow("numText 0.1 + 0.2") << numText(0.1 + 0.2) << u"0.3"_s;
        // Six decimals give "1.000000", which the trimming reduces to "1".
        QTest::newRow("numText 1.0000004") << numText(1.0000004) << u"1"_s;
        QTest::newRow("numText 1e20") << numText(1e20) << u"100000000000000000000"_s;
        QTest::newRow("trimDecimal 10.0") << trimDecimal(u"10.0"_s) << u"10"_s;
        QTest::newRow("trimDecimal 12.000") << trimDecimal(u"12.000"_s) << u"12"_s;
        QTest::newRow("trimDecimal 12.500") << trimDecimal(u"12.500"_s) << u"12.5"_s;
        QTest::newRow("trimDecimal 0.0") << trimDecimal(u"0.0"_s) << u"0"_s;
        QTest::newRow("trimDecimal 100") << trimDecimal(u"100"_s) << u"100"_s;
        // Only a point marks decimals here, so a text with a comma keeps its last zero.
        QTest::newRow("trimDecimal 1,50") << trimDecimal(u"1,50"_s) << u"1,50"_s;
        // nullptr selects the overload that takes a JSON pointer, where no value gives an empty
        // text.
        QTest::newRow("trimDecimal absentText") << trimDecimal(nullptr) << u""_s;
        const Json twelve = modelJson("12.0");
        // The JSON number becomes the text "12.0" first and is then trimmed like any other text.
        QTest::newRow("trimDecimal 12.0 number") << trimDecimal(&twelve) << u"12"_s;
        QTest::newRow("decimalText grouped") << decimalText(u" 1 234,50 "_s) << u"1234.50"_s;
        QTest::newRow("decimalText no-break") << decimalText(u"12\u00a0500,5"_s) << u"12500.5"_s;
        QTest::newRow("decimalText tab") << decimalText(u"7\t000"_s) << u"7000"_s;
        // The comma is not taken as a grouping mark; the result has two points and is left for a
        // later check to refuse.
        QTest::newRow("decimalText both marks") << decimalText(u"1,234.5"_s) << u"1.234.5"_s;
    }
    void textFunctions() {
        QFETCH(QString, got);
        QFETCH(QString, expected);
        QCOMPARE(got, expected);
    }
};

// Registers the class with the test runner. The .moc include after it is needed because a class
// with Q_OBJECT is defined in a .cpp file.
BEXLORA_TEST(KirimModelsTest)
#include "kirim_models_test.moc"
