/*
 * Drives the report controller and the access provider through a real container with a scripted
 * service behind them. A Report subscribes to one controller and lets its first load run; the
 * cases then call setters or load and compare the state and the requests sent. Two clocks matter:
 * the container's clock starts the deferred first load, while the service's clock releases delayed
 * replies, which lets a case look at the state between request and answer. Setting a new reply for
 * a route replaces the earlier one, so a case can change the service's behaviour half way.
 */
#include "features/operation_reports/operation_reports_controller.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/state/subscription.h"
#include "features/operation_reports/operation_reports_test_support.h"
#include "testkit/pump.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace opreportstest;
using namespace opreports;

namespace {

// Answers sales page p with 20 rows of ids p*100… of `last` pages.
void answerSales(Rig& rig, int last = 3) {
    // The lambda captures last by value because it runs long after this function has returned.
    rig.service.handle("GET", salesRoute, [last](const devserver::Request& r) {
        const int page = r.queryValue(u"page"_s).toInt();
        // Ids start at page times 100, so page 1 begins at 100 and page 2 at 200, and a row's id
        // shows which page it came from.
        return devserver::Reply::json(200, salesPage(20, page * 100, page, last));
    });
}

// A watched report for the length of a case. It keeps a reference to the rig, so the rig must be
// declared first and outlive it.
struct Report {
    Report(Rig& rig, ReportKey key) : rig(rig), key(key) {
        // The provider is released once nobody watches it, so the subscription is kept as a
        // member; without it the state could vanish between two reads.
        keep += rig.container().listen(operationReportProvider(key), [] {});
        // The first load starts at the next turn of the clock.
        testkit::advance(rig.tc->clock(), 0);
        rig.tc->settle();
    }
    // Returns a copy as of now, so a case has to call it again after each action.
    OperationReportState state() const { return rig.container().read(operationReportProvider(key)); }
    OperationReportController& controller() { return rig.container().notifier(operationReportProvider(key)); }
    Rig& rig;
    ReportKey key;
    Subscriptions keep;
};

}  // namespace

class OperationReportControllerTest : public QObject {
    Q_OBJECT
private slots:
    void firstLoadAndPaging() {
        Rig rig;
        // Set before the report is built, because the first load works out its days from this
        // date: 1 to 5 March.
        rig.setToday(QDate(2024, 3, 5));
        rig.selectShop3();
        answerSales(rig);
        Report report(rig, {FeedPeriod::thisMonth, OperationReportType::sales});
        OperationReportState s = report.state();
        QVERIFY(!s.loading);
        QCOMPARE(s.rows.size(), 20);
        QVERIFY(s.hasMore);
        QCOMPARE(s.summary->count, 20);
        // Only the first three items are compared; the paging items are the repository test's
        // concern.
        QCOMPARE(rig.queryOf("GET", salesRoute).mid(0, 3),
                 QStringList({u"currency_id=1"_s, u"start_date=2024-03-01"_s, u"end_date=2024-03-05"_s}));

        rig.run(report.controller().load(true));
        s = report.state();
        QCOMPARE(s.rows.size(), 40);
        // Rows 0 to 19 are page 1, so index 20 is the first row of page 2 and shows that the rows
        // were appended, not replaced.
        QCOMPARE(s.rows[20].id, 200);
        QCOMPARE(s.page, 2);
        QVERIFY(rig.queryOf("GET", salesRoute).contains(u"include_summary=0"_s));
        QCOMPARE(s.summary->count, 20);  // the first page's totals stay

        // A failed further page keeps rows, page and the offer of more, and stores no message.
        rig.service.reply("GET", salesRoute, devserver::Reply::json(500, Json::object()));
        // This asks for page 3. The page number moves only on success, so a later try would ask
        // for page 3 again.
        rig.run(report.controller().load(true));
        s = report.state();
        QCOMPARE(s.rows.size(), 40);
        QCOMPARE(s.page, 2);
        QVERIFY(s.hasMore);
        QVERIFY(!s.loadingMore);
        QCOMPARE(s.error, std::nullopt);

        // A failed first page: no rows, the message and the status.
        rig.service.reply("GET", salesRoute, devserver::Reply::json(403, Json{{"message", "Ruxsat yo'q"}}));
        rig.run(report.controller().load());
        s = report.state();
        QVERIFY(s.rows.isEmpty());
        QCOMPARE(s.error, u"Ruxsat yo'q"_s);
        QCOMPARE(s.errorStatus, 403);
        // A first load clears hasMore before its request and a failure does not bring it back, so
        // no further page can be asked after an error.
        QVERIFY(!s.hasMore);
    }

