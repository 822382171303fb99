/*
 * Checks how server JSON becomes debtor, balance, folder, directory, total and paging values, with
 * the odd inputs spelled out as table rows. Within a debtor row, an unreadable flag, integer or
 * date turns into false, 0 or none instead of an error. The rules for an answer's shape differ:
 * the paged list and the shop total throw ParseError on a wrong shape, while the directory and the
 * folder list drop bad elements or come back empty. The cases build their JSON in place and share
 * no state, so the tests can run in any order.
 */
#include "features/debtors/data/debtor_models.h"

#include "core/network/parse_error.h"
#include "features/debtors/debtors_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
Debtor debtorOf(const char* json) { return Debtor::fromJson(Json::parse(json)); }

// An empty value leaves the key out altogether, while the text "null" gives a key that is present
// and null. One table can so cover both cases.
Json debtorJsonWith(const char* key, const QByteArray& value) {
    Json row = Json{{"id", 1}};
    if (!value.isEmpty()) row[key] = Json::parse(value.toStdString());
    return row;
}

// Only a ParseError counts as a refusal. Any other exception leaves this helper, so a crash of
// another kind is not mistaken for strictness.
bool pageFails(const QByteArray& body) {
    try {
        debtorPageFromJson(Json::parse(body.toStdString()));
    } catch (const ParseError&) {
        return true;
    }
    return false;
}
}  // namespace

// Qt Test pairs a slot named x_data with the slot x: the first fills a table, the second runs once
// for each row and fetches its columns by name. Slots without such a partner run once.
class DebtorModelsTest : public QObject {
    Q_OBJECT
private slots:
    // The row's flags are true for four forms only; the other flags share the reader.
    void flagsAreTrueForTheirFourForms_data() {
        QTest::addColumn<QByteArray>("value");  // empty: absent
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("1") << QByteArray("1") << true;
        // A JSON number counts by value, so 1.0 is as good as 1. Texts must match exactly, as the
        // "TRUE" and " 1" rows show.
        QTest::newRow("1.0") << QByteArray("1.0") << true;
        QTest::newRow("text 1") << QByteArray(R"("1")") << true;
        QTest::newRow("text true") << QByteArray(R"("true")") << true;
        QTest::newRow("text yes") << QByteArray(R"("yes")") << false;
        QTest::newRow("2") << QByteArray("2") << false;
        QTest::newRow("text TRUE") << QByteArray(R"("TRUE")") << false;
        // Flag texts are not trimmed, unlike the integer texts below, where " -3 " is read as -3.
        QTest::newRow("text 1 with blanks") << QByteArray(R"(" 1")") << false;
        QTest::newRow("false") << QByteArray("false") << false;
        QTest::newRow("0") << QByteArray("0") << false;
        QTest::newRow("null") << QByteArray("null") << false;
        QTest::newRow("list") << QByteArray("[1]") << false;
        QTest::newRow("absent") << QByteArray() << false;
    }
    void flagsAreTrueForTheirFourForms() {
        QFETCH(QByteArray, value);
        QFETCH(bool, expected);
        QCOMPARE(Debtor::fromJson(debtorJsonWith("is_client_blocked", value)).isClientBlocked, expected);
        QCOMPARE(Debtor::fromJson(debtorJsonWith("is_bexlora_user", value)).isBexloraUser, expected);
    }

