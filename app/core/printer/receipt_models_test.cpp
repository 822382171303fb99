/*
 * Checks how a debt record is read into ReceiptData and what is then derived from it: totals,
 * discounts, tables, line cells, names and column widths. The reading tests start from
 * receiptRecord(), change or drop keys and pass the result to readReceipt(), expecting either a
 * value or a ParseError. The rule tests skip the JSON and fill ReceiptData or ReceiptItem by hand,
 * with receiptLine() as the shortcut. The slots share no state, so they can run in any order.
 */
#include "core/printer/receipt_models.h"

#include "core/network/parse_error.h"
#include "testkit/test_registry.h"

#include <QtCore/QTimeZone>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// A sale as the service records it: a debt with the calculator sheet it came from.
Json receiptRecord() {
    // Amounts are mixed on purpose between texts and numbers: base_amount and client_balance_after
    // are texts, the line's result is a number. The other tests address this record by key, so
    // renaming or dropping a key here changes what they exercise.
    return Json::parse(
        "{"
        "      \"id\": 501, \"base_amount\": \"37500\", \"currency_id\": 1, \"currency\": {\"id\": 1, \"code\": "
        "\"UZS\"},"
        "      \"date\": \"2024-03-05T09:30:00Z\", \"description\": \"Non: 3*12500 = 37 500\","
        "      \"client_balance_before\": -150000, \"client_balance_after\": \"-112500\", \"paid_amount\": 0,"
        "      \"payment_type\": \"cash\", \"qr_url\": \"https://bexlora.uz/r/501\","
        "      \"shop\": {\"id\": 7, \"name\": \"Baraka savdo\", \"phone_number\": \"+998901234567\"},"
        "      \"client\": {\"id\": 12, \"name\": \"Alisher\", \"phone_number\": \"+998911112233\"},"
        "      \"created_by\": {\"id\": 3, \"name\": \"Dilnoza\"},"
        "      \"telegram_delivery\": {\"status\": \"sent\", \"sent_at\": \"2024-03-05T09:31:00Z\", \"can_resend\": "
        "true},"
        "      \"sales_calc_list\": {"
        "        \"name\": \"Savdo 14\","
        "        \"items\": [{\"label\": \"Non\", \"expression\": \"3*12500\", \"result\": 37500, \"currency_id\": 1}, "
        "5],"
        "        \"discounts\": [{\"currency_id\": 1, \"amount\": \"500\", \"currency_code\": \"UZS\"}]"
        "      }"
        "    }");
}

ReceiptData readReceipt(const Json& json) { return ReceiptData::fromDebtJson(json); }

// A null resultText leaves the optional unset rather than holding an empty text, which is how a
// test gets a line that has only its number. The result argument is set in both cases.
ReceiptItem receiptLine(std::optional<qint64> currencyId, const char* resultText, double result = 0) {
    ReceiptItem i;
    i.currencyId = currencyId;
    if (resultText) i.resultText = QString::fromLatin1(resultText);
    i.result = result;
    return i;
}

}  // namespace

// Qt Test finds the private slots through the meta-object and runs each as a test. A slot whose
// name ends in _data is not a test itself: it fills the table of rows for the slot of the same
// name, which then runs once per row.
class ReceiptModelsTest : public QObject {
    Q_OBJECT
private slots:
    void wrappedAndBareRecordsAreEqual() {
        const Json bare = receiptRecord();
        const ReceiptData direct = readReceipt(bare);
        // The same record may come bare or under a "data" key. Comparing whole receipts covers
        // each field that the equality looks at, so the checks below need only one of the two.
        QCOMPARE(readReceipt(Json{{"data", bare}}), direct);
        QCOMPARE(direct.id, 501);
        QCOMPARE(direct.baseAmount, 37500.0);
        QCOMPARE(direct.currencyCode, u"UZS"_s);
        QCOMPARE(direct.items.size(), 1);  // the entry that is no object is skipped
        QCOMPARE(direct.name, u"Savdo 14"_s);
        QCOMPARE(direct.clientBalanceAfter, -112500.0);
        QCOMPARE(direct.discounts.size(), 1);
        QCOMPARE(direct.discounts[0].amount, u"500"_s);
        QVERIFY(direct.telegramDelivery && direct.telegramDelivery->canResend);
        // Compared as instants in UTC, so the result does not depend on the time zone the test
        // runs in.
        QCOMPARE(direct.date->toUTC(), QDateTime(QDate(2024, 3, 5), QTime(9, 30), Qt::UTC));
    }

