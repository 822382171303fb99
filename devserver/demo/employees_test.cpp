/*
 * Drives the demo employees service through its routes and checks the status codes and JSON bodies
 * that come back. Each test builds its own rig with the service installed, sends requests and
 * reads the outcome over the same routes, without looking into the service's own data. The restart
 * test uses two rigs and restores the second from the first, so it can compare what both answer.
 */
#include "devserver/demo/employees.h"

#include "devserver/demo/demo_test_support.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/world.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::LedgerRig;

namespace {
struct EmployeesDemoRig : LedgerRig {
    // No cash register is passed, so these tests run the service with an empty pointer for it. The
    // kit is gone once the constructor returns, so the installed routes must not keep a reference
    // to it.
    EmployeesDemoRig() {
        devserver::DemoKit kit(server, world);
        devserver::installDemoEmployees(kit);
    }
    static QString list(qint64 shop = devserver::demoOwnedShopId) {
        return u"api/mobile/shops/"_s + QString::number(shop) + u"/employees"_s;
    }
};
}  // namespace

class EmployeesDemoServiceTest : public QObject {
    Q_OBJECT
private slots:
    void switchesFailTheListAndTheWrites() {
        EmployeesDemoRig rig;
        // The list has to answer before the switches are posted, so that the 500 below can be put
        // down to them.
        QCOMPARE(rig.get(EmployeesDemoRig::list()).status, 200);
        QCOMPARE(
            rig.send("POST", devserver::demoEmployeesSwitchRoute, Json{{"list_fails", true}, {"writes_fail", true}})
                .status,
            200);
        QCOMPARE(rig.get(EmployeesDemoRig::list()).status, 500);
        QCOMPARE(rig.send("POST", EmployeesDemoRig::list(), Json{{"name", "Olim"}}).status, 500);
        rig.send("POST", devserver::demoEmployeesSwitchRoute, Json{{"list_fails", false}, {"writes_fail", false}});
        QCOMPARE(rig.send("POST", EmployeesDemoRig::list(), Json{{"name", "Olim"}}).status, 201);
        // The total also shows that the refused POST stored nothing: only the second Olim was
        // accepted, and keeping the first as well would give 7.
        QCOMPARE(rig.get(EmployeesDemoRig::list()).body["pagination"]["total"].get<int>(), 6);
    }

    void balancesPerCurrencyAndTheFeed() {
        EmployeesDemoRig rig;
        const QString aziz = EmployeesDemoRig::list() + u"/"_s + QString::number(devserver::demoFirstEmployeeId);
        // Balances are strings with two decimals and are compared as text, while the feed's totals
        // further down are read as numbers. The two currencies have different balances, 1500000.00
        // and 200.00, so a handler that ignored currency_id would fail one of the checks.
        const auto sum = rig.get(aziz + u"/transactions?currency_id=1"_s).body["data"];
        QCOMPARE(QString::fromStdString(sum["balance"].get<std::string>()), u"1500000.00"_s);
        QCOMPARE(int(sum["transactions"].size()), 2);
        QCOMPARE(
            QString::fromStdString(rig.get(aziz + u"?currency_id=2"_s).body["employee"]["balance"].get<std::string>()),
            u"200.00"_s);
        const auto feed = rig.get(u"api/mobile/monitoring/1/employee-transactions/summary?currency_id=1"_s).body;
        QVERIFY(feed["kirim"].get<double>() > 0 && feed["chiqim"].get<double>() > 0);
        const auto history =
            rig.get(u"api/mobile/monitoring/1/employee-transactions/history?currency_id=1&direction=chiqim"_s).body;
        // Without this an empty history would pass, as the loop would have no row to check.
        QVERIFY(!history["data"].empty());
        for (const Json& row : history["data"])
            QCOMPARE(QString::fromStdString(row["direction"].get<std::string>()), u"chiqim"_s);
    }

    // The employees, a salary and the records made over the routes are there after a restart, a
    // removed one stays gone, and new ids follow on from the old.
    void theBookOutlivesARestart() {
        EmployeesDemoRig rig;
        const QString list = EmployeesDemoRig::list();
        const auto made = rig.send("POST", list, Json{{"name", "Olim"}, {"phone_number", "+998901234567"}});
        QCOMPARE(made.status, 201);
        const qint64 id = made.body["employee"]["id"].get<qint64>();
        // Built from the id the first rig gave and used on the second rig too, so it relies on the
        // restore keeping ids.
        const QString olim = list + u'/' + QString::number(id);
        QCOMPARE(rig.send("POST", olim + u"/transactions/income"_s,
                          Json{{"amount", "250000"}, {"currency_id", 1}, {"description", "Avans"}})
                     .status,
                 200);
        QCOMPARE(rig.send("POST", olim + u"/salaries"_s,
                          Json{{"currency_id", 1}, {"period", "monthly"}, {"amount", "3000000"}, {"day_of_month", 5}})
                     .status,
                 200);
        QCOMPARE(rig.send("DELETE", list + u'/' + QString::number(devserver::demoFirstEmployeeId)).status, 200);
        // The id of the record of that description in the employee's so'm records.
        const auto recordId = [&olim](LedgerRig& r, const char* description) {
            const Json records = r.get(olim + u"/transactions?currency_id=1"_s).body["data"]["transactions"];
            for (const Json& t : records)
                if (t["description"] == Json(description)) return t["transaction_id"].get<qint64>();
            return qint64(0);
        };

        EmployeesDemoRig again;
        again.restoreFrom(rig);
        // Whole bodies are compared, and this must come before the second rig is written to, since
        // the POSTs below make the two differ.
        for (const QString& path : {list, olim, olim + u"/salaries"_s, olim + u"/transactions?currency_id=1"_s})
            QCOMPARE(QString::fromStdString(again.get(path).body.dump()),
                     QString::fromStdString(rig.get(path).body.dump()));
        QCOMPARE(again.get(list + u'/' + QString::number(devserver::demoFirstEmployeeId)).status, 404);

        const auto next = again.send("POST", list, Json{{"name", "Sardor"}});
        // If Olim got 106, Sardor must get 107: the restored service continues the numbering, and
        // the removed employee's id is not handed out again.
        QCOMPARE(next.body["employee"]["id"].get<qint64>(), id + 1);
        // No currency_id is sent, yet recordId finds the record under currency 1, so this also
        // fixes so'm as the currency of an expense that names none.
        QCOMPARE(
            again.send("POST", olim + u"/transactions/expense"_s, Json{{"amount", "1000"}, {"description", "Tushlik"}})
                .status,
            200);
        // The salary added after "Avans" must not use up a record id: with "Avans" at 40,
        // "Tushlik" has to be 41.
        QCOMPARE(recordId(again, "Tushlik"), recordId(rig, "Avans") + 1);
    }

    // The served shop's seller may look at the list, not change it.
    void theSellerLooksOnly() {
        EmployeesDemoRig rig;
        QCOMPARE(rig.get(EmployeesDemoRig::list(devserver::demoServedShopId)).status, 200);
        // A body with only a name is accepted with 201 in the owned shop, so the 403 comes from
        // the seller's rights and not from the input.
        QCOMPARE(rig.send("POST", EmployeesDemoRig::list(devserver::demoServedShopId), Json{{"name", "X"}}).status,
                 403);
    }
};

BEXLORA_TEST(EmployeesDemoServiceTest)
#include "employees_test.moc"