    // A new first load empties the table at once, before its answer comes.
    void firstLoadClearsAtOnce() {
        Rig rig;
        rig.selectShop3();
        answerSales(rig);
        Report report(rig, {FeedPeriod::thisMonth, OperationReportType::sales});
        QCOMPARE(report.state().rows.size(), 20);
        rig.service.handle("GET", salesRoute, [](const devserver::Request&) {
            // The delay holds the answer back until the service's clock has moved 1000 ms, leaving
            // time to look at the loading state.
            return devserver::Reply::json(200, salesPage(2)).after(1000);
        });
        // Spawned, not run to its end, since waiting for the load here would stall on the delayed
        // reply.
        spawn(report.controller().togglePaymentMethod(u"card"_s));
        rig.tc->settle();
        OperationReportState s = report.state();
        QVERIFY(s.loading);
        QVERIFY(s.rows.isEmpty());
        QCOMPARE(s.summary, std::nullopt);
        QVERIFY(!s.hasMore);
        // Moves past the 1000 ms delay so the reply goes out; the loop below then lets the
        // container take it in.
        testkit::advance(rig.serviceClock, 1500);
        QVERIFY(testkit::runUntil(rig.tc->clock(), [&] { return !report.state().loading; }));
        QCOMPARE(report.state().rows.size(), 2);
        QCOMPARE(report.state().paymentMethod, u"card"_s);
    }

    // Only the newest load writes: a slow answer to an older query is dropped.
    void olderAnswerDropped() {
        Rig rig;
        rig.selectShop3();
        rig.service.handle("GET", salesRoute, [](const devserver::Request& r) {
            // The filtered query is answered at once and the unfiltered one after 1000 ms, so the
            // two answers arrive in the reverse order of their requests.
            if (r.queryValue(u"payment_method"_s) == u"cash") return devserver::Reply::json(200, salesPage(1));
            return devserver::Reply::json(200, salesPage(20)).after(1000);
        });
        Report report(rig, {FeedPeriod::thisMonth, OperationReportType::sales});
        // The unfiltered first load is still waiting, so the toggle below starts a second load
        // beside it.
        QVERIFY(report.state().loading);
        rig.run(report.controller().togglePaymentMethod(u"cash"_s));
        QCOMPARE(report.state().rows.size(), 1);
        // Now the late answer with 20 rows arrives. One row must remain; 20 would mean the older
        // load had written its result.
        testkit::advance(rig.serviceClock, 1500);
        rig.tc->settle();
        QCOMPARE(report.state().rows.size(), 1);
        QVERIFY(!report.state().loading);
    }