    void wrongKindsFailTheWholeRead_data() {
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QByteArray>("value");  // JSON; empty: the key is removed
        QTest::newRow("numeric label") << u"/sales_calc_list/items/0/label"_s << QByteArray("12");
        QTest::newRow("items not a list") << u"/sales_calc_list/items"_s << QByteArray(R"({"a": 1})");
        // The base record has no "currency" on its line, only "currency_id", so this row adds the
        // key instead of replacing a value.
        QTest::newRow("line currency a number") << u"/sales_calc_list/items/0/currency"_s << QByteArray("4");
        QTest::newRow("no id") << u"/id"_s << QByteArray();
        // The id must be a JSON number. The text "501" is refused, although amounts such as
        // base_amount are accepted as text.
        QTest::newRow("text id") << u"/id"_s << QByteArray(R"("501")");
        QTest::newRow("shop without id") << u"/shop/id"_s << QByteArray();
        QTest::newRow("discount without currency") << u"/sales_calc_list/discounts/0/currency_id"_s << QByteArray();
        QTest::newRow("numeric description") << u"/description"_s << QByteArray("5");
        QTest::newRow("sheet name not a text") << u"/sales_calc_list/name"_s << QByteArray("[]");
    }
    void wrongKindsFailTheWholeRead() {
        QFETCH(QString, pointer);
        QFETCH(QByteArray, value);
        Json record = receiptRecord();
        // The JSON pointer splits into parent and last key for removal: "/shop/id" erases "id"
        // from the object at "/shop". Assigning through a pointer creates a key that is not there,
        // so a mistyped pointer would add a new key and leave the intended field intact.
        const Json::json_pointer at(pointer.toStdString());
        if (value.isEmpty())
            record[at.parent_pointer()].erase(at.back());
        else
            record[at] = Json::parse(value.toStdString());
        // One wrong field refuses the whole record; no partly filled receipt comes back. The
        // fields that are forgiven instead are in tolerantFields().
        QVERIFY_THROWS_EXCEPTION(ParseError, readReceipt(record));
    }

    void tolerantFields() {
        Json record = receiptRecord();
        record["payment_type"] = 3;
        record["paid_amount"] = "abc";
        record["telegram_delivery"] = Json{{"status", "delivered"}};
        record.erase("client");
        // With "client" gone, the client is taken from "client_id" when that holds an object. Its
        // name is a walk-in name with spaces around it, so the client is also marked hidden.
        record["client_id"] = Json{{"id", 12}, {"name", " Naqd Mijoz "}};
        // A null currency on a line counts as absent and the read goes on, unlike the number 4 in
        // the rows above, which fails it.
        record["sales_calc_list"]["items"][0]["currency"] = nullptr;
        const ReceiptData r = readReceipt(record);
        QCOMPARE(r.paymentType, std::nullopt);
        QCOMPARE(r.paidAmount, std::nullopt);
        QCOMPARE(r.telegramDelivery, std::nullopt);
        QVERIFY(r.client && r.client->isHidden);

        // With "queued" the delivery is read, but can_resend must be a real JSON true. The text
        // "true" gives false, unlike the client flags in hiddenClients_data(), where it counts.
        record["telegram_delivery"] = Json{{"status", "queued"}, {"can_resend", "true"}};
        QCOMPARE(readReceipt(record).telegramDelivery->canResend, false);
    }

    void recordWithoutSheet_data() {
        QTest::addColumn<QByteArray>("discount");
        QTest::addColumn<bool>("withCurrency");
        QTest::addColumn<QString>("amount");  // empty: no discount
        QTest::newRow("two decimals always") << QByteArray("5") << true << u"5.00"_s;
        QTest::newRow("as text") << QByteArray(R"("12.345")") << true << u"12.35"_s;
        QTest::newRow("zero") << QByteArray("0") << true << QString();
        // Only the top-level currency_id is removed. The record still has a currency object with
        // id 1, and that does not stand in for it, so no discount is made.
        QTest::newRow("no currency id") << QByteArray("5") << false << QString();
    }
    void recordWithoutSheet() {
        QFETCH(QByteArray, discount);
        QFETCH(bool, withCurrency);
        QFETCH(QString, amount);
        Json record = receiptRecord();
        record.erase("sales_calc_list");
        // The 9 is no object and is skipped, leaving one total. The number 37000 becomes the text
        // "37000" without added decimals, while a discount taken from discount_amount gets two.
        record["totals"] = Json::parse(R"([{"currency_id": 1, "total": 37000}, 9])");
        record["discount_amount"] = Json::parse(discount.toStdString());
        if (!withCurrency) record.erase("currency_id");
        const ReceiptData r = readReceipt(record);
        QVERIFY(r.items.isEmpty());
        // The receipt's name comes from the sheet, so it goes away together with the lines.
        QCOMPARE(r.name, std::nullopt);
        QCOMPARE(r.totals.size(), 1);
        QCOMPARE(r.totals[0].amount, u"37000"_s);
        QCOMPARE(r.discounts.isEmpty(), amount.isEmpty());
        if (!amount.isEmpty()) QCOMPARE(r.discounts[0].amount, amount);
    }

