/*
 * Holds the event-driven reader to the slower path it replaces: the text decoded into a value and
 * then read by ClientDirectory::fromJson. Bodies that decode must give equal directories both
 * ways, and bodies that do not must be refused both ways with matching words. The expected
 * directory is computed and not written out, so a case states just the body and its number of
 * rows. A new field or rule is covered by adding a body here.
 */
#include "core/network/parse_error.h"
#include "features/debtors/data/debtor_models.h"
#include "shared/models/json_parse.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include <string>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
// Every field of a row, in the forms the service sends.
constexpr const char* fullRow =
    R"({"id": 5, "name": "Ali Валиев 😀", "phone_number": "+998901234567", "balance": -1500.50,)"
    R"("currency_code": "UZS", "end_action_date": "2024-03-01T10:00:00.123456Z", "date": "2024-02-01",)"
    R"("created_at": "2023-01-15 08:30:00", "updated_at": "20240115T102030+05:00",)"
    R"("latest_purchase_date": "2024-03-01T10:00:00+03:00", "image_url": "i.png", "thumbnail_url": "t.png",)"
    R"("is_client_blocked": true, "is_debt_limit_over": "1", "has_overdue_debt": 1.0, "overdue_days": "12",)"
    R"("nearest_deadline": "2024-03-10", "is_bexlora_user": "true", "preferred_currency_id": 2,)"
    R"("enabled_currency_ids": [1, "2", 3.7, null],)"
    R"("balances": [{"currency_id": "2", "currency_code": "USD", "balance": "-10.50"}, 5,)"
    R"({"currency_id": 1, "currency_code": "UZS", "balance": -1500.5, "installment_balance": 200}],)"
    R"("installment_balance": "0", "open_order_status": "new"})";

// What the transport and ClientDirectory::fromJson make of the same text.
ClientDirectory decodedThenRead(const std::string& text, QString* why) {
    // A text that does not decode gives an empty directory and a reason in why, so callers must
    // look at why before trusting the result.
    const std::optional<Json> value = parseJson(text, why);
    return value ? ClientDirectory::fromJson(*value) : ClientDirectory{};
}
}  // namespace

