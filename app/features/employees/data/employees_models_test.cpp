/*
 * Pins down how the employee models read the service's JSON and how the employees query becomes
 * request parameters. Each case feeds a literal document to a fromJson function and compares the
 * fields, or expects a ParseError. Where a slot has a twin ending in _data, Qt Test runs the twin
 * first and then the slot once per row. The currency cases share one constant list of four
 * options, so their expected ids have to be read against its flags.
 */
#include "features/employees/data/employees_models.h"

#include "core/network/parse_error.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace employees;

namespace {
// Keeps the list order, so a comparison of ids checks which options were picked and also how they
// were sorted.
QList<qint64> idsOf(const QList<employees::ShopCurrencyOption>& options) {
    QList<qint64> ids;
    for (const employees::ShopCurrencyOption& o : options) ids << o.id;
    return ids;
}
// The flags differ on purpose: 1 and 3 hold a real true, 2 holds the number 1 and 4 has no flag.
// The rows below expect only a real true to count, so the flags alone give 1 and 3, and 1 is also
// the main currency.
const Json options = Json::array({{{"id", 1}, {"code", "UZS"}, {"enabled", true}, {"is_main", true}},
                                  {{"id", 2}, {"code", "USD"}, {"enabled", 1}},
                                  {{"id", 3}, {"code", "EUR"}, {"enabled", true}},
                                  {{"id", 4}, {"code", "RUB"}}});
}  // namespace

class EmployeesModelsTest : public QObject {
    Q_OBJECT
private slots:
    // Shows what reading tolerates: 7.9 is cut to 7, a null name becomes an empty string, the text
    // "1 500.5" loses its space and becomes 1500.5. In the id list "x" is dropped and 3.7 is cut
    // to 3, which leaves 2 and 3.
    void employeeReading() {
        const Employee e = Employee::fromJson(Json::parse(
            R"({"id":7.9,"name":null,"balance":"1 500.5","enabled_currency_ids":[2,"x",3.7],"shop_id":null,
                "created_at":"2025-03-01T10:00:00","hidden_currency_ids":"anything"})"));
        QCOMPARE(e.id, 7);
        QCOMPARE(e.name, QString());
        QCOMPARE(e.phoneNumber, std::nullopt);
        QCOMPARE(e.balance, 1500.5);
        QCOMPARE(e.enabledCurrencyIds, (QList<qint64>{2, 3}));
        // The date is tested for presence first, so a missing one fails the check instead of
        // dereferencing an empty optional.
        QVERIFY(e.createdAt && e.createdAt->date() == QDate(2025, 3, 1));
    }

