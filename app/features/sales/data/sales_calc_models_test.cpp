/*
 * Checks the models of a calculator sheet against the JSON and text they must read and produce,
 * and the arithmetic behind a line. Expressions run through both the evaluator and the sold
 * quantity, since a text can have a value and still sell no countable pieces. Answers of the
 * service are parsed from literal JSON, with wrong types and nulls mixed in to fix which of them
 * are tolerated and which fail. The batch and the sold mark are compared as dumped text, so key
 * order, nulls and number form are part of what is checked.
 */
#include "features/sales/data/sales_calc_models.h"

#include "core/network/parse_error.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

// Qt Test runs a slot once per row of the slot with the same name plus "_data", so renaming one of
// a pair means renaming both. Q_OBJECT in a .cpp file also needs the .moc include at the end, or
// the class does not link.
class SalesCalcModelsTest : public QObject {
    Q_OBJECT
private slots:
    // A row goes through both operations, so "value" and "sells" are independent: "5000+2500" is
    // worth 7500 and sells nothing countable. When "sells" is false the quantity column is not
    // looked at and its 0.0 is only a filler.
    void evaluator_data() {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("sells");  // false: no sold quantity
        QTest::addColumn<double>("quantity");
        QTest::newRow("price times pieces") << u"12000*3"_s << 36000.0 << true << 3.0;
        // Grouping spaces do not spoil the quantity, unlike the letters in the later "12000*3kg"
        // row: "12 000" still counts as the plain number 12000.
        QTest::newRow("spaces and the times sign") << u"12 000 × 3"_s << 36000.0 << true << 3.0;
        QTest::newRow("a bare price sells one") << u"12000"_s << 12000.0 << true << 1.0;
        QTest::newRow("sum") << u"5000+2500"_s << 7500.0 << false << 0.0;
        QTest::newRow("product before sum") << u"2+3*4"_s << 14.0 << false << 0.0;
        QTest::newRow("left to right") << u"8/2*2"_s << 8.0 << false << 0.0;
        // With the brackets gone the text is 2+3*4, so the product comes first and the value is
        // 14, not 20.
        QTest::newRow("brackets skipped") << u"(2+3)*4"_s << 14.0 << false << 0.0;
        QTest::newRow("decimal comma") << u"1,5*2"_s << 3.0 << true << 2.0;
        QTest::newRow("negative first") << u"-5*2"_s << -10.0 << false << 0.0;
        QTest::newRow("negative after times") << u"5*-3"_s << -15.0 << false << 0.0;
        QTest::newRow("minus a negative") << u"5--3"_s << 8.0 << false << 0.0;
        QTest::newRow("division") << u"10/4"_s << 2.5 << false << 0.0;
        QTest::newRow("division sign") << u"10÷4"_s << 2.5 << false << 0.0;
        // The zero replaces the whole value: the +5 after the failed division does not survive.
        QTest::newRow("division by zero zeroes all") << u"10/0+5"_s << 0.0 << false << 0.0;
        QTest::newRow("trailing operator dropped") << u"12000*"_s << 12000.0 << true << 1.0;
        QTest::newRow("operator after operator") << u"5*/3"_s << 0.0 << false << 0.0;
        QTest::newRow("leading plus") << u"+5"_s << 0.0 << false << 0.0;
        QTest::newRow("two points") << u"1.2.3"_s << 0.0 << false << 0.0;
        QTest::newRow("letters only") << u"abc"_s << 0.0 << false << 0.0;
        // Zero pieces is no quantity at all, so a caller never gets a sold quantity of 0 from such
        // a line.
        QTest::newRow("zero pieces") << u"12000*0"_s << 0.0 << false << 0.0;
        QTest::newRow("three factors") << u"12000*3*2"_s << 72000.0 << false << 0.0;
        QTest::newRow("empty") << QString() << 0.0 << false << 0.0;
        QTest::newRow("skipped letter joins digits") << u"12a34"_s << 1234.0 << false << 0.0;
        QTest::newRow("unit after the pieces") << u"12000*3kg"_s << 36000.0 << false << 0.0;
        // The operator here is not the last character, so it stays, and the missing operand acts
        // as 0: 5+0 is 5, and in the next row 5*0 is 0. Compare "12000*", where the operator ends
        // the text, is dropped, and leaves 12000.
        QTest::newRow("dangling plus after a letter") << u"5+a"_s << 5.0 << false << 0.0;
        QTest::newRow("dangling times after a letter") << u"5*a"_s << 0.0 << false << 0.0;
        // A number may lack digits on either side of its point: 5 times 0.5 is 2.5, and the pieces
        // may be a fraction.
        QTest::newRow("bare points") << u"5.*.5"_s << 2.5 << true << 0.5;
    }
    void evaluator() {
        QFETCH(QString, expression);
        QFETCH(double, value);
        QFETCH(bool, sells);
        QFETCH(double, quantity);
        // QCOMPARE allows doubles a tiny relative difference, but none against 0.0, so the rows
        // expecting zero need exactly zero.
        QCOMPARE(sales::ExpressionEvaluator::evaluate(expression), value);
        const std::optional<double> sold = sales::ExpressionEvaluator::soldQuantity(expression);
        QCOMPARE(sold.has_value(), sells);
        if (sold) QCOMPARE(*sold, quantity);
    }

