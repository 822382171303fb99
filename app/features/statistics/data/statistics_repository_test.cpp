/*
 * Drives the repository against a scripted service and checks both the request it sends and the
 * value it makes of the answer. A slot with a matching _data slot runs once per row of that table.
 * In the slots a fresh Rig is signed in, given a day where the period depends on it, and given its
 * canned reply before the call runs. The recorded query is then compared as a list, so the order
 * of the parameters counts as well as their values.
 */
#include "features/statistics/data/statistics_repository.h"

#include "features/statistics/statistics_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace statstest;
using namespace stats;

// Qt Test calls the private slots by name, pairing a slot with its _data slot. QCOMPARE and
// QVERIFY return from the slot when they fail, so later lines may rely on what earlier ones
// checked.
class StatisticsRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    void chartRange_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("start");  // a range when valid
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QStringList>("query");
        // Without a range the dates are the whole calendar month around today, here 1 to 31 March
        // for the 15th, not the days up to today.
        QTest::newRow("month") << int(ChartFormat::month) << QDate(2024, 3, 15) << QDate() << QDate()
                               << QStringList{u"type=monthly"_s, u"start=2024-03-01"_s, u"end=2024-03-31"_s,
                                              u"currency_id=1"_s};
        // 17 March 2024 is a Sunday and must close the week that began on Monday the 11th. A week
        // starting on Sunday would give 17 to 23 March instead.
        QTest::newRow("week on a Sunday")
            << int(ChartFormat::week) << QDate(2024, 3, 17) << QDate() << QDate()
            << QStringList{u"type=weekly"_s, u"start=2024-03-11"_s, u"end=2024-03-17"_s, u"currency_id=1"_s};
        QTest::newRow("year") << int(ChartFormat::year) << QDate(2024, 3, 15) << QDate() << QDate()
                              << QStringList{u"type=yearly"_s, u"start=2024-01-01"_s, u"end=2024-12-31"_s,
                                             u"currency_id=1"_s};
        // A chosen range goes out as it is: it is neither widened to whole months nor moved
        // towards today, although the type stays monthly.
        QTest::newRow("range") << int(ChartFormat::month) << QDate(2024, 3, 15) << QDate(2025, 3, 10)
                               << QDate(2025, 4, 25)
                               << QStringList{u"type=monthly"_s, u"start=2025-03-10"_s, u"end=2025-04-25"_s,
                                              u"currency_id=1"_s};
    }
    void chartRange() {
        QFETCH(int, format);
        QFETCH(QDate, today);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QStringList, query);
        Rig rig;
        rig.signIn();
        rig.setToday(today);
        // An empty list of charts is enough for a successful answer; the rest of the test looks at
        // the request.
        rig.service.reply("GET", chartRoute, Reply::json(200, Json{{"charts", Json::array()}}));
        ChartQuery q{ChartFormat(format), {}, {}};
        // The rows without a range hold a default QDate, which is invalid, so their query keeps no
        // range and the dates must come from the format and today.
        if (start.isValid()) q = q.withRange(start, end);
        const auto result = rig.run(rig.repo().getChart(3, 1, q));
        QVERIFY(result->isSuccess());
        QCOMPARE(rig.queryOf("GET", chartRoute), query);
        QCOMPARE(rig.pathOf("GET", chartRoute), u"api/mobile/monitoring/3/chart"_s);
    }

    // Totals always ask for one row with the summary; both lists end today.
    void periodRequests_data() {
        // The dates column holds just the part that varies with the period; the test appends it to
        // the fixed parameters of both calls.
        QTest::addColumn<int>("period");
        QTest::addColumn<QStringList>("dates");
        QTest::newRow("today") << int(HisobPeriod::today)
                               << QStringList{u"start_date=2024-03-10"_s, u"end_date=2024-03-10"_s};
        // A week is today and the six days before it: 10 March minus 6 is 4 March. It is not the
        // calendar week that the chart uses.
        QTest::newRow("week") << int(HisobPeriod::week)
                              << QStringList{u"start_date=2024-03-04"_s, u"end_date=2024-03-10"_s};
        // A month is 30 days counting today, so 29 days back. From 10 March 2024 that crosses 29
        // February and lands on 10 February; in a common year it would be 9 February.
        QTest::newRow("month, leap year")
            << int(HisobPeriod::month) << QStringList{u"start_date=2024-02-10"_s, u"end_date=2024-03-10"_s};
        // No limit is expressed by leaving both dates out, not by sending empty ones.
        QTest::newRow("all") << int(HisobPeriod::all) << QStringList{};
    }
    void periodRequests() {
        QFETCH(int, period);
        QFETCH(QStringList, dates);
        Rig rig;
        rig.signIn();
        // One minute before midnight, the day must still count as the 10th.
        rig.setToday(QDate(2024, 3, 10), QTime(23, 59));
        rig.service.reply("GET", transactionsRoute, Reply::json(200, Json{{"summary", {{"net", 5}}}}));
        const auto totals = rig.run(rig.repo().getHisobTotals(3, 2, HisobPeriod(period)));
        QCOMPARE(totals->data()->net, 5.0);
        // Compared before the second call, because that one goes to the same route.
        QCOMPARE(rig.queryOf("GET", transactionsRoute),
                 QStringList({u"currency_id=2"_s, u"per_page=1"_s, u"with_summary=1"_s}) + dates);
        (void)rig.run(rig.repo().getShopTransactions(3, 2, 4, HisobPeriod(period)));
        QCOMPARE(rig.queryOf("GET", transactionsRoute), QStringList({u"page=4"_s, u"currency_id=2"_s}) + dates);
    }

    // Days back are calendar days: across a spring-forward change, 24-hour steps would start a
    // day early.
    void periodsInTheLocalZone_data() {
        // The change to summer time in Berlin fell on 31 March 2024, so both periods counted back
        // from 2 April cross a day of 23 hours.
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("period");
        QTest::addColumn<QString>("start");
        // Six calendar days back from 2 April is 27 March. Six steps of 24 hours from 00:30 would
        // reach 23:30 on 26 March.
        QTest::newRow("Berlin week") << "Europe/Berlin"_ba << QDate(2024, 4, 2) << int(HisobPeriod::week)
                                     << u"start_date=2024-03-27"_s;
        // 29 calendar days back from 2 April is 4 March, while the same calendar day a month
        // earlier would be 2 March. This row therefore also tells 30 days from a calendar month.
        QTest::newRow("Berlin month") << "Europe/Berlin"_ba << QDate(2024, 4, 2) << int(HisobPeriod::month)
                                      << u"start_date=2024-03-04"_s;
    }
    void periodsInTheLocalZone() {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, today);
        QFETCH(int, period);
        QFETCH(QString, start);
        // Declared before the rig, so it exists before the clock is set and is destroyed after the
        // rig.
        const Zone tz(zone.constData());
        Rig rig;
        rig.signIn();
        // Half past midnight is less than the skipped hour, so a mistake of one hour shows up as
        // the previous day. At noon it would go unnoticed.
        rig.setToday(today, QTime(0, 30));
        rig.service.reply("GET", transactionsRoute, Reply::json(200, Json::object()));
        (void)rig.run(rig.repo().getShopTransactions(3, 1, 1, HisobPeriod(period)));
        // The start date is third, after page and currency_id. value() yields an empty string if
        // it is absent, so the comparison fails instead of reading out of range.
        QCOMPARE(rig.queryOf("GET", transactionsRoute).value(2), start);
    }
    void chartWeekInTheLocalZone() {
        // Egypt moved its clocks forward on Friday 26 April 2024, inside the week from Monday 22
        // to Sunday 28 April. Six steps of 24 hours back from 00:15 on the 28th would end on the
        // 21st at 23:15.
        const Zone tz("Africa/Cairo");
        Rig rig;
        rig.signIn();
        rig.setToday(QDate(2024, 4, 28), QTime(0, 15));
        rig.service.reply("GET", chartRoute, Reply::json(200, Json::object()));
        (void)rig.run(rig.repo().getChart(3, 1, ChartQuery{ChartFormat::week, {}, {}}));
        // Skips the type in front and takes the two dates after it.
        QCOMPARE(rig.queryOf("GET", chartRoute).mid(1, 2), (QStringList{u"start=2024-04-22"_s, u"end=2024-04-28"_s}));
    }

    void clientListParameters_data() {
        QTest::addColumn<int>("list");
        QTest::addColumn<QString>("from");  // "-": none
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("flags");
        QTest::addColumn<int>("sort");
        QTest::addColumn<QStringList>("query");
        // The spaces that group the digits are stripped before sending. The unset upper amount,
        // the false flags and the sort of none add no parameter at all.
        QTest::newRow("debtors, a million")
            << int(StatsClientList::debtors) << u"1 000 000"_s << u"-"_s << false << int(StatsDebtorSort::none)
            << QStringList{u"page=2"_s, u"currency_id=1"_s, u"from_amount=1000000"_s};
        // With every option set, this row fixes the full order of the parameters. Spaces go
        // wherever they stand, so " 9 0 " becomes 90.
        QTest::newRow("creditors, everything")
            << int(StatsClientList::creditors) << u"5"_s << u" 9 0 "_s << true << int(StatsDebtorSort::highestDebt)
            << QStringList{u"page=2"_s,      u"currency_id=1"_s, u"from_amount=5"_s,    u"to_amount=90"_s,
                           u"due_debts=1"_s, u"overpayment=1"_s, u"sort=highest_debt"_s};
        // Whether the parameter is sent depends on the amount being set, not on what remains after
        // stripping: three spaces still send from_amount with an empty value.
        QTest::newRow("spaces only still go")
            << int(StatsClientList::debtors) << u"   "_s << u"-"_s << false << int(StatsDebtorSort::lowestDebt)
            << QStringList{u"page=2"_s, u"currency_id=1"_s, u"from_amount="_s, u"sort=lowest_debt"_s};
    }
    void clientListParameters() {
        QFETCH(int, list);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, flags);
        QFETCH(int, sort);
        QFETCH(QStringList, query);
        Rig rig;
        rig.signIn();
        const QString route = list == int(StatsClientList::debtors) ? debtorsRoute : creditorsRoute;
        // The nested braces build an array holding one client object. Its balance is text with a
        // space in it, to show that it arrives unchanged.
        rig.service.reply("GET", route, Reply::json(200, Json{{"data", {{{"id", 1}, {"balance", "-5 000"}}}}}));
        StatsDebtorsQuery q;
        q.page = 2;
        q.sort = StatsDebtorSort(sort);
        // The dash stands for a field left unset, which differs from one set to blank text.
        if (from != u"-") q.fromAmount = from;
        if (to != u"-") q.toAmount = to;
        q.dueDebts = q.overpayment = flags;
        const auto page = rig.run(rig.repo().getClientList(3, 1, StatsClientList(list), q));
        // value(0) gives a default client when the list is empty, so a lost row fails the
        // comparison rather than indexing past the end.
        QCOMPARE(page->data().data.value(0).balance, u"-5 000"_s);
        QCOMPARE(rig.queryOf("GET", route), query);
        // The last part of the path must agree with the segment function for the same list.
        QVERIFY(rig.pathOf("GET", route).endsWith(statsClientListSegment(StatsClientList(list))));
    }

    void aStrictFieldFailsTheList() {
        Rig rig;
        rig.signIn();
        // The name is a number where text is expected. This one field makes the whole list fail;
        // the client is not skipped or given an empty name.
        rig.service.reply("GET", debtorsRoute, Reply::json(200, Json{{"data", {{{"id", 1}, {"name", 5}}}}}));
        // Has to be registered before the call that logs it. Qt Test also fails the slot if the
        // message never comes, so this checks that the parse error is logged.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^Parse error: "_s));
        const auto page = rig.run(rig.repo().getClientList(3, 1, StatsClientList::debtors, {}));
        QVERIFY(page->isFailure());
        QCOMPARE(page->failure().kind, ApiFailureKind::unknown);
        // The user gets the general text, not the parser's own message, which goes to the debug
        // log.
        QCOMPARE(page->failure().message, u"Kechirasiz, noma'lum xatolik yuz berdi"_s);
    }

    // A service without the endpoint answers 404 or 405: a value, not a failure.
    void endpointsNotOffered_data() {
        // The 500 row marks the limit of the rule: other errors must stay failures.
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("success");
        QTest::newRow("404") << 404 << true;
        QTest::newRow("405") << 405 << true;
        QTest::newRow("500") << 500 << false;
    }
    void endpointsNotOffered() {
        QFETCH(int, status);
        QFETCH(bool, success);
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", summaryRoute, Reply::json(status, Json{{"message", "no"}}));
        rig.service.reply("GET", instalmentsRoute, Reply::json(status, Json{{"message", "no"}}));
        const auto summary = rig.run(rig.repo().getClientSummary(3, 1));
        const auto instalments = rig.run(rig.repo().getInstallmentClients(3, 1, 2));
        QCOMPARE(summary->isSuccess(), success);
        QCOMPARE(instalments->isSuccess(), success);
        if (success) {
            // Success carries no summary here, so callers have to test the value before using it.
            // The list of clients reports the same state through its unavailable flag and has no
            // entries.
            QVERIFY(!summary->data());
            QVERIFY(instalments->data().unavailable);
            QVERIFY(!instalments->data().hasAny());
        } else {
            QCOMPARE(summary->failure().statusCode, 500);
        }
        // Checked for each status, since the request is the same whatever the answer. The page
        // size of 20 comes from the repository, as the call passes just the page.
        QCOMPARE(rig.queryOf("GET", instalmentsRoute),
                 (QStringList{u"currency_id=1"_s, u"page=2"_s, u"per_page=20"_s}));
    }

    void otherCalls() {
        Rig rig;
        rig.signIn();
        // The debt is negative text and the repayment a plain number; debtAmount() must read the
        // text and drop the sign, giving 300.
        rig.service.reply("GET", sumRoute, Reply::json(200, Json{{"data", {{"debt", "-300"}, {"repayment", 20}}}}));
        // Just one balance is sent, as text. The expected value below shows the missing ones
        // turning into 0 and an empty string instead of failing the parse.
        rig.service.reply("GET", balancesRoute, Reply::json(200, Json{{"installment_balance", "7"}}));
        rig.service.reply("GET", debtsRoute,
                          Reply::json(200, Json{{"total_amount", "1 500"}, {"currency_code", "UZS"}}));
        rig.service.reply("GET", supplierBalancesRoute, Reply::json(200, Json{{"income", 4}}));
        rig.service.reply("POST", recalculateRoute, Reply::json(500, Json{{"message", "Xato"}}));
        QCOMPARE(rig.run(rig.repo().getDebitAndCreditSum(3, 2))->data().debtAmount(), 300.0);
        QCOMPARE(rig.queryOf("GET", sumRoute), QStringList{u"currency_id=2"_s});
        const auto balances = rig.run(rig.repo().getStatisticBalances(3, 2));
        QCOMPARE(balances->data(), (StatisticBalances{0, 0, 7, QString()}));
        // Unlike the sums above, this total stays text, with its grouping space kept.
        QCOMPARE(rig.run(rig.repo().getShopDebts(3, 2))->data().totalAmount, u"1 500"_s);
        QCOMPARE(rig.run(rig.repo().getSupplierBalances(3, 2))->data().income, 4.0);
        const auto recalculated = rig.run(rig.repo().recalculateSupplierBalances(3));
        QVERIFY(recalculated->isFailure());
        // When the service sends a message with its error, that message is what the failure
        // carries.
        QCOMPARE(recalculated->failure().message, u"Xato"_s);
        QCOMPARE(rig.service.count("POST", recalculateRoute), 1);  // a write is not retried
        // The count above has already shown that one request exists, so there is a last request to
        // look into.
        QVERIFY(rig.service.lastRequest("POST", recalculateRoute)->body.isEmpty());
    }
};

BEXLORA_TEST(StatisticsRepositoryTest)
#include "statistics_repository_test.moc"
