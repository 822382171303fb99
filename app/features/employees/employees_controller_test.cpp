/*
 * Tests the employees' providers and writes against a scripted service, mostly by counting the
 * requests that reach each route. Each test builds its own Rig, so no selected shop, query or
 * request count carries over to the next. The usual order is to script the replies, select a shop,
 * listen or wait until loading ends, and then compare values and counts. The rights come first,
 * then the list query and the currency, and last the writes, which must reload what they changed
 * on success and nothing on failure. A count taken after settling serves as the baseline for the
 * step that follows.
 */
#include "features/employees/employees_controller.h"

#include "core/state/container.h"
#include "features/employees/employees_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace employeestest;
using namespace employees;

// Lets the rights travel as a column of a data-driven test: addColumn and QFETCH pass values
// through QVariant. The macro has to stand outside any namespace, hence the fully qualified name.
Q_DECLARE_METATYPE(employees::EmployeePermissions)

class EmployeesControllerTest : public QObject {
    Q_OBJECT
private slots:
    // The role in the shop decides, not the account's type: here a seller's account owns the shop
    // and gets every right without the permissions route being asked.
    void ownerOfTheShopNeedsNoRequest() {
        Rig rig;
        rig.selectShop3("OWNER", u"seller"_s);
        const AsyncValue<EmployeePermissions> perms = rig.tc->waitForSettled(employeePermissionsProvider);
        QCOMPARE(perms.value(), EmployeePermissions::all());
        QCOMPARE(rig.service.count("GET", permissionsRoute), 0);
    }

    void sellerRights_data() {
        QTest::addColumn<QByteArray>("permissions");
        QTest::addColumn<EmployeePermissions>("expected");
        // The fine key is absent, so canDeleteCashExpense takes the true of manage-cash-expense.
        // canManage stays false because manage-employees is absent and has no fallback.
        QTest::newRow("cash expense from the coarse key")
            << R"({"view-employees":true,"manage-cash-expense":true})"_ba << EmployeePermissions{true, false, true};
        // A false that is present is an answer and stops the fallback, although the coarse key is
        // true. The row also shows that manage-employees does not bring canView with it.
        QTest::newRow("fine key false wins")
            << R"({"manage-employees":true,"delete-cash-expense":false,"manage-cash-expense":true})"_ba
            << EmployeePermissions{false, true, false};
        QTest::newRow("null fine key falls back") << R"({"delete-cash-expense":null,"manage-cash-expense":true})"_ba
                                                  << EmployeePermissions{false, false, true};
        // Neither the number 1 nor the string "1" is the JSON literal true, so both keys are read
        // as no right.
        QTest::newRow("1 is no right") << R"({"view-employees":1,"manage-employees":"1"})"_ba
                                       << EmployeePermissions::none();
    }
    void sellerRights() {
        QFETCH(QByteArray, permissions);
        QFETCH(EmployeePermissions, expected);
        Rig rig;
        rig.grant(Json::parse(permissions.toStdString()));
        rig.selectShop3("SELLER", u"seller"_s);
        QCOMPARE(rig.tc->waitForSettled(employeePermissionsProvider).value(), expected);
        // Once the future has settled, the synchronous provider must give the same rights, with
        // nothing left of its loading answer.
        QCOMPARE(rig.container().read(employeePermsProvider), expected);
    }

    // The account's own type does not make it the owner of a shop it sells in.
    void ownerAccountSellingInTheShop() {
        Rig rig;
        rig.grant(Json{{"view-employees", true}});
        // The reverse mix of the owner test: an owner's account with the seller role gets just the
        // one right granted above.
        rig.selectShop3("SELLER", u"owner"_s);
        QCOMPARE(rig.tc->waitForSettled(employeePermissionsProvider).value(),
                 (EmployeePermissions{true, false, false}));
    }

    void failedReadGrantsNothing() {
        Rig rig;
        rig.service.reply("GET", permissionsRoute, Reply::empty(500));
        rig.selectShop3("SELLER", u"seller"_s);
        const AsyncValue<EmployeePermissions> perms = rig.tc->waitForSettled(employeePermissionsProvider);
        // The failed request ends as a value without rights, not as an error, so readers of the
        // rights need no error branch.
        QVERIFY(!perms.hasError());
        QCOMPARE(perms.value(), EmployeePermissions::none());
        // Rights that settled to none deny the list, unlike rights still loading.
        QVERIFY(employeesAccessDenied(rig.container()));
    }