    void wrongTypesFail_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no id") << R"({"name":"A"})"_ba;
        // This row and the two after it carry a valid id, so the failure can only come from the
        // field the row is about. A null name is accepted in employeeReading; a number is not.
        QTest::newRow("name as number") << R"({"id":1,"name":5})"_ba;
        QTest::newRow("phone as number") << R"({"id":1,"phone_number":901234567})"_ba;
        QTest::newRow("shop id as text") << R"({"id":1,"shop_id":"3"})"_ba;
    }
    void wrongTypesFail() {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(ParseError, Employee::fromJson(Json::parse(json.toStdString())));
    }

    void salaryDefaults() {
        const EmployeeSalary s = EmployeeSalary::fromJson(Json::parse(R"({"period":"Daily","amount":"2500000"})"));
        // The period is matched by exact case: "Daily" is not recognised and falls back to
        // monthly, while "daily" further down is kept.
        QCOMPARE(s.period, u"monthly"_s);
        QCOMPARE(s.amount, 2500000.0);
        QCOMPARE(s.dayOfMonth, 1);
        QCOMPARE(s.isActive, true);
        QCOMPARE(s.currencyId, 1);
        QCOMPARE(EmployeeSalary::fromJson(Json::parse(R"({"period":"daily","is_active":false})")).period, u"daily"_s);
        // A number in place of this flag is an error, whereas a currency's enabled flag of 1
        // simply counts as not set.
        QVERIFY_THROWS_EXCEPTION(ParseError, EmployeeSalary::fromJson(Json::parse(R"({"is_active":1})")));
        // A day outside 1 to 31 is read as 1 and does not fail the salary; 4294967297 does not
        // even fit in 32 bits. The first entry names std::pair so that the element type can be
        // deduced for the rest.
        for (const auto& [day, read] : {std::pair{"31", 31}, {"0", 1}, {"32", 1}, {"-3", 1}, {"4294967297", 1}})
            QCOMPARE(EmployeeSalary::fromJson(Json::parse(std::string(R"({"day_of_month":)") + day + "}")).dayOfMonth,
                     read);
    }

    void transactionTypes_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("chiqim");
        QTest::addColumn<bool>("deducted");
        QTest::newRow("chiqim") << R"({"transaction_id":1,"type":"chiqim","deduct_from_cash":true})"_ba << true << true;
        // Two near misses in one row: the type is compared by case, and the number 1 is not taken
        // for true.
        QTest::newRow("upper case") << R"({"transaction_id":1,"type":"CHIQIM","deduct_from_cash":1})"_ba << false
                                    << false;
        QTest::newRow("absent") << R"({"transaction_id":1})"_ba << false << false;
    }
    void transactionTypes() {
        QFETCH(QByteArray, json);
        QFETCH(bool, chiqim);
        QFETCH(bool, deducted);
        const EmployeeTransactionItem t = EmployeeTransactionItem::fromJson(Json::parse(json.toStdString()));
        // Compared as a yes or no, so the rows do not depend on which type an unknown text falls
        // back to.
        QCOMPARE(t.type == EmployeeTransactionType::chiqim, chiqim);
        QCOMPARE(t.deductFromCash, deducted);
    }

    void historySkipsNonObjects() {
        const EmployeeTransactionHistory h = EmployeeTransactionHistory::fromJson(
            Json::parse(R"({"balance":"10","transactions":[{"transaction_id":4},5,null],"can_deduct_from_cash":"1"})"));
        // Of the three entries only the object survives; 5 and null are skipped without an error.
        // A "transactions" value that is not a list at all does fail, as checked below.
        QCOMPARE(h.transactions.size(), 1);
        QCOMPARE(h.canDeductFromCash, false);
        QVERIFY_THROWS_EXCEPTION(ParseError,
                                 EmployeeTransactionHistory::fromJson(Json::parse(R"({"transactions":{}})")));
    }

    void shopCurrencies_data() {
        QTest::addColumn<QByteArray>("ids");
        QTest::addColumn<QList<qint64>>("enabled");
        // The list yields 2 and 3, and the main currency 1 joins them although the list does not
        // name it.
        QTest::newRow("listed, main kept") << "[2, \"x\", 3.7]"_ba << QList<qint64>{1, 2, 3};
        QTest::newRow("empty list: the flags") << "[]"_ba << QList<qint64>{1, 3};
        // The key is present with a null here; forParty below covers a body without the key.
        QTest::newRow("absent: the flags") << "null"_ba << QList<qint64>{1, 3};
    }
    void shopCurrencies() {
        QFETCH(QByteArray, ids);
        QFETCH(QList<qint64>, enabled);
        const employees::ShopCurrencies s = employees::ShopCurrencies::fromJson(
            Json{{"data", {{"currencies", options}, {"enabled_currency_ids", Json::parse(ids.toStdString())}}}});
        QCOMPARE(idsOf(s.enabled()), enabled);
        QCOMPARE(s.mainId(), std::optional<qint64>(1));
    }

    void forParty() {
        const employees::ShopCurrencies s =
            employees::ShopCurrencies::fromJson(Json{{"data", {{"currencies", options}}}});
        // The selected currency 2 is added to the party's own list of 4. The result follows the
        // order of the shop's list, not the order of adding.
        QCOMPARE(idsOf(s.forParty(QList<qint64>{4}, 2)), (QList<qint64>{2, 4}));
        // No party list, or an empty one: the enabled ones, the selected one appended.
        QCOMPARE(idsOf(s.forParty(std::nullopt, 4)), (QList<qint64>{1, 3, 4}));
        QCOMPARE(idsOf(s.forParty(QList<qint64>{}, 4)), (QList<qint64>{1, 3, 4}));
        // Currency 3 is already among the enabled ones, so selecting it must not list it twice.
        QCOMPARE(idsOf(s.forParty(QList<qint64>{}, 3)), (QList<qint64>{1, 3}));
    }

    void bodies() {
        // A null under "data" reads as an empty list, but a list in its place is an error.
        QCOMPARE(employees::PartyCurrencies::fromJson(Json{{"data", nullptr}}).enabledCurrencyIds, QList<qint64>());
        QVERIFY_THROWS_EXCEPTION(ParseError, employees::PartyCurrencies::fromJson(Json{{"data", Json::array()}}));
        QVERIFY_THROWS_EXCEPTION(ParseError, employees::ShopCurrencies::fromJson(Json::array()));
        const Paged<Employee> page = employeesPageFromJson(Json{{"data", {{{"id", 1}}, 2}}});
        QCOMPARE(page.data.size(), 1);
        // The body has no pagination, so these are the defaults a page falls back to.
        QCOMPARE(page.paginator, (Paginator{1, 1, 10, 0}));
        QVERIFY_THROWS_EXCEPTION(ParseError, employeesPageFromJson(Json{{"pagination", {{"last_page", "2"}}}}));
    }

    void queryParameters() {
        EmployeesQuery q;
        q.search = u"   "_s;
        // The comparison covers the order of the parameters too. A search of blanks is left out
        // entirely.
        QCOMPARE(q.toQueryParameters(), (Query{{u"page"_s, u"1"_s},
                                               {u"per_page"_s, u"20"_s},
                                               {u"sort_by"_s, u"created_at"_s},
                                               {u"sort_order"_s, u"desc"_s},
                                               {u"salary_period"_s, u"all"_s}}));
        q = q.copyWith(3, u"daily"_s, u" ali "_s);
        // Relies on the search being the last parameter; it is sent trimmed.
        QCOMPARE(q.toQueryParameters().last(), (QPair<QString, QString>{u"search"_s, u"ali"_s}));
        // An argument left out of copyWith keeps the earlier value, here the period set two lines
        // above.
        QCOMPARE(q.copyWith(1).salaryPeriod, u"daily"_s);
    }
};

// A Q_OBJECT class defined in a source file needs the .moc include that follows, or its
// meta-object code is never built.
BEXLORA_TEST(EmployeesModelsTest)
#include "employees_models_test.moc"
