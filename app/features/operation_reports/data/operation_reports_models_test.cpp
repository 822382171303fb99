/*
 * Feeds small JSON answers to the operation report readers and checks the records that come out,
 * so the leniency and strictness of the parsing are pinned down by example. Slots ending in _data
 * fill a table, and Qt Test runs the slot of the same name once per row; the remaining slots build
 * one answer in place. Two kinds of outcome are kept apart throughout: odd amounts, names or list
 * entries read as zero, empty or left out, while a missing id or a text in an integer field must
 * throw. No network or container is involved, as the readers are static functions of their input.
 */
#include "features/operation_reports/data/operation_reports_models.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace opreports;

namespace {
// Takes the raw string literals written inside a test; the table-driven slots carry a QByteArray
// and call Json::parse themselves.
Json parse(const char* text) { return Json::parse(text); }
}  // namespace

// The slots share no fields, so they can be changed or moved one by one. A table slot and its
// checking slot are tied by name alone: renaming one without the other leaves the check without
// its rows.
class OperationReportsModelsTest : public QObject {
    Q_OBJECT
private slots:
    // A document's title, amount and quantity from its items, with the summary currency 1.
    void documents_data() {
        // Column names and types have to agree with the QFETCH lines of documents(), which look
        // the values up by name at run time.
        QTest::addColumn<QByteArray>("doc");
        QTest::addColumn<QString>("title");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("quantity");
        // The amounts give 10 + 5.5 + 1 + 1 = 17.5, with the text "5.5" parsed, and the quantities
        // 1 + 2 + 1 + 1 = 5. The second A adds to both sums but not to the title, and C is past
        // the two names shown, though its numbers still count.
        QTest::newRow("names once, two shown")
            << QByteArray(R"({"id":7,"items":[{"product_name":"A","currency_id":1,"amount":10,"base_quantity":1},
                {"product_name":"B","currency_id":1,"amount":"5.5","base_quantity":2},
                {"product_name":"A","currency_id":1,"amount":1,"base_quantity":1},
                {"product_name":"C","currency_id":1,"amount":1,"base_quantity":1}]})")
            << u"A, B"_s << 17.5 << 5.0;
        // An empty name counts as no name, so the title falls back to the document's id after a
        // hash sign.
        QTest::newRow("no names") << QByteArray(R"({"id":42,"items":[{"product_name":"","currency_id":1},{}]})")
                                  << u"#42"_s << 0.0 << 0.0;
        // A null amount gives way to cost_amount just as a missing one does: 300 + 200 + 0 = 500.
        // The line with neither still brings its quantity, and the one without a quantity adds 0,
        // so 2 + 0 + 1 = 3.
        QTest::newRow("cost when no amount, neither adds 0")
            << QByteArray(R"({"id":1,"items":[{"product_name":"A","currency_id":1,"cost_amount":300,"base_quantity":2},
                {"product_name":"A","currency_id":1,"amount":null,"cost_amount":"200"},
                {"product_name":"A","currency_id":1,"base_quantity":1}]})")
            << u"A"_s << 500.0 << 3.0;
        // Currency filters the sums, not the title: the line in currency 2 puts Dollar first,
        // while its 99 and 9 stay out of the totals.
        QTest::newRow("another currency names only")
            << QByteArray(R"({"id":2,"items":[{"product_name":"Dollar","currency_id":2,"amount":99,"base_quantity":9},
                {"product_name":"Sum","currency_id":1,"amount":100,"base_quantity":1}]})")
            << u"Dollar, Sum"_s << 100.0 << 1.0;
    }
    void documents() {
        QFETCH(QByteArray, doc);
        QFETCH(QString, title);
        QFETCH(double, amount);
        QFETCH(double, quantity);
        // The last argument is the summary currency that the table's currency_id values are
        // measured against.
        const OperationReportRow row = OperationReportRow::fromDocumentJson(Json::parse(doc.toStdString()), 1);
        QCOMPARE(row.title, title);
        QCOMPARE(row.amount, amount);
        QCOMPARE(row.quantity, quantity);
    }

    // Every line is kept for the details, whatever its currency; odd fields read as nothing.
    void documentItems() {
        // The summary currency is 2 here, so the first line counts only because its 2.9 is cut to
        // 2 before the comparison. The bare text "skip" is no object and yields no item, which
        // leaves four of the five entries.
        const OperationReportRow row = OperationReportRow::fromDocumentJson(parse(R"({"id":8,"items":[
            {"product_name":"Un","currency_id":2.9,"base_quantity":"2","amount":null,"cost_amount":"7.5"},
            {"product_name":5,"base_quantity":"abc","amount":"x"},
            {"product_name":"Tuz","currency_id":1,"amount":0},
            "skip",
            {"currency_id":null,"cost_amount":null}]})"),
                                                                            2);
        // Fields run name, currency, quantity, amount. An amount that is sent but unreadable ("x")
        // is 0.0, whereas null in both amount keys leaves it unset; a missing or null currency
        // becomes -1.
        const QList<OperationReportItem> expected{
            {u"Un"_s, 2, 2, 7.5}, {QString(), -1, 0, 0.0}, {u"Tuz"_s, 1, 0, 0.0}, {QString(), -1, 0, std::nullopt}};
        // Items are compared with their defaulted operator==, so the doubles must match exactly;
        // values such as 7.5 have an exact binary form.
        QCOMPARE(row.items, expected);
        // Only the first line is in currency 2, so the totals are its cost of 7.5 and its quantity
        // of 2.
        QCOMPARE(row.amount, 7.5);
        QCOMPARE(row.quantity, 2.0);
        // A text where the currency's id goes fails the document.
        QVERIFY_THROWS_EXCEPTION(std::exception, OperationReportRow::fromDocumentJson(
                                                     parse(R"({"id":1,"items":[{"currency_id":"1"}]})"), 1));
    }

    // A sale's breakdown: "unknown" as it is when sent (null as 0), else other beyond the
    // card, terminal and bank shares; per-currency breakdowns ride on their amounts.
    void salePayments_data() {
        QTest::addColumn<QByteArray>("sale");
        QTest::addColumn<double>("other");
        QTest::addColumn<bool>("perCurrency");
        // The shares in card and terminal are taken off other: 800 - (500 + 100) = 200.
        QTest::newRow("other beyond shares")
            << QByteArray(R"({"id":1,"card":500,"terminal":"100","other":800})") << 200.0 << false;
        // 300 - 500 would be negative; the result stops at 0.
        QTest::newRow("other covered") << QByteArray(R"({"id":1,"card":500,"other":300})") << 0.0 << false;
        QTest::newRow("unknown wins") << QByteArray(R"({"id":1,"card":5,"unknown":"3","other":900})") << 3.0 << false;
        // A null under "unknown" still counts as sent, so the 900 in other is not consulted. The
        // summary reader treats the same null differently, as salesSummary_data shows.
        QTest::newRow("unknown null") << QByteArray(R"({"id":1,"unknown":null,"other":900})") << 0.0 << false;
        // An object under amounts is treated as if no list had been sent, while the empty list in
        // the next row sets perCurrency with nothing in it.
        QTest::newRow("amounts not a list") << QByteArray(R"({"id":1,"amounts":{"cash":1}})") << 0.0 << false;
        QTest::newRow("empty amounts list") << QByteArray(R"({"id":1,"amounts":[]})") << 0.0 << true;
    }
    void salePayments() {
        QFETCH(QByteArray, sale);
        QFETCH(double, other);
        QFETCH(bool, perCurrency);
        const OperationReportRow row = OperationReportRow::fromSaleJson(Json::parse(sale.toStdString()));
        QCOMPARE(row.payments.other, other);
        QCOMPARE(row.perCurrency, perCurrency);
    }
    void amountPayments() {
        // The sale carries both its own cash and a list of amounts, to show that reading one does
        // not suppress the other.
        const OperationReportRow row = OperationReportRow::fromSaleJson(parse(R"({"id":1,"cash":9,"amounts":[
            {"currency_code":"USD","payment_breakdown":{"bank_account":"2","credit":1,"other":3}},
            {"currency_code":"UZS","payment_breakdown":[1]}]})"));
        QCOMPARE(row.amounts.size(), 2);
        // Only the bank share is taken off other, 3 - 2 = 1; credit is not among the shares
        // subtracted. The outer parentheses keep the commas in the braces from splitting the
        // macro's arguments.
        QCOMPARE(row.amounts[0].payments, (OperationReportPayments{.bankAccount = 2, .credit = 1, .other = 1}));
        // A breakdown that is a list instead of an object pays nothing, and the amount itself is
        // kept.
        QCOMPARE(row.amounts[1].payments, OperationReportPayments{});
        QCOMPARE(row.payments.cash, 9.0);
    }

    void documentStatusAndDate() {
        const OperationReportRow row = OperationReportRow::fromDocumentJson(
            parse(R"({"id":3.9,"status":"cancelled","created_at":"2024-03-05T10:00:00"})"), 1);
        QCOMPARE(row.id, 3);  // a fraction is dropped
        QVERIFY(row.cancelled());
        QCOMPARE(row.date, u"2024-03-05T10:00:00"_s);
        QVERIFY(!OperationReportRow::fromDocumentJson(parse(R"({"id":3,"status":"posted"})"), 1).cancelled());
    }

    // The breakdown's other payments: "unknown" unless it is null.
    void salesSummary_data() {
        QTest::addColumn<QByteArray>("breakdown");
        QTest::addColumn<double>("other");
        QTest::newRow("unknown wins") << QByteArray(R"({"unknown":5,"other":9})") << 5.0;
        // Unlike in a single sale, a null here falls through to other, giving 9 and not 0.
        QTest::newRow("unknown null") << QByteArray(R"({"unknown":null,"other":9})") << 9.0;
        QTest::newRow("other as text") << QByteArray(R"({"other":"7.5"})") << 7.5;
        QTest::newRow("not a number") << QByteArray(R"({"other":"abc"})") << 0.0;
    }
    void salesSummary() {
        QFETCH(QByteArray, breakdown);
        QFETCH(double, other);
        // The fraction in currency_id checks that integer fields cut a JSON number down, 2.7 to 2,
        // and do not round it.
        Json d{{"currency_id", 2.7}, {"sales_count", 4}, {"payment_breakdown", Json::parse(breakdown.toStdString())}};
        const OperationReportSummary s = OperationReportSummary::fromSalesData(d);
        QCOMPARE(s.other, other);
        QCOMPARE(s.currencyId, 2);
        QCOMPARE(s.count, 4);
    }

    void salesPage() {
        // One answer mixes good values with odd ones: an unreadable bank_account, a text among the
        // currency options and a bare 3 among the amounts. None of them may fail the page.
        const OperationReportPageData p = OperationReportPageData::fromSalesJson(parse(R"({"data":{
            "currency_id":1,"sales_count":2,
            "payment_breakdown":{"total":"1500","cash":1000,"card":500,"bank_account":"x","credit":0},
            "currency_options":[{"key":"UZS","currency_ids":[1]},"skip"],
            "items":[{"id":5,"client_name":"Ali","date":"2024-03-05T10:00:00","total":"1000","profit":-1500,
                      "amounts":[{"amount":1000,"currency_code":"UZS","profit":0},{"amount":"x"},3]},
                     {"id":6,"total":500,"status":"cancelled"}],
            "meta":{"current_page":1}}})"));
        // The total is read from inside payment_breakdown, where it arrives as text.
        QCOMPARE(p.summary.total, 1500.0);
        QCOMPARE(p.summary.cash, 1000.0);
        QCOMPARE(p.summary.bankAccount, 0.0);
        QCOMPARE(p.currencyOptions, (QList<OperationReportCurrencyOption>{{u"UZS"_s, QString(), {1}}}));
        QVERIFY(p.currencySummaries.isEmpty());
        QCOMPARE(p.rows.size(), 2);
        QCOMPARE(p.rows[0].title, u"Ali"_s);
        QCOMPARE(p.rows[0].profit, -1500.0);
        // A profit of 0 is a known profit and stays 0.0; the second amount sends none and stays
        // unset. Its unreadable "x" becomes 0 but keeps the entry, while the bare 3 is dropped.
        QCOMPARE(p.rows[0].amounts,
                 (QList<OperationReportAmount>{{1000, u"UZS"_s, 0.0}, {0, QString(), std::nullopt}}));
        // A sale without a client name is titled with an em dash.
        QCOMPARE(p.rows[1].title, u"\u2014"_s);
        QCOMPARE(p.rows[1].profit, std::nullopt);
        QVERIFY(p.rows[1].cancelled());
        QCOMPARE(p.currentPage, 1);
        QCOMPARE(p.lastPage, 1);  // no last page: no more
    }

    // The currency choice and the per-currency totals of a mixed report.
    void currencyOptionsAndSummaries() {
        const OperationReportPageData p = OperationReportPageData::fromSalesJson(parse(R"({"data":{
            "currency_options":[{"key":"mixed","label":"Aralash","currency_ids":[1,"2",2.0,null]},
                                {"key":7,"label":"Yetti"},{"label":["x"],"currency_ids":{"a":1}}],
            "currency_summaries":[{"currency_code":"USD","currency_id":2,"sales_count":3,
                                   "payment_breakdown":{"total":"40","cash":40}},
                                  {"currency_code":"EUR","sales_count":"3"},
                                  {"currency_code":"RUB","items":[{"total":1}]},
                                  {"sales_count":1}, 4]}})"));
        // The 2 comes from the number 2.0; the text "2" and the null are skipped. A key of 7 is no
        // text and reads as none without costing the option its label, and an object in place of
        // the id list gives no ids.
        const QList<OperationReportCurrencyOption> options{
            {u"mixed"_s, u"Aralash"_s, {1, 2}}, {std::nullopt, u"Yetti"_s, {}}, {std::nullopt, QString(), {}}};
        QCOMPARE(p.currencyOptions, options);
        // A count in text or a row without an id leaves that currency out; a missing code reads empty.
        QCOMPARE(p.currencySummaries.size(), 2);
        QCOMPARE(p.currencySummaries[0].currencyCode, u"USD"_s);
        QCOMPARE(p.currencySummaries[0].summary,
                 (OperationReportSummary{.currencyId = 2, .count = 3, .total = 40, .cash = 40}));
        // Entries that fail are removed, not left as gaps, so the fifth-place style of counting
        // does not apply: index 1 is the entry with only a sales_count.
        QCOMPARE(p.currencySummaries[1].currencyCode, QString());
        QCOMPARE(p.currencySummaries[1].summary.count, 1);
    }

    // Each fails the whole reading (the REST client makes it the general failure).
    void salesStrict_data() {
        QTest::addColumn<QByteArray>("body");
        // One bad row is enough: the first item is valid, yet the page as a whole must fail.
        QTest::newRow("row without id") << QByteArray(R"({"data":{"items":[{"id":1},{"total":5}]}})");
        QTest::newRow("id as text") << QByteArray(R"({"data":{"items":[{"id":"1"}]}})");
        QTest::newRow("count as text") << QByteArray(R"({"data":{"sales_count":"3"}})");
        QTest::newRow("page as text") << QByteArray(R"({"data":{"meta":{"last_page":"2"}}})");
        QTest::newRow("a list") << QByteArray(R"([])");
        QTest::newRow("data a list") << QByteArray(R"({"data":[]})");
    }
    void salesStrict() {
        QFETCH(QByteArray, body);
        // The body is parsed inside the checked expression, so a new row has to be valid JSON for
        // the exception to come from the reader.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 OperationReportPageData::fromSalesJson(Json::parse(body.toStdString())));
    }

    void returnsPage() {
        // The currency the documents are summed in comes with the second answer: its currency_id
        // of 2 lets the line's 10 count. The text "x" in the list is passed over.
        const OperationReportPageData p = OperationReportPageData::fromReturnsJson(
            parse(R"({"data":[{"id":1,"items":[{"product_name":"A","currency_id":2,"amount":10}]},"x"],
                      "meta":{"current_page":1,"last_page":3}})"),
            parse(R"({"data":{"currency_id":2,"documents_count":1,"amount":"10","base_quantity":4}})"));
        QCOMPARE(p.summary, (OperationReportSummary{.currencyId = 2, .count = 1, .total = 10, .quantity = 4}));
        QCOMPARE(p.rows.size(), 1);
        QCOMPARE(p.rows[0].amount, 10.0);
        QCOMPARE(p.lastPage, 3);
        // The totals straight at the top level.
        QCOMPARE(OperationReportSummary::fromReturnJson(parse(R"({"currency_id":1,"documents_count":2})")).count, 2);
        // A document needs its id even when it has no lines.
        QVERIFY_THROWS_EXCEPTION(std::exception, OperationReportPageData::fromReturnsJson(
                                                     parse(R"({"data":[{"items":[]}]})"), Json::object()));
        QVERIFY_THROWS_EXCEPTION(std::exception, OperationReportPageData::fromReturnsJson(
                                                     Json::object(), parse(R"({"documents_count":"1"})")));
    }

    void rightsCountOnlyTrue() {
        // A number 1 and the texts "true" and "1" grant nothing, so of the four fields only
        // supplierReturns is set; keys that are absent count as refused.
        const OperationReportsAccess a = OperationReportsAccess::fromPermissions(
            parse(R"({"view-product-statistics":1,"manage-customer-returns":"true",
                      "manage-supplier-returns":true,"manage-write-offs":"1"})"));
        QCOMPARE(a, (OperationReportsAccess{false, false, true, false}));
        QVERIFY(a.any());
        QVERIFY(!OperationReportsAccess::fromPermissions(Json::object()).any());
    }

    void tabsFromQuery_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("tab");
        // Both return kinds open the same tab, so their wire names lead there as well as the tab's
        // own name.
        for (const char* t : {"returns", "customer_return", "supplier_return"})
            QTest::newRow(t) << QString::fromLatin1(t) << int(OperationReportTab::returns);
        for (const char* t : {"write_off", "writeOffs", "write-off"})
            QTest::newRow(t) << QString::fromLatin1(t) << int(OperationReportTab::writeOffs);
        // 0 is the sales tab, the first enumerator. Matching is case-sensitive, so "Returns" is
        // unknown and falls back to it.
        for (const char* t : {"sales", "Returns", ""}) QTest::newRow(t) << QString::fromLatin1(t) << 0;
    }
    void tabsFromQuery() {
        QFETCH(QString, text);
        QFETCH(int, tab);
        QCOMPARE(int(reportTabFromQuery(text)), tab);
        QCOMPARE(reportTabFromQuery(std::nullopt), OperationReportTab::sales);
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, below the class.
BEXLORA_TEST(OperationReportsModelsTest)
#include "operation_reports_models_test.moc"