    // Numbers and texts follow different rules. A JSON number loses its fraction toward zero (12.9
    // gives 12, -12.9 gives -12), while a text must be a whole integer once outer blanks are gone,
    // so "12.5" and "1e3" give none.
    void integersTakeNumbersAndIntegerTexts_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<std::optional<qint64>>("expected");
        QTest::newRow("12") << QByteArray("12") << std::optional<qint64>(12);
        QTest::newRow("text 12") << QByteArray(R"("12")") << std::optional<qint64>(12);
        QTest::newRow("text -3 with blanks") << QByteArray(R"(" -3 ")") << std::optional<qint64>(-3);
        QTest::newRow("text 12.5") << QByteArray(R"("12.5")") << std::optional<qint64>();
        QTest::newRow("text 1e3") << QByteArray(R"("1e3")") << std::optional<qint64>();
        QTest::newRow("12.9") << QByteArray("12.9") << std::optional<qint64>(12);
        QTest::newRow("-12.9") << QByteArray("-12.9") << std::optional<qint64>(-12);
        // 1e20 lies beyond a signed 64-bit integer, whose limit is about 9.2e18. It has to become
        // none, since converting such a double to qint64 is undefined in C++.
        QTest::newRow("1e20") << QByteArray("1e20") << std::optional<qint64>();
        QTest::newRow("text beyond 64 bits") << QByteArray(R"("99999999999999999999")") << std::optional<qint64>();
        // The conversion does not run both ways: a flag accepts 1 as true, but an integer field
        // does not accept true as 1.
        QTest::newRow("true") << QByteArray("true") << std::optional<qint64>();
        QTest::newRow("text abc") << QByteArray(R"("abc")") << std::optional<qint64>();
        QTest::newRow("null") << QByteArray("null") << std::optional<qint64>();
    }
    void integersTakeNumbersAndIntegerTexts() {
        QFETCH(QByteArray, value);
        QFETCH(std::optional<qint64>, expected);
        QCOMPARE(Debtor::fromJson(debtorJsonWith("overdue_days", value)).overdueDays, expected);
        QCOMPARE(Debtor::fromJson(debtorJsonWith("preferred_currency_id", value)).preferredCurrencyId, expected);
        QCOMPARE(ClientFolder::fromJson(Json{{"sort_order", Json::parse(value.toStdString())}}).sortOrder, expected);
        // The id falls back to 0.
        QCOMPARE(Debtor::fromJson(Json{{"id", Json::parse(value.toStdString())}}).id, expected.value_or(0));
    }

    // Amounts are carried as text, so no digits are lost or rounded. The number 2500.0 keeps its
    // ".0" and the text "-950.50" its last zero; code that formats the value through a plain
    // double would fail these rows.
    void amountsKeepTheFormTheyWereSentIn_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("2500") << QByteArray("2500") << std::optional<QString>(u"2500"_s);
        QTest::newRow("2500.0") << QByteArray("2500.0") << std::optional<QString>(u"2500.0"_s);
        QTest::newRow("2500.5") << QByteArray("2500.5") << std::optional<QString>(u"2500.5"_s);
        QTest::newRow("-1500") << QByteArray("-1500") << std::optional<QString>(u"-1500"_s);
        QTest::newRow("text -950.50") << QByteArray(R"("-950.50")") << std::optional<QString>(u"-950.50"_s);
        QTest::newRow("null") << QByteArray("null") << std::optional<QString>();
    }
    void amountsKeepTheFormTheyWereSentIn() {
        QFETCH(QByteArray, value);
        QFETCH(std::optional<QString>, expected);
        const Json v = Json::parse(value.toStdString());
        QCOMPARE(Debtor::fromJson(Json{{"balance", v}}).balance, expected);
        QCOMPARE(DebtorBalance::fromJson(Json{{"balance", v}}).balance, expected);
        QCOMPARE(Debtor::fromJson(Json{{"installment_balance", v}}).installmentBalance, expected);
        QCOMPARE(ShopDebtTotal::fromJson(Json{{"total_amount", v}}).totalAmount, expected);
    }

    void aRowReadsItsFields() {
        const Debtor d = debtorOf(
            R"({"id": 5, "name": "Ali", "phone_number": 998901234567, "balance": -1500, "currency_code": "UZS",)"
            R"("end_action_date": "2024-03-01T10:00:00Z", "created_at": "", "updated_at": "not a date",)"
            R"("thumbnail_url": "t.png", "has_overdue_debt": 1, "nearest_deadline": "2024-03-10",)"
            R"("enabled_currency_ids": [1, "2", 3.7, null], "open_order_status": "", "client_id": 5,)"
            R"("balances": [{"currency_id": "2", "currency_code": "USD", "balance": "-10.50"}, 5, {"currency_id": 1}]})");
        QCOMPARE(d.id, 5);
        // The phone number arrives here as a JSON number and is kept as its digits in text.
        QCOMPARE(d.phone, std::optional<QString>(u"998901234567"_s));
        QCOMPARE(d.endActionDate, std::optional<QDateTime>(QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC)));
        // An empty text and one that is no date both give none, and the rest of the row is still
        // read.
        QCOMPARE(d.createdAt, std::nullopt);
        QCOMPARE(d.updatedAt, std::nullopt);
        // Only presence is checked for a date without a time; the test does not settle which time
        // or zone it gets.
        QVERIFY(d.nearestDeadline);
        QVERIFY(d.hasOverdueDebt);
        // From [1, "2", 3.7, null] remain 1 and 3: the fraction of 3.7 is cut and null is dropped.
        // The text "2" is dropped as well, although the same text is accepted as a currency_id in
        // balances.
        QCOMPARE(d.enabledCurrencyIds, std::optional<QList<qint64>>(QList<qint64>{1, 3}));
        QVERIFY(d.balances);
        // Three elements were sent. The bare 5 is skipped, while the object with nothing but a
        // currency_id stays, its other fields empty.
        QCOMPARE(d.balances->size(), 2);
        QCOMPARE(d.balances->at(0), (DebtorBalance{2, u"USD"_s, u"-10.50"_s, std::nullopt}));
        QCOMPARE(d.balances->at(1).currencyId, std::optional<qint64>(1));
        // An empty status text means no open order, just like a missing one; "new" in the next
        // line counts as open.
        QVERIFY(!d.hasOpenOrder());
        QVERIFY(debtorOf(R"({"open_order_status": "new"})").hasOpenOrder());

        // Balances come from a list only; a missing key falls back.
        QCOMPARE(debtorOf(R"({"balances": {"currency_id": 1}})").balances, std::nullopt);
        QCOMPARE(debtorOf(R"({"balances": 3})").balances, std::nullopt);
        // An empty list is kept as a present but empty value, so callers can tell "no balances"
        // from "balances not sent".
        QCOMPARE(debtorOf(R"({"balances": []})").balances, std::optional<QList<DebtorBalance>>(QList<DebtorBalance>{}));
        QCOMPARE(debtorOf(R"({"enabled_currency_ids": "1,2"})").enabledCurrencyIds, std::nullopt);
        const Debtor empty = debtorOf("{}");
        QCOMPARE(empty.id, 0);
        QVERIFY(!empty.name && !empty.balance && !empty.isClientBlocked && !empty.balances);
    }

    void theListAnswerIsStrictAboutItsShape_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("fails");
        QTest::newRow("rows and paginator")
            << QByteArray(R"({"data": [{"id": 1}], "paginator": {"current_page": 2, "last_page": 3}})") << false;
        // Null data passes, and so does the missing paginator; the rows below show that data of
        // another type does not.
        QTest::newRow("data null") << QByteArray(R"({"data": null})") << false;
        QTest::newRow("a bare list") << QByteArray(R"([{"id": 1}])") << true;
        QTest::newRow("data an object") << QByteArray(R"({"data": {"id": 1}})") << true;
        // One bad row fails the whole page, whereas the directory and folder lists merely leave
        // such an element out.
        QTest::newRow("a row that is a number") << QByteArray(R"({"data": [{"id": 1}, 2]})") << true;
        // Paging numbers are read more strictly than row integers: the text "2" and the number
        // 10.0 would both pass for overdue_days but fail here.
        QTest::newRow("page as text") << QByteArray(R"({"data": [], "paginator": {"current_page": "2"}})") << true;
        QTest::newRow("total with a point") << QByteArray(R"({"data": [], "paginator": {"total": 10.0}})") << true;
        QTest::newRow("paginator a list") << QByteArray(R"({"data": [], "paginator": [1]})") << true;
    }
    void theListAnswerIsStrictAboutItsShape() {
        QFETCH(QByteArray, body);
        QFETCH(bool, fails);
        QCOMPARE(pageFails(body), fails);
    }

    void aListWithoutPaginatorIsPageOneOfOne() {
        const Paged<Debtor> page = debtorPageFromJson(Json::parse(R"({"data": [{"id": 4}, {"id": 9}]})"));
        QCOMPARE(page.data.size(), 2);
        QCOMPARE(page.data[1].id, 9);
        // The last two members stay 0 although two rows came, so they are not counted from the
        // data and must not be used to tell whether the page is empty.
        QCOMPARE(page.paginator, (Paginator{1, 1, 0, 0}));
    }

    void theDirectoryIsLenient() {
        const ClientDirectory dir = ClientDirectory::fromJson(
            Json::parse(R"({"total": "12", "currency_code": "UZS", "data": [{"id": 1}, "x", {"id": 2}]})"));
        // The total is the server's own figure and need not match the rows: 12 is reported here
        // while two rows are kept, the text "x" having been dropped.
        QCOMPARE(dir.total, 12);
        QCOMPARE(dir.currencyCode, std::optional<QString>(u"UZS"_s));
        QCOMPARE(dir.rows.size(), 2);
        QCOMPARE(dir.rows[1].id, 2);
        // A bare list gives a default directory, although its element would be a good row under
        // "data".
        QCOMPARE(ClientDirectory::fromJson(Json::parse(R"([{"id": 1}])")), ClientDirectory{});
        QCOMPARE(ClientDirectory::fromJson(Json::parse(R"({"data": {"id": 1}, "total": null})")), ClientDirectory{});
    }

    void theTotalRefusesACodeThatIsNoText() {
        const ShopDebtTotal t = ShopDebtTotal::fromJson(Json::parse(R"({"total_amount": "-1500.25"})"));
        QCOMPARE(t.totalAmount, std::optional<QString>(u"-1500.25"_s));
        QCOMPARE(t.currencyCode, std::nullopt);
        // A missing code is none, as just checked, but a number in its place throws. Amounts, by
        // contrast, accept both numbers and texts.
        QVERIFY_THROWS_EXCEPTION(ParseError, ShopDebtTotal::fromJson(Json::parse(R"({"currency_code": 1})")));
        QVERIFY_THROWS_EXCEPTION(ParseError, ShopDebtTotal::fromJson(Json::parse(R"([])")));
    }

    void foldersFromAListOrOneObject() {
        const Json vip = {{"id", 1}, {"name", "VIP"}, {"icon", "⭐"}, {"color", "#ff0000"}, {"clients_count", "4"}};
        const QList<ClientFolder> list =
            ClientFolder::listFromJson(Json{{"data", {vip, 7, Json::parse(R"({"id": "x"})")}}});
        // The 7 is dropped because it is no object. The folder with the id "x" is kept with id 0,
        // so its id alone does not prove that a folder is real.
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0], (ClientFolder{1, u"VIP"_s, std::nullopt, u"⭐"_s, u"#ff0000"_s, 4}));
        QCOMPARE(list[1].id, 0);
        // A single object under "data" becomes a list of one. The repository relies on this reader
        // for folder creation and update as well as for listing.
        const QList<ClientFolder> one = ClientFolder::listFromJson(Json::parse(R"({"data": {"id": 3}})"));
        QCOMPARE(one.size(), 1);
        QCOMPARE(one[0].id, 3);
        QVERIFY(ClientFolder::listFromJson(Json::parse(R"({"data": "x"})")).isEmpty());
        // Folders are looked for under "data" only, so a bare list yields nothing rather than a
        // ParseError.
        QVERIFY(ClientFolder::listFromJson(Json::parse(R"([{"id": 3}])")).isEmpty());
    }
};

BEXLORA_TEST(DebtorModelsTest)
#include "debtor_models_test.moc"