    // The expected mark is written as the JSON that toJson gives back, so a row checks reading and
    // writing together. Keys must come out in the order debt_id, reference, client_id,
    // client_name, whatever order they arrived in.
    void soldMarkFromJson_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("mark");  // its JSON again; empty: no mark
        QTest::newRow("all fields") << uR"({"debt_id":1532,"reference":"S-1","client_id":4,"client_name":"Ali"})"_s
                                    << uR"({"debt_id":1532,"reference":"S-1","client_id":4,"client_name":"Ali"})"_s;
        QTest::newRow("no reference") << u"{\"debt_id\":15}"_s << u"{\"debt_id\":15,\"reference\":\"#15\"}"_s;
        QTest::newRow("debt id as text") << uR"({"debt_id":"15"})"_s << QString();
        QTest::newRow("debt id with a fraction") << uR"({"debt_id":15.5})"_s << QString();
        QTest::newRow("not an object") << u"15"_s << QString();
        // Only the debt id decides whether there is a mark. A client id of the wrong type and a
        // null name are just left out, and the sale itself is kept.
        QTest::newRow("client id as text dropped")
            << uR"({"client_id":"4","debt_id":15,"client_name":null})"_s << u"{\"debt_id\":15,\"reference\":\"#15\"}"_s;
        QTest::newRow("numbers read as text") << uR"({"debt_id":15,"reference":7,"client_name":5})"_s
                                              << uR"({"debt_id":15,"reference":"7","client_name":"5"})"_s;
    }
    void soldMarkFromJson() {
        QFETCH(QString, json);
        QFETCH(QString, mark);
        const std::optional<sales::SalesCalcSoldMark> m =
            sales::SalesCalcSoldMark::fromJson(Json::parse(json.toStdString()));
        QCOMPARE(m.has_value(), !mark.isEmpty());
        if (m) QCOMPARE(QString::fromStdString(m->toJson().dump()), mark);
    }

    // The first sheet shows what is accepted: a count of 3.0 reads as 3, the unknown "total" is
    // ignored, and the sale gets "#4" as its reference. The second shows what is not: numbers sent
    // as text become 0 instead of being converted, while a numeric name becomes the text "12". Its
    // empty "last_sale" has no debt id, so there is no mark.
    void sheetFromJson() {
        const sales::SalesCalcList list = sales::SalesCalcList::fromJson(Json::parse(
            R"({"id":9,"name":null,"items_count":3.0,"total":"5000","last_sale":{"debt_id":4,"client_id":2}})"));
        QCOMPARE(list.id, qint64(9));
        QVERIFY(!list.name);
        QCOMPARE(list.itemsCount, qint64(3));
        QCOMPARE(list.lastSale, (sales::SalesCalcSoldMark{4, u"#4"_s, 2, std::nullopt}));
        const sales::SalesCalcList named =
            sales::SalesCalcList::fromJson(Json::parse(R"({"id":"9","name":12,"items_count":"3","last_sale":{}})"));
        QCOMPARE(named.id, qint64(0));
        QCOMPARE(named.name, std::optional(u"12"_s));
        QCOMPARE(named.itemsCount, qint64(0));
        QVERIFY(!named.lastSale);
    }

    void productFromJson_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("fails");
        QTest::newRow("id as text") << uR"({"id":"7","name":"Tea"})"_s << true;
        QTest::newRow("no id") << uR"({"name":"Tea"})"_s << true;
        QTest::newRow("name as number") << uR"({"id":7,"name":5})"_s << true;
        QTest::newRow("last expression as number") << uR"({"id":7,"name":"Tea","last_expression":5})"_s << true;
        // The fraction of an id is cut, not rounded: 7.9 gives 7. Null text is accepted where a
        // number in the same place throws.
        QTest::newRow("nulls") << uR"({"id":7.9,"name":null,"price":null,"last_expression":null})"_s << false;
    }
    void productFromJson() {
        QFETCH(QString, json);
        QFETCH(bool, fails);
        bool threw = false;
        try {
            const sales::ShopProduct p = sales::ShopProduct::fromJson(Json::parse(json.toStdString()));
            // Reached only when parsing did not throw. A row marked as failing that parses anyway
            // is caught here or by the comparison of "threw" below.
            QCOMPARE(p, (sales::ShopProduct{7, QString(), std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
        } catch (const ParseError&) {
            threw = true;
        }
        QCOMPARE(threw, fails);
    }

    // The optional fields are looser than id and name: a price sent as text is converted and a
    // numeric code becomes text. An unreadable "last_result" gives 0.0, not an empty value, so 0
    // there does not prove that the last sale was worth nothing.
    void productReadsNumbersTolerantly() {
        const sales::ShopProduct p = sales::ShopProduct::fromJson(Json::parse(
            R"({"id":7,"name":"Tea","price":"12500.5","code":4780,"last_expression":"2*6000","last_result":"x","currency_id":1})"));
        QCOMPARE(p, (sales::ShopProduct{7, u"Tea"_s, 12500.5, u"4780"_s, u"2*6000"_s, 0.0}));
    }

    // "Item <n>" counts all lines, labelled ones too, so the unnamed second line is "Item 2". A
    // label of spaces counts as blank, and the minus sign takes no part in the grouping. Only
    // whole results are grouped: 12345.5 stays as it is, and 12.001 prints as 12 because the
    // digits kept after the point are all zeros.
    void descriptionOfASoldSheet() {
        sales::SalesCalcItem tea;
        tea.label = u"Olma"_s;
        tea.expression = u"12000*3"_s;
        tea.result = 36000;
        sales::SalesCalcItem bare;
        bare.expression = u"2500*2"_s;
        bare.result = 5000;
        sales::SalesCalcItem blank = bare;
        blank.label = u"  "_s;
        blank.result = -1234567;
        sales::SalesCalcItem fraction = tea;
        fraction.result = 12345.5;
        sales::SalesCalcItem tiny = tea;
        tiny.result = 12.001;
        QCOMPARE(sales::formatItemsAsDescription({tea, bare, blank, fraction, tiny}),
                 u"Olma: 12000*3 = 36 000\nItem 2: 2500*2 = 5 000\nItem 3: 2500*2 = -1 234 567\n"
                 u"Olma: 12000*3 = 12345.5\nOlma: 12000*3 = 12"_s);
        QCOMPARE(sales::formatItemsAsDescription({}), QString());
    }
    // What a calculator sheet sends: one table of sheets, each with its batch as written.
    void batchOfASheet_data() {
        QTest::addColumn<QList<sales::SalesCalcItem>>("items");
        QTest::addColumn<bool>("deductStock");
        QTest::addColumn<QString>("batch");
        // The result comes from the evaluator, not from the row, so a change in the arithmetic
        // also shows up in the batches below.
        auto line = [](QString expression, std::optional<qint64> product = std::nullopt,
                       std::optional<qint64> currency = std::nullopt) {
            sales::SalesCalcItem i;
            i.expression = std::move(expression);
            i.result = sales::ExpressionEvaluator::evaluate(i.expression);
            i.productId = product;
            i.currencyId = currency;
            return i;
        };
        sales::SalesCalcItem unit = line(u"2"_s, 9, 2);
        unit.label = u"Un"_s;
        unit.productUnitId = 31;
        // The two quantities differ on purpose: the batch must carry the entered "2.5", not the
        // stored "2500".
        unit.enteredQuantity = u"2.5"_s;
        unit.quantity = u"2500"_s;
        unit.unitPrice = u"12000.00"_s;
        sales::SalesCalcItem bareUnit = line(u"1"_s);
        bareUnit.productUnitId = 32;

        // Four lines go in and two come out, numbered 0 and 1 without gaps. The currency of the
        // second line is not sent, because no unit line stands beside it.
        QTest::newRow("blank lines are not sent")
            << QList{line(u" "_s), line(u"5000"_s, std::nullopt, 1), line(QString()), line(u"2*3"_s)} << true
            << uR"([{"expression":"5000","label":null,"result":5000.0,"position":0},)"
               uR"({"expression":"2*3","label":null,"result":6.0,"position":1}])"_s;
        // A quantity needs both a product and a countable form: 12000*3 of product 7 sends 3, the
        // sum of product 8 sends none, and the last line has no product to deduct from.
        QTest::newRow("a product's pieces leave stock")
            << QList{line(u"12000*3"_s, 7), line(u"12000+500"_s, 8), line(u"12000*3"_s)} << true
            << uR"([{"expression":"12000*3","label":null,"result":36000.0,"position":0,"product_id":7,"quantity":3},)"
               uR"({"expression":"12000+500","label":null,"result":12500.0,"position":1,"product_id":8},)"
               uR"({"expression":"12000*3","label":null,"result":36000.0,"position":2}])"_s;
        // Read price first, 3*11200 would take 11200 pieces from stock, so the stored 3 has to
        // win. A stored "0" yields no quantity and does not fall back to the expression.
        sales::SalesCalcItem counted = line(u"3*11200"_s, 7);
        counted.quantity = u"3"_s;
        sales::SalesCalcItem badCount = counted;
        badCount.quantity = u"0"_s;
        QTest::newRow("a stored quantity is what leaves stock")
            << QList{counted, badCount} << true
            << uR"([{"expression":"3*11200","label":null,"result":33600.0,"position":0,"product_id":7,"quantity":3},)"
               uR"({"expression":"3*11200","label":null,"result":33600.0,"position":1,"product_id":7}])"_s;
        QTest::newRow("stock kept") << QList{line(u"12000*3"_s, 7)} << false
                                    << uR"([{"expression":"12000*3","label":null,"result":36000.0,"position":0,)"
                                       uR"("product_id":7}])"_s;
        // A free line uses its own currency 3 or the default 1, but the default is not lent to a
        // unit line: the bare one sends null. Unit lines send their missing fields as null instead
        // of leaving the keys out, and do so even though stock is not deducted.
        QTest::newRow("beside unit lines every line names its currency")
            << QList{line(u"5000"_s, std::nullopt, 3), line(u"700"_s), unit, bareUnit} << false
            << uR"([{"expression":"5000","label":null,"result":5000.0,"position":0,"currency_id":3},)"
               uR"({"expression":"700","label":null,"result":700.0,"position":1,"currency_id":1},)"
               uR"({"expression":"2","label":"Un","result":2.0,"position":2,"product_id":9,"product_unit_id":31,)"
               uR"("unit_version":null,"currency_id":2,"quantity":"2.5","unit_price":"12000.00"},)"
               uR"({"expression":"1","label":null,"result":1.0,"position":3,"product_unit_id":32,)"
               uR"("unit_version":null,"currency_id":null,"quantity":null,"unit_price":null}])"_s;
    }
    void batchOfASheet() {
        QFETCH(QList<sales::SalesCalcItem>, items);
        QFETCH(bool, deductStock);
        QFETCH(QString, batch);
        QCOMPARE(QString::fromStdString(sales::salesCalcBatchItems(items, deductStock, 1).dump()), batch);
    }
};

BEXLORA_TEST(SalesCalcModelsTest)
#include "sales_calc_models_test.moc"