    void dates_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QDateTime>("date");
        // Built in the local zone of the process, because texts without an offset are read as
        // local time.
        const QDateTime local(QDate(2024, 3, 5), QTime(14, 30));
        QTest::newRow("day/month/short year") << QByteArray(R"("05/03/24 14:30")") << local;
        QTest::newRow("day/month/year") << QByteArray(R"("05/03/2024  14:30")") << local;
        // The fraction is cut to milliseconds: .123456 gives 123.
        QTest::newRow("ISO local with space") << QByteArray(R"("2024-03-05 14:30:00.123456")") << local.addMSecs(123);
        QTest::newRow("ISO instant") << QByteArray(R"("2024-03-05T09:30:00Z")")
                                     << QDateTime(QDate(2024, 3, 5), QTime(9, 30), Qt::UTC);
        // An offset fixes the instant, so this row equals the local 14:30 only when the process
        // runs in a zone that is at +05:00 on that date.
        QTest::newRow("ISO offset") << QByteArray(R"("2024-03-05T14:30:00+05:00")") << local;
        QTest::newRow("date alone") << QByteArray(R"("2024-03-05")") << QDateTime(QDate(2024, 3, 5), QTime(0, 0));
        QTest::newRow("garbage") << QByteArray(R"("yesterday")") << QDateTime();
        QTest::newRow("number") << QByteArray("1709631000") << QDateTime();
    }
    void dates() {
        QFETCH(QByteArray, value);
        QFETCH(QDateTime, date);
        const Json v = Json::parse(value.toStdString());
        const std::optional<QDateTime> read = receiptread::parseDate(&v);
        // An unreadable value is expected as an invalid QDateTime. Because of value_or, this check
        // passes both for an empty optional and for one that holds an invalid date.
        QCOMPARE(read.value_or(QDateTime()), date);
    }

    void hiddenClients_data() {
        QTest::addColumn<QByteArray>("client");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("walk-in name") << QByteArray(R"({"id": 1, "name": "  Naqd Mijoz "})") << true;
        QTest::newRow("Russian name") << QByteArray(R"({"id": 1, "name": "Общий клиент"})") << true;
        QTest::newRow("flag text 1") << QByteArray(R"({"id": 1, "name": "A", "is_walk_in": "1"})") << true;
        QTest::newRow("flag number 1") << QByteArray(R"({"id": 1, "name": "A", "is_cash_client": 1})") << true;
        QTest::newRow("flag text true") << QByteArray(R"({"id": 1, "name": "A", "is_anonymous": "true"})") << true;
        QTest::newRow("flag true") << QByteArray(R"({"id": 1, "name": "A", "is_system": true})") << true;
        QTest::newRow("flag yes") << QByteArray(R"({"id": 1, "name": "A", "is_walk_in": "yes"})") << false;
        // The name has to match as a whole after trimming. "Naqd Mijozlar" only begins like the
        // walk-in name and stays visible.
        QTest::newRow("ordinary") << QByteArray(R"({"id": 1, "name": "Naqd Mijozlar"})") << false;
    }
    void hiddenClients() {
        QFETCH(QByteArray, client);
        QFETCH(bool, hidden);
        QCOMPARE(ReceiptClient::fromJson(Json::parse(client.toStdString())).isHidden, hidden);
    }

    void totalsSummedExactlyWithoutServerTotals() {
        ReceiptData r;
        // The third line has no currency and the receipt has none to lend it, so its 700 is left
        // out of the sum: 1000 + 2500.5 - 500 = 3000.5, in a single total.
        r.items = {receiptLine(1, "1000"), receiptLine(1, "2500.5"), receiptLine(std::nullopt, "700")};
        r.items[0].currencyCode = u"UZS"_s;
        r.discounts = {{1, u"UZS"_s, u"500"_s}};
        const QList<ReceiptCurrencyTotal> totals = r.currencyTotals();
        QCOMPARE(totals.size(), 1);
        QCOMPARE(totals[0].amount, u"3000.5"_s);
        QCOMPARE(totals[0].display(), u"3 000.50 UZS"_s);

        // A line without its exact text counts its number to six places.
        r.items.push_back(receiptLine(2, nullptr, 0.1));
        QCOMPARE(r.currencyTotals()[1].amount, u"0.100000"_s);
        QVERIFY(r.isMultiCurrency());

        // Totals that came with the record win: they are returned unchanged and nothing is summed
        // from the lines. Without a code, the display falls back to the currency id, here 9.
        r.totals = {{9, std::nullopt, u"42"_s}};
        QCOMPARE(r.currencyTotals(), r.totals);
        QCOMPARE(r.currencyTotals()[0].display(), u"42.00 9"_s);
    }

    void discountTexts() {
        ReceiptData r;
        // Only the second discount can be shown. A zero amount and one that is no number are both
        // dropped, also when asked for by currency, as discountFor(1) shows.
        r.discounts = {{1, u"UZS"_s, u"0"_s}, {2, u"USD"_s, u"5"_s}, {3, std::nullopt, u"x"_s}};
        QCOMPARE(r.discountDisplay(), u"\u22125.00 USD"_s);
        QCOMPARE(r.discountFor(2), u"\u22125.00 USD"_s);
        QCOMPARE(r.discountFor(1), std::nullopt);
        QCOMPARE(r.discountFor(std::nullopt), r.discountDisplay());
        // Two discounts in the same currency stay separate in the text and are not added up to 2
        // 000.
        r.discounts = {{1, u"UZS"_s, u"1500"_s}, {1, u"UZS"_s, u"500"_s}};
        QCOMPARE(r.discountDisplay(), u"\u22121 500 UZS / \u2212500 UZS"_s);
    }

    void whetherLinesAreListed_data() {
        QTest::addColumn<double>("base");
        QTest::addColumn<QList<double>>("results");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("unitLine");
        QTest::addColumn<QList<qint64>>("discountCurrencies");  // 1000 each
        QTest::addColumn<bool>("listed");
        // The lines are listed when their results, less the discount, come within half a unit of
        // the base amount. Here 6000 + 4000.4 is off by 0.4; the next row is off by exactly 0.5
        // and is refused.
        QTest::newRow("within half a unit")
            << 10000.0 << QList<double>{6000, 4000.4} << QString() << false << QList<qint64>{} << true;
        QTest::newRow("exactly half") << 10000.0 << QList<double>{6000, 4000.5} << QString() << false << QList<qint64>{}
                                      << false;
        // The blank lines do not count, which leaves "a" and "b": two description lines against
        // one item, so the description is kept although the amounts agree.
        QTest::newRow("more description lines")
            << 10000.0 << QList<double>{10000} << u"a\r\n\nb\n  "_s << false << QList<qint64>{} << false;
        // A line with a product unit settles it alone. Here both the amount, 10000 against 1, and
        // the two description lines speak against listing.
        QTest::newRow("a unit line lists anyway")
            << 1.0 << QList<double>{10000} << u"a\nb"_s << true << QList<qint64>{} << true;
        QTest::newRow("a single discount counts in any currency")
            << 9000.0 << QList<double>{10000} << QString() << false << QList<qint64>{2} << true;
        // Neither discount is in the receipt's currency 1, so nothing is taken off and 10000 does
        // not match 9000. With one discount, as in the row above, 10000 - 1000 = 9000 matches
        // whatever its currency.
        QTest::newRow("of several only the receipt's currency counts")
            << 9000.0 << QList<double>{10000} << QString() << false << QList<qint64>{2, 3} << false;
        QTest::newRow("no items") << 0.0 << QList<double>{} << QString() << false << QList<qint64>{} << false;
    }
    void whetherLinesAreListed() {
        QFETCH(double, base);
        QFETCH(QList<double>, results);
        QFETCH(QString, description);
        QFETCH(bool, unitLine);
        QFETCH(QList<qint64>, discountCurrencies);
        QFETCH(bool, listed);
        ReceiptData r;
        r.baseAmount = base;
        r.currencyId = 1;
        if (!description.isEmpty()) r.description = description;
        for (const double v : results) r.items.push_back(receiptLine(1, nullptr, v));
        if (unitLine) r.items[0].productUnitId = 4;
        for (const qint64 c : discountCurrencies) r.discounts.push_back({c, std::nullopt, u"1000"_s});
        QCOMPARE(r.hasStructuredItems(), listed);
    }

    void tablesPerCurrency() {
        ReceiptData r;
        r.currencyId = 1;
        r.items = {receiptLine(1, "1"), receiptLine(std::nullopt, "2"), receiptLine(1, "3")};
        // The line without a currency is counted in the receipt's own currency 1. With one
        // currency in all there is a single table, and its currency id is left empty.
        QCOMPARE(r.itemTables(), (QList<ReceiptItemTable>{{std::nullopt, {0, 1, 2}}}));
        r.totals = {{2, u"USD"_s, u"5"_s}, {1, u"UZS"_s, u"4"_s}};
        r.items.push_back(receiptLine(3, "9"));
        r.items.push_back(receiptLine(2, "5"));
        // Tables follow the order of the totals, 2 then 1, and currencies that have no total, here
        // 3, come after them. Inside a table the indexes keep the order of the lines.
        QCOMPARE(r.itemTables(), (QList<ReceiptItemTable>{{2, {4}}, {1, {0, 1, 2}}, {3, {3}}}));
        QCOMPARE(r.jamiFor(2, QString()), QStringList{u"5.00 USD"_s});
        QCOMPARE(r.jamiFor(std::nullopt, QString()), (QStringList{u"5.00 USD"_s, u"4 UZS"_s}));
    }

    void lineCells_data() {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("quantity");  // "-": none
        QTest::addColumn<QString>("price");
        QTest::addColumn<double>("sold");  // the line's sold quantity; 0: none
        QTest::newRow("comma and x") << u"2,5 x 4000"_s << u"2.5"_s << u"4 000"_s << 0.0;
        QTest::newRow("three factors") << u"2*3*500"_s << u"2×3"_s << u"500"_s << 0.0;
        QTest::newRow("times sign") << u" 10 × 1500.50 "_s << u"10"_s << u"1 500.50"_s << 0.0;
        QTest::newRow("not a product") << u"Non"_s << u"-"_s << u"Non"_s << 0.0;
        // A factor with a sign is not taken apart; the whole text goes to the price cell and the
        // quantity stays empty.
        QTest::newRow("signed is not a product") << u"-2*500"_s << u"-"_s << u"-2*500"_s << 0.0;
        QTest::newRow("empty") << QString() << u"-"_s << QString() << 0.0;
        // The calculator writes price*pieces and sells the last factor.
        QTest::newRow("sold count last") << u"11200*3"_s << u"3"_s << u"11 200"_s << 3.0;
        QTest::newRow("sold count first") << u"2*12000"_s << u"2"_s << u"12 000"_s << 2.0;
        QTest::newRow("sold count both") << u"3*3"_s << u"3"_s << u"3"_s << 3.0;
        // The sold quantity 7 equals neither factor, so the usual reading stays: first factor the
        // quantity, last one the price.
        QTest::newRow("sold count neither") << u"4*500"_s << u"4"_s << u"500"_s << 7.0;
        // The sold quantity can swap the factors of a two-factor product only. With three, the
        // last factor stays the price even though it equals the 500 sold.
        QTest::newRow("sold count, three factors") << u"2*3*500"_s << u"2×3"_s << u"500"_s << 500.0;
    }
    void lineCells() {
        QFETCH(QString, expression);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(double, sold);
        ReceiptItem item = receiptLine(1, "10000");
        if (!expression.isEmpty()) item.expression = expression;
        if (sold > 0) item.quantity = sold;
        const ReceiptCells cells = item.columns(u"UZS"_s);
        QCOMPARE(cells.quantity.value_or(u"-"_s), quantity);
        QCOMPARE(cells.price, price);
        QCOMPARE(cells.sum, u"10 000"_s);
    }

    void unitLineCellsAndBreakdown() {
        ReceiptItem item = receiptLine(1, "18000.000000");
        item.label = u" Go'sht "_s;
        item.productUnitId = 9;
        item.enteredQuantity = u"1.500"_s;
        item.unitPrice = u"12000"_s;
        item.unitNameSnapshot = u"kg"_s;
        item.currencyCode = u"UZS"_s;
        // No receipt currency is passed, so the price and sum are formatted by the line's own
        // code.
        const ReceiptCells cells = item.columns(std::nullopt);
        QCOMPARE(cells.quantity, u"1.5 kg"_s);
        QCOMPARE(cells.price, u"12 000"_s);
        QCOMPARE(cells.sum, u"18 000"_s);
        // The same 1.500 is shown in two ways: shortened to 1.5 in the quantity cell, with two
        // decimals in the breakdown.
        QCOMPARE(item.breakdown(0, std::nullopt), u"1.50 kg × 12 000 UZS"_s);
        QCOMPARE(item.displayName(0, std::nullopt), u"Go'sht"_s);
        // A line that knows its currency formats its own result with the code, and the sum passed
        // in is ignored.
        QCOMPARE(item.formatResult(u"unused"_s, false), u"18 000 UZS"_s);
    }

    void lineNames() {
        ReceiptItem blank = receiptLine(std::nullopt, "5");
        // Indexes start at 0 and printed numbers at 1, so index 4 is "#5".
        QCOMPARE(blank.displayName(4, u"UZS"_s), u"#5"_s);
        QCOMPARE(blank.tableName(4, u"UZS"_s), u"#5"_s);
        QCOMPARE(blank.breakdown(4, u"UZS"_s), std::nullopt);
        QCOMPARE(blank.formatResult(u"5"_s, false), u"5"_s);
        QCOMPARE(blank.formatResult(u"5"_s, true), u"5.00"_s);

        ReceiptItem product = receiptLine(7, "37500");
        product.expression = u"3*12500"_s;
        QCOMPARE(product.displayName(0, u"UZS"_s), u"3*12 500"_s);
        // Without a label, displayName() falls back to the expression, but in the table the name
        // is a dash. There is no breakdown either until a label takes over the name, as the last
        // check shows.
        QCOMPARE(product.tableName(0, u"UZS"_s), u"—"_s);
        QCOMPARE(product.breakdown(0, u"UZS"_s), std::nullopt);
        QCOMPARE(product.currencyLabel(), u"7"_s);

        product.label = u"Non"_s;
        QCOMPARE(product.breakdown(0, u"UZS"_s), u"3*12 500"_s);
    }

    void waybillColumns() {
        QList<double> scales;
        const WaybillMeasure measure = [&scales](const QString& text, double scale, bool header, bool bold) {
            if (header && !scales.contains(scale)) scales.push_back(scale);
            return text.size() * 10.0 * scale * (bold ? 1.5 : 1.0);
        };
        const std::array<QString, 4> headers{u"#"_s, u"Soni"_s, u"Narx"_s, u"Summa"_s};
        // Narrow cells fit at once.
        WaybillColumns c = nakladnoyColumnWidths({QStringList{u"9"_s}, {u"2 kg"_s}, {u"500"_s}, {u"1 000"_s}}, headers,
                                                 measure, 500, 10, 0.85);
        // Each column is its widest text plus the padding of 10. The sum is measured bold: 5
        // characters × 10 × 1.5 = 75. The name gets what the other four leave: 500 - 205 = 295.
        QCOMPARE(c.scale, 1.0);
        QCOMPARE(c.number, 20.0);
        QCOMPARE(c.sum, 10 + 75.0);
        QCOMPARE(c.name, 500 - (20 + 50 + 50 + 85.0));
        // Long prices: every allowed scale is tried, then quantities break between words.
        scales.clear();
        c = nakladnoyColumnWidths({QStringList{u"9"_s}, {u"12345 kg"_s}, {QString(14, u'9')}, {QString(14, u'9')}},
                                  headers, measure, 300, 10, 0.85);
        QCOMPARE(scales, (QList<double>{1.0, 0.92, 0.85}));
        QCOMPARE(c.scale, 0.85);
        // Only the longest word counts now: "12345" takes 5 × 8.5 = 42.5 plus the padding. Price
        // and sum alone need 129 + 188.5, more than the 300 there is, so the name's width stops at
        // 0 and does not go negative.
        QCOMPARE(c.quantity, 10 + 5 * 10 * 0.85);
        QCOMPARE(c.name, 0.0);
    }
};

// The class is declared in a .cpp file, so the moc output included below has to stay, or its
// meta-object code would be missing at link time.
BEXLORA_TEST(ReceiptModelsTest)
#include "receipt_models_test.moc"