    // One report goes through all setters in turn, so the request counts add up and each step
    // starts from the state the last one left.
    void setters() {
        Rig rig;
        rig.selectShop3();
        answerSales(rig, 1);
        Report report(rig, {FeedPeriod::today, OperationReportType::sales});
        QCOMPARE(rig.service.count("GET", salesRoute), 1);
        // The same period reloads; custom without days does nothing.
        rig.run(report.controller().setPeriod(FeedPeriod::today));
        QCOMPARE(rig.service.count("GET", salesRoute), 2);
        rig.run(report.controller().setPeriod(FeedPeriod::custom));
        QCOMPARE(rig.service.count("GET", salesRoute), 2);
        rig.run(report.controller().setPeriod(FeedPeriod::custom, FeedDateRange{QDate(2024, 1, 2), QDate(2024, 2, 3)}));
        QVERIFY(rig.queryOf("GET", salesRoute).contains(u"start_date=2024-01-02"_s));
        // The same type does not reload.
        rig.run(report.controller().setType(OperationReportType::sales));
        // Three requests so far: the first load, the reload of today and the custom days.
        QCOMPARE(rig.service.count("GET", salesRoute), 3);

        // An option of one currency reads that currency; of two it leaves the currency.
        rig.service.reply("GET", salesRoute,
                          devserver::Reply::json(200, Json{{"data",
                                                            {{"currency_options",
                                                              {{{"key", "USD"}, {"currency_ids", {2}}},
                                                               {{"key", "mixed"}, {"currency_ids", {1, 2}}}}}}}}));
        // Reloads to bring the options into the state, because setCurrencyOption looks up the
        // key's currencies there.
        rig.run(report.controller().load());
        rig.run(report.controller().setCurrencyOption(u"USD"_s));
        QCOMPARE(report.state().currencyId, 2);
        QVERIFY(rig.queryOf("GET", salesRoute).contains(u"currency_option=USD"_s));
        // Currency 3 is in neither option, so a wrong switch to 1 or 2 by the mixed option would
        // show.
        rig.run(report.controller().setCurrency(3));
        rig.run(report.controller().setCurrencyOption(u"mixed"_s));
        QCOMPARE(report.state().currencyId, 3);

        // Toggling the set method clears it; another type drops the filter and the options.
        rig.run(report.controller().togglePaymentMethod(u"cash"_s));
        rig.run(report.controller().togglePaymentMethod(u"cash"_s));
        QCOMPARE(report.state().paymentMethod, std::nullopt);
        // Sets a filter again so that the change of type below has something to clear.
        rig.run(report.controller().togglePaymentMethod(u"card"_s));
        // Returns need both routes to answer before a load can succeed, so both are set before the
        // type changes.
        rig.service.reply("GET", returnsRoute, devserver::Reply::json(200, Json::object()));
        rig.service.reply("GET", summaryRoute, devserver::Reply::json(200, Json::object()));
        rig.run(report.controller().setType(OperationReportType::supplierReturn));
        const OperationReportState s = report.state();
        QCOMPARE(s.paymentMethod, std::nullopt);
        QCOMPARE(s.currencyOption, std::nullopt);
        QVERIFY(s.currencyOptions.isEmpty());
        QCOMPARE(s.currencyId, 3);
        QVERIFY(rig.queryOf("GET", returnsRoute).contains(u"kind=supplier_return"_s));
    }

    void withoutShopNoRequest() {
        Rig rig;
        // Signed in but with no shop selected: the load must settle as empty instead of staying in
        // its loading state.
        rig.signIn();
        Report report(rig, {FeedPeriod::thisMonth, OperationReportType::writeOff});
        QVERIFY(!report.state().loading);
        QVERIFY(report.state().rows.isEmpty());
        QCOMPARE(rig.service.count("GET", returnsRoute), 0);
    }

    // A write-off report with a sales filter still set sends none.
    void writeOffSendsNoFilter() {
        Rig rig;
        rig.selectShop3();
        answerSales(rig, 1);
        rig.service.reply("GET", returnsRoute, devserver::Reply::json(200, Json::object()));
        rig.service.reply("GET", summaryRoute, devserver::Reply::json(200, Json::object()));
        Report report(rig, {FeedPeriod::thisMonth, OperationReportType::writeOff});
        rig.run(report.controller().togglePaymentMethod(u"other"_s));
        // The filter stays in the state; it is the query that must leave it out.
        QCOMPARE(report.state().paymentMethod, u"other"_s);
        for (const QString& item : rig.queryOf("GET", returnsRoute)) QVERIFY(!item.startsWith(u"payment_method"));
    }
};