    void noRightsWhileLoading() {
        Rig rig;
        // Every answer on this route waits 1000 on the service clock, and the route is read twice
        // in turn. The first answer comes at 1000 and the second request goes out; its answer at
        // 2000 brings canView.
        rig.service.reply("GET", permissionsRoute,
                          Reply::json(200, Json{{"data", {{"permissions", {{"view-employees", true}}}}}}).after(1000));
        rig.selectShop3("SELLER", u"seller"_s);
        // Listening starts the load and keeps it going while the clock is moved by hand.
        Subscription keep = rig.container().listen(employeePermsProvider, [](const EmployeePermissions&) {});
        rig.tc->settle();
        QCOMPARE(rig.container().read(employeePermsProvider), EmployeePermissions::none());
        // Having no rights yet is not a denial: the list counts as forbidden only once the rights
        // have settled.
        QVERIFY(!employeesAccessDenied(rig.container()));
        // The capabilities' answer first, then ours.
        rig.serviceClock.advance(1000);
        QVERIFY(rig.tc->runUntil([&] { return rig.service.count("GET", permissionsRoute) == 2; }));
        QCOMPARE(rig.container().read(employeePermsProvider), EmployeePermissions::none());
        rig.serviceClock.advance(1000);
        QVERIFY(rig.tc->runUntil([&] { return rig.container().read(employeePermsProvider).canView; }));
    }

    // Signed in with no shop selected, both providers still settle, to an empty page and no
    // rights, and the list route is never asked.
    void noShopNoListNoRights() {
        Rig rig;
        rig.signIn(1, u"seller"_s);
        QCOMPARE(rig.tc->waitForSettled(employeesProvider).value(), Paged<Employee>{});
        QCOMPARE(rig.tc->waitForSettled(employeePermissionsProvider).value(), EmployeePermissions::none());
        QCOMPARE(rig.service.count("GET", listRoute), 0);
    }

    void queryController() {
        Rig rig;
        rig.service.reply("GET", listRoute, Reply::json(200, pageJson(Json::array())));
        rig.selectShop3();
        EmployeesQueryController& query = rig.container().notifier(employeesQueryProvider);
        // With a listener the list loads again by itself when the query changes; the counts below
        // rely on that.
        Subscription keep = rig.container().listen(employeesProvider, [](const AsyncValue<Paged<Employee>>&) {});
        rig.tc->settle();
        QCOMPARE(rig.service.count("GET", listRoute), 1);

        // Moves off page 1 first, so that the return from 3 to 1 caused by the search can be seen.
        query.setPage(3);
        query.setSearch(u" ali "_s);
        QCOMPARE(rig.container().read(employeesQueryProvider).page, 1);
        QCOMPARE(rig.container().read(employeesQueryProvider).search, u"ali"_s);
        rig.tc->settle();
        // Taken after settling, so the test does not depend on how many requests the two changes
        // above made together.
        const int afterSearch = rig.service.count("GET", listRoute);
        // "ali  " trims to the search already set, and "weekly" is none of the accepted periods,
        // so neither call may cause a request.
        query.setSearch(u"ali  "_s);
        query.setSalaryPeriod(u"weekly"_s);
        rig.tc->settle();
        QCOMPARE(rig.service.count("GET", listRoute), afterSearch);

        query.setPage(3);
        query.setSalaryPeriod(u"daily"_s);
        QCOMPARE(rig.container().read(employeesQueryProvider).page, 1);
        rig.tc->settle();
        const int afterPeriod = rig.service.count("GET", listRoute);
        // The page is 1 already, yet one more request must follow: setPage makes a query that
        // counts as new even when its values are the same.
        QCOMPARE(query.setPage(1).page, 1);
        rig.tc->settle();
        QCOMPARE(rig.service.count("GET", listRoute), afterPeriod + 1);
        // The search and the period set earlier survive the page change, and the search is sent
        // trimmed.
        QCOMPARE(rig.queryOf("GET", listRoute),
                 (QStringList{u"page=1"_s, u"per_page=20"_s, u"sort_by=created_at"_s, u"sort_order=desc"_s,
                              u"salary_period=daily"_s, u"search=ali"_s}));
    }

    void effectiveCurrency() {
        Rig rig;
        rig.selectShop3();
        Subscription keep = rig.container().listen(employeeEffectiveCurrencyProvider(17), [](qint64) {});
        // Nothing is chosen for employee 17 yet, so the answer comes from the rest of the chain,
        // the shop's currency or the final 1.
        QCOMPARE(rig.container().read(employeeEffectiveCurrencyProvider(17)), 1);
        // A choice made for this employee outranks both fallbacks, so the result goes from 1 to 2.
        rig.container().notifier(employeeCurrencyProvider(17)).set(2);
        rig.tc->settle();
        QCOMPARE(rig.container().read(employeeEffectiveCurrencyProvider(17)), 2);
    }