// Two data-driven pairs: QtTest runs each slot once for every row that its _data slot adds.
class ClientDirectoryReaderTest : public QObject {
    Q_OBJECT
private slots:
    // The rows read from the text are those read from the decoded answer, for every shape.
    void readsAsTheDecodedAnswerDoes_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("rows");  // as a check that the case holds what it means to
        // Wraps fields as the single row of an otherwise ordinary answer.
        const auto row = [](QByteArray fields) { return R"({"total": 1, "data": [{)" + fields + "}]}"; };
        // Mixes kinds on purpose: flags come as true, "1", 1.0 and "true", and balances as numbers
        // and texts, so both row() and rowText() are used.
        QTest::newRow("every field") << QByteArray(R"({"total": 1, "currency_code": "UZS", "data": [)") + fullRow + "]}"
                                     << 1;
        QTest::newRow("missing fields") << row(R"("id": 3)") << 1;
        // An object with no keys is still a row, with its fields at their defaults.
        QTest::newRow("an empty row") << QByteArray(R"({"data": [{}]})") << 1;
        QTest::newRow("nulls")
            << row(R"("id": null, "name": null, "balance": null, "end_action_date": null, "is_client_blocked": null,)"
                   R"("overdue_days": null, "enabled_currency_ids": null, "balances": null, "open_order_status": null)")
            << 1;
        // Texts take the reader's separate path for strings, which has to convert them as the
        // value path does. "yes" is not an accepted flag and reads as unset.
        QTest::newRow("numbers as texts")
            << row(R"("id": "7", "overdue_days": " -3 ", "preferred_currency_id": "2.0", "balance": "-950.50",)"
                   R"("installment_balance": "1e3", "has_overdue_debt": "1", "is_bexlora_user": "yes")")
            << 1;
        // 7.9 has a fraction and 1e20 is beyond a 64-bit integer, so the integer fields are tried
        // with numbers that are not plain integers.
        QTest::newRow("texts as numbers and flags")
            << row(R"("id": 7.9, "name": 12, "phone_number": 998901234567, "balance": 2500.0,)"
                   R"("currency_code": true, "image_url": -0.5, "open_order_status": false, "overdue_days": 1e20)")
            << 1;
        // The list [true] is skipped and reads as a wrong kind; the true inside it must not set
        // the flag.
        QTest::newRow("flags of every kind")
            << row(R"("is_client_blocked": 1, "is_debt_limit_over": 2, "has_overdue_debt": "TRUE",)"
                   R"("is_bexlora_user": [true])")
            << 1;
        // The first number fits an unsigned 64-bit integer but not a signed one; the second is one
        // below the signed minimum and reaches the reader as a floating-point number.
        QTest::newRow("beyond 64 bits") << row(R"("id": 18446744073709551615, "overdue_days": -9223372036854775809)")
                                        << 1;
        QTest::newRow("several currencies")
            << row(R"("balances": [{"currency_id": 1, "currency_code": "UZS", "balance": -1500},)"
                   R"({"currency_id": 2, "currency_code": "USD", "balance": "-10.50"},)"
                   R"({"currency_id": "3", "currency_code": "EUR", "balance": 0.0}], "enabled_currency_ids": [1, 2, 3])")
            << 1;
        // Each field gets a container or text it does not expect. Inner keys such as "id" and
        // "date" must not leak into the row.
        QTest::newRow("lists of another shape")
            << row(R"("balances": {"currency_id": 1}, "enabled_currency_ids": "1,2", "name": ["Ali"],)"
                   R"("created_at": {"date": "2024-01-01"}, "id": {"id": 3})")
            << 1;
        // Exercises the builder's stack: lists in lists, and an object whose inner keys come and
        // go before it closes.
        QTest::newRow("nested lists inside a row's lists")
            << row(R"("balances": [[{"currency_id": 1}], {"currency_id": 2, "x": {"y": [1, {"z": 2}]}}],)"
                   R"("enabled_currency_ids": [[1], {"a": 2}, 3])")
            << 1;
        // The skipped parts repeat known names, and "name" comes after them, which shows that
        // reading resumes once the skip ends.
        QTest::newRow("unknown fields")
            << row(R"("id": 4, "shop_id": 3, "extra": {"name": "not this", "data": [{"id": 9}]},)"
                   R"("more": [[{"id": 8}]], "name": "Vali")")
            << 1;
        // Includes hour 24, 30 February, an empty text and a bare number. What matters is that
        // both paths agree, whatever each form reads as.
        QTest::newRow("dates in other forms")
            << row(R"("date": "2024-01-15T24:00:00", "created_at": "2024-02-30", "updated_at": "",)"
                   R"("nearest_deadline": "15.01.2024", "end_action_date": 20240115, "latest_purchase_date": "2024-01-15Z")")
            << 1;
        // The id ends as 2, and the null and the 3 must clear the earlier name and list.
        QTest::newRow("the later of two keys")
            << row(R"("id": 1, "name": "first", "id": 2, "name": null, "balances": [], "balances": 3)") << 1;
        // Of the five items just the last is an object, so one row remains; the object inside the
        // inner list is not a row.
        QTest::newRow("rows that are no objects")
            << QByteArray(R"({"data": [1, "x", null, [{"id": 1}], {"id": 2}]})") << 1;
        // The first list is dropped when the second "data" key is met, so the rows do not add up
        // to two.
        QTest::newRow("the later data") << QByteArray(R"({"data": [{"id": 1}], "total": 3, "data": [{"id": 2}]})") << 1;
        QTest::newRow("data replaced by null") << QByteArray(R"({"data": [{"id": 1}], "data": null})") << 0;
        // Here "id" sits at the depth of the list's items but belongs to an object, and must not
        // produce a row.
        QTest::newRow("data an object") << QByteArray(R"({"data": {"id": 1}, "total": null})") << 0;
        QTest::newRow("total and code of other kinds")
            << QByteArray(R"({"total": "12", "currency_code": 860, "data": []})") << 0;
        QTest::newRow("total a list") << QByteArray(R"({"total": [5], "currency_code": {"code": "UZS"}})") << 0;
        QTest::newRow("total a fraction") << QByteArray(R"({"total": 12.9, "currency_code": null})") << 0;
        QTest::newRow("a bare list") << QByteArray(R"([{"id": 1}])") << 0;
        // A lone text equal to a known key: it is a value at depth 0 and selects nothing.
        QTest::newRow("a text") << QByteArray(R"("data")") << 0;
        QTest::newRow("a number") << QByteArray("5") << 0;
        // The object, the list, the row and 253 more lists make 256 levels, the deepest that is
        // accepted.
        QTest::newRow("nested as deep as allowed")
            << QByteArray(R"({"data": [{"id": 1, "x": )") + QByteArray(253, '[') + QByteArray(253, ']') + "}]}" << 1;
    }
    void readsAsTheDecodedAnswerDoes() {
        QFETCH(QByteArray, body);
        QFETCH(int, rows);
        const std::string text = body.toStdString();
        QString why;
        const ClientDirectory expected = decodedThenRead(text, &why);
        // A case in this group has to decode; if it does not, the reason is printed instead of a
        // puzzling difference.
        QVERIFY2(why.isEmpty(), qPrintable(why));
        // Guards against two equal but empty results, which would pass without testing anything.
        QCOMPARE(expected.rows.size(), rows);
        QCOMPARE(ClientDirectory::fromJsonText(text), expected);
    }

    // Refused where the transport's decoding refuses the answer, with its words.
    void refusesWhatDoesNotDecode_data() {
        QTest::addColumn<QByteArray>("body");
        // One row is complete before the text ends, so this checks that a partial directory is not
        // returned.
        QTest::newRow("cut short") << QByteArray(R"({"data": [{"id": 1}, {"id": 2)");
        QTest::newRow("a trailing comma") << QByteArray(R"({"data": [{"id": 1},]})");
        QTest::newRow("text after the answer") << QByteArray(R"({"data": []} x)");
        // Written without a raw literal because the byte 0xff needs an escape; it cannot occur in
        // valid UTF-8.
        QTest::newRow("a broken text") << QByteArray("{\"data\": [{\"name\": \"\xff\"}]}");
        QTest::newRow("empty") << QByteArray();
        // One list more than the accepted case above: 3 + 254 = 257 levels.
        QTest::newRow("nested too deep") << QByteArray(R"({"data": [{"id": 1, "x": )") + QByteArray(254, '[') +
                                                QByteArray(254, ']') + "}]}";
        // Two reasons to refuse at once. The depth is exceeded before the end of the text is
        // reached, so both paths must name the depth.
        QTest::newRow("too deep and cut short") << QByteArray(R"({"data": [{"x": )") + QByteArray(300, '[');
    }
    void refusesWhatDoesNotDecode() {
        QFETCH(QByteArray, body);
        const std::string text = body.toStdString();
        QString why;
        // Also fills why, which supplies the expected words below.
        QVERIFY(!parseJson(text, &why));
        try {
            (void)ClientDirectory::fromJsonText(text);
            // Reached only when nothing was thrown.
            QFAIL("the text was read");
        } catch (const ParseError& e) {
            // Ties the wording to the transport's: a change to either message has to be made in
            // both places.
            QCOMPARE(QString::fromUtf8(e.what()), u"the answer is "_s + why);
        }
    }
};

BEXLORA_TEST(ClientDirectoryReaderTest)
#include "client_directory_reader_test.moc"