// Covers who gets which report rights: the shop's owner, a seller with some permissions, a failed
// read and no shop at all.
class OperationReportsAccessTest : public QObject {
    Q_OBJECT
private:
    // Subscribes and runs the clock until the provider has an answer. The caller owns keep, so the
    // subscription lasts beyond this function and the provider is not released before the case is
    // done.
    static AsyncValue<OperationReportsAccess> settled(Rig& rig, Subscriptions& keep) {
        keep += rig.container().listen(operationReportsAccessProvider, [] {});
        testkit::runUntil(rig.tc->clock(),
                          [&] { return !rig.container().read(operationReportsAccessProvider).isLoading(); });
        return rig.container().read(operationReportsAccessProvider);
    }

private slots:
    void rights_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QByteArray>("permissions");
        // The order is sales, customer returns, supplier returns, write-offs, the same as in the
        // comparison in rights.
        QTest::addColumn<QList<bool>>("rights");
        QTest::newRow("owner of the shop")
            << u"OWNER"_s << u"seller"_s << R"({})"_ba << QList<bool>{true, true, true, true};
        // The number 1 and the text "true" grant nothing; only the JSON value true does, so just
        // the last right is set.
        QTest::newRow("only literal true")
            << u"SELLER"_s << u"seller"_s
            << R"({"view-product-statistics":1,"manage-customer-returns":"true","manage-write-offs":true})"_ba
            << QList<bool>{false, false, false, true};
        // The account's own type does not open a shop it only sells in.
        QTest::newRow("owner account selling here")
            << u"SELLER"_s << u"OWNER"_s << R"({"manage-supplier-returns":true})"_ba
            << QList<bool>{false, false, true, false};
    }
    void rights() {
        QFETCH(QString, role);
        QFETCH(QString, account);
        QFETCH(QByteArray, permissions);
        QFETCH(QList<bool>, rights);
        Rig rig;
        // The permissions are set before the shop is selected, so they are in place when the
        // provider reads them.
        rig.grant(Json::parse(permissions.toStdString()));
        rig.selectShop3(role.toLatin1().constData(), account);
        Subscriptions keep;
        const AsyncValue<OperationReportsAccess> a = settled(rig, keep);
        QVERIFY(a.hasValue());
        QCOMPARE(
            (QList<bool>{a.value().sales, a.value().customerReturns, a.value().supplierReturns, a.value().writeOffs}),
            rights);
        // An owner's rights come from the capabilities alone, so no permissions request may be
        // made.
        if (role == u"OWNER") QCOMPARE(rig.service.count("GET", permissionsRoute), 0);
    }

    void failedReadFailsAndRetries() {
        Rig rig;
        rig.service.reply("GET", permissionsRoute, devserver::Reply::json(500, Json{{"message", "Xato"}}));
        rig.selectShop3("SELLER", u"seller"_s);
        Subscriptions keep;
        AsyncValue<OperationReportsAccess> a = settled(rig, keep);
        QVERIFY(a.hasError());
        QCOMPARE(a.error().message, u"Xato"_s);
        rig.grant(Json{{"view-product-statistics", true}});
        // The error stays until the provider is invalidated; only then does it read again and meet
        // the new permissions.
        rig.container().invalidate(operationReportsAccessProvider);
        QVERIFY(testkit::runUntil(rig.tc->clock(), [&] {
            const auto v = rig.container().read(operationReportsAccessProvider);
            // All three checks are needed so that a reload still running, or one still carrying
            // the old error, does not end the wait.
            return v.hasValue() && !v.hasError() && !v.isLoading();
        }));
        QVERIFY(rig.container().read(operationReportsAccessProvider).value().sales);
    }

    void noShopNoRights() {
        Rig rig;
        rig.signIn();
        Subscriptions keep;
        const AsyncValue<OperationReportsAccess> a = settled(rig, keep);
        // Having no shop is a successful answer with no rights, not an error.
        QVERIFY(a.hasValue());
        QVERIFY(!a.value().any());
    }
};

BEXLORA_TEST(OperationReportControllerTest)
BEXLORA_TEST(OperationReportsAccessTest)
#include "operation_reports_controller_test.moc"
