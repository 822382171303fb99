/*
 * Drives the repository against the test rig's service and checks both directions: the path, query
 * and body that were sent, and what became of the answer. Each case builds its own rig, signs in,
 * registers replies by method and route, and only then runs a call. Bodies are compared as text,
 * so key order, omitted keys and number format all count.
 */
#include "features/employees/data/employees_repository.h"

#include "features/employees/employees_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace employeestest;
using namespace employees;

namespace {
// The smallest answer the employee reader accepts; creating and updating share it.
const Json savedEmployee{{"employee", {{"id", 17}, {"name", "Ali"}}}};
}

class EmployeesRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    void listQuery() {
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", listRoute, Reply::json(200, Json{{"data", {employeeJson(1, "Ali")}}}));
        EmployeesQuery query;
        query.search = u"   "_s;
        const auto page = rig.run(rig.repo().getEmployees(query, 3));
        QCOMPARE(page->data().data.size(), 1);
        // The request asked for 20 per page. The 10 is the paginator's default, used because the
        // reply holds no pagination.
        QCOMPARE(page->data().paginator.perPage, 10);
        QCOMPARE(rig.pathOf("GET", listRoute), u"api/mobile/shops/3/employees"_s);
        QCOMPARE(rig.queryOf("GET", listRoute), (QStringList{u"page=1"_s, u"per_page=20"_s, u"sort_by=created_at"_s,
                                                             u"sort_order=desc"_s, u"salary_period=all"_s}));
    }

    void writesBodies() {
        Rig rig;
        rig.signIn();
        // A reply stays in place after use: one registration serves both createEmployee calls
        // below, and likewise both updates.
        rig.service.reply("POST", listRoute, Reply::json(200, savedEmployee));
        rig.service.reply("PUT", employeeRoute, Reply::json(200, savedEmployee));
        rig.service.reply("PATCH", partyRoute, Reply::json(200, Json{{"data", {{"enabled_currency_ids", {1}}}}}));

        QVERIFY(rig.run(rig.repo().createEmployee(u"Ali"_s, u"   "_s, 3))->isSuccess());
        // bodyOf gives the latest request on the route, so it has to be checked before the next
        // call is made.
        QCOMPARE(rig.bodyOf("POST", listRoute), R"({"name":"Ali"})");
        QVERIFY(rig.run(rig.repo().createEmployee(u" Ali "_s, u" +998901234567 "_s, 3))->isSuccess());
        QCOMPARE(rig.bodyOf("POST", listRoute), R"({"name":" Ali ","phone_number":"+998901234567"})");

        QVERIFY(rig.run(rig.repo().updateEmployee(17, u"Ali"_s, u""_s, 3))->isSuccess());
        QCOMPARE(rig.pathOf("PUT", employeeRoute), u"api/mobile/shops/3/employees/17"_s);
        QCOMPARE(rig.bodyOf("PUT", employeeRoute), R"({"name":"Ali","phone_number":""})");
        QVERIFY(rig.run(rig.repo().updateEmployee(17, u"Ali"_s, std::nullopt, 3))->isSuccess());
        QCOMPARE(rig.bodyOf("PUT", employeeRoute), R"({"name":"Ali"})");

        // The arguments are currency 2, employee 17, shop 3.
        const auto party = rig.run(rig.repo().setPartyCurrencyVisible(2, 17, 3, false));
        QCOMPARE(party->data().enabledCurrencyIds, QList<qint64>{1});
        QCOMPARE(rig.bodyOf("PATCH", partyRoute),
                 R"({"party_type":"employee","party_id":17,"currency_id":2,"visible":false})");
    }

    void transactionAndSalaryBodies() {
        Rig rig;
        rig.signIn();
        // An empty object is enough here, since the body of this answer is not read.
        rig.service.reply("POST", addTxnRoute, Reply::json(200, Json::object()));
        rig.service.reply("POST", salariesRoute, Reply::json(200, Json{{"data", {{"period", "daily"}}}}));
        QVERIFY(rig.run(rig.repo().addIncome(3, 17, 1, 1500, u"  "_s))->isSuccess());
        QCOMPARE(rig.pathOf("POST", addTxnRoute), u"api/mobile/shops/3/employees/17/transactions/income"_s);
        // 1500 is passed as a double and still written without a fraction. The blank description
        // is dropped, and an income has no deduct_from_cash.
        QCOMPARE(rig.bodyOf("POST", addTxnRoute), R"({"amount":1500,"currency_id":1})");
        QVERIFY(rig.run(rig.repo().addExpense(3, 17, 2, 2.5, u" avans "_s, false))->isSuccess());
        QCOMPARE(rig.bodyOf("POST", addTxnRoute),
                 R"({"amount":2.5,"deduct_from_cash":false,"currency_id":2,"description":"avans"})");
        // Day 5 is passed but must not appear for a daily salary. The reminder has no value yet is
        // requested, so it goes out as null.
        QVERIFY(rig.run(rig.repo().saveSalary(3, 17, 1, u"daily"_s, 100000, 5, true, std::nullopt, true))->isSuccess());
        QCOMPARE(rig.bodyOf("POST", salariesRoute),
                 R"({"amount":100000,"currency_id":1,"is_active":true,"period":"daily","reminder_every_days":null})");
        // The reverse case: a reminder of 3 is given, but sendReminder is false, so the key is
        // absent while the day is sent.
        QVERIFY(rig.run(rig.repo().saveSalary(3, 17, 1, u"monthly"_s, 1, 5, false, 3, false))->isSuccess());
        QCOMPARE(rig.bodyOf("POST", salariesRoute),
                 R"({"amount":1,"day_of_month":5,"currency_id":1,"is_active":false,"period":"monthly"})");
    }

    void unreadableAnswersFail_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QByteArray>("answer");
        // The answers in these rows are valid JSON with status 200, so the failure comes from the
        // readers and not from the transport.
        QTest::newRow("an active flag of 1") << salariesRoute << R"({"data":[{"is_active":1}]})"_ba;
        QTest::newRow("employee missing") << employeeRoute << R"({"data":{"id":1}})"_ba;
        QTest::newRow("history missing") << historyRoute << R"({"success":true})"_ba;
    }
    void unreadableAnswersFail() {
        QFETCH(QString, route);
        QFETCH(QByteArray, answer);
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", route, Reply::text(200, answer, "application/json"));
        // Has to be set before the call. Qt Test also fails the case if the message never comes,
        // so this proves that the parse error is logged.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^Parse error: "_s));
        ApiFailure failure;
        // Any route not named here falls through to the history call, so a row for a new route
        // needs its own branch.
        if (route == salariesRoute)
            failure = rig.run(rig.repo().getSalaries(17, 3))->failure();
        else if (route == employeeRoute)
            failure = rig.run(rig.repo().getEmployee(1, 17, 3))->failure();
        else
            failure = rig.run(rig.repo().getTransactionHistory(1, 17, 3))->failure();
        // The user gets the general error text, not the parser's detail.
        QCOMPARE(failure.kind, ApiFailureKind::unknown);
        QCOMPARE(failure.message, u"Kechirasiz, noma'lum xatolik yuz berdi"_s);
    }
};

BEXLORA_TEST(EmployeesRepositoryTest)
#include "employees_repository_test.moc"