    // A write reloads what it changed by itself, with no screen left to ask for it.
    void writesReload_data() {
        QTest::addColumn<QString>("write");
        QTest::newRow("create") << u"create"_s;
        QTest::newRow("update") << u"update"_s;
        QTest::newRow("delete") << u"delete"_s;
    }
    void writesReload() {
        QFETCH(QString, write);
        Rig rig;
        rig.service.reply("GET", listRoute, Reply::json(200, pageJson(Json::array({employeeJson(17, "Ali")}))));
        rig.service.reply("POST", listRoute, Reply::json(200, Json{{"employee", employeeJson(18, "Vali")}}));
        rig.service.reply("PUT", employeeRoute, Reply::json(200, Json{{"employee", employeeJson(17, "Ali")}}));
        rig.service.reply("DELETE", employeeRoute, Reply::empty(204));
        rig.service.reply("GET", employeeRoute, Reply::json(200, Json{{"employee", employeeJson(17, "Ali")}}));
        rig.selectShop3();
        // Both providers are listened to, so an invalidated one loads again at once and shows up
        // in the counts. The key is currency 1, then employee 17.
        Subscription list = rig.container().listen(employeesProvider, [](const AsyncValue<Paged<Employee>>&) {});
        Subscription one = rig.container().listen(employeeProvider({1, 17}), [](const AsyncValue<Employee>&) {});
        rig.tc->settle();
        const int lists = rig.service.count("GET", listRoute);
        const int employees = rig.service.count("GET", employeeRoute);
        if (write == u"create")
            QVERIFY(rig.run(createEmployee(rig.container(), u"Vali"_s, std::nullopt))->isSuccess());
        else if (write == u"update")
            QVERIFY(rig.run(updateEmployee(rig.container(), 17, u"Ali"_s, std::nullopt))->isSuccess());
        else
            QVERIFY(rig.run(deleteEmployee(rig.container(), 17))->isSuccess());
        rig.tc->settle();
        QCOMPARE(rig.service.count("GET", listRoute), lists + 1);
        // Only the update reads employee 17 again. A create concerns another employee, and after a
        // delete there is no one left to ask for.
        QCOMPARE(rig.service.count("GET", employeeRoute), employees + (write == u"update" ? 1 : 0));
        // A PUT path is recorded for the update alone, so the other two writes did not go out by
        // the wrong method.
        QCOMPARE(rig.pathOf("PUT", employeeRoute).isEmpty(), write != u"update");
    }

    // Without a selected shop no write goes out (it would reach shops/0); each says why.
    void withoutAShopNoWriteIsSent() {
        Rig rig;
        rig.signIn(1, u"seller"_s);
        const QString why = u"Biznes tanlanmagan"_s;
        QCOMPARE(rig.run(createEmployee(rig.container(), u"Vali"_s, std::nullopt))->failure().message, why);
        QCOMPARE(rig.run(updateEmployee(rig.container(), 17, u"Ali"_s, std::nullopt))->failure().message, why);
        QCOMPARE(rig.run(deleteEmployee(rig.container(), 17))->failure().message, why);
        QCOMPARE(rig.run(setEmployeeCurrencyVisible(rig.container(), 17, 1, true))->failure().message, why);
        QCOMPARE(rig.run(saveEmployeeSalary(rig.container(), 17, 1, u"monthly"_s, 100, 5, true, std::nullopt))
                     ->failure()
                     .message,
                 why);
        QCOMPARE(rig.run(deleteEmployeeTransaction(rig.container(), 17, 4))->failure().message, why);
        // This write returns an outcome instead of an ApiResult, so the refusal is read from
        // recorded() and the optional failure.
        const auto paid = rig.run(addEmployeeTransaction(rig.container(), 17, 1, false, 100, std::nullopt, false, {}));
        QVERIFY(paid && !paid->recorded());
        QCOMPARE(paid->failure->message, why);
        rig.tc->settle();
        const QList<testkit::Request> sent = rig.service.requests();
        // Reads may still have gone out after signing in; what must be absent is any request of
        // another method.
        QVERIFY(std::none_of(sent.begin(), sent.end(), [](const testkit::Request& r) { return r.method != "GET"; }));
    }

    void failedWriteReloadsNothing() {
        Rig rig;
        rig.service.reply("GET", listRoute, Reply::json(200, pageJson(Json::array())));
        // The service's own message has to reach the caller unchanged as the failure's message.
        rig.service.reply("POST", listRoute, Reply::json(422, Json{{"message", "Band"}}));
        rig.selectShop3();
        Subscription list = rig.container().listen(employeesProvider, [](const AsyncValue<Paged<Employee>>&) {});
        rig.tc->settle();
        const auto result = rig.run(createEmployee(rig.container(), u"Vali"_s, u"+998901234567"_s));
        QCOMPARE(result->failure().message, u"Band"_s);
        rig.tc->settle();
        // The single request is the first load: a refused create leaves the list as it was.
        QCOMPARE(rig.service.count("GET", listRoute), 1);
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output is included below, after
// the complete class.
BEXLORA_TEST(EmployeesControllerTest)
#include "employees_controller_test.moc"
