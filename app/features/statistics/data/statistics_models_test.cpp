/*
 * Checks how the statistics readers turn JSON bodies into model values, and which bodies they
 * refuse. Each test parses a literal body, hands it to one or more readers and compares the
 * fields. The chart shapes and the chart failures are table driven: QtTest runs the slot once per
 * row of the slot with the same name plus "_data". The other tests keep their bodies inline.
 * Together they fix the line between values that fall back to a default and values that throw
 * ParseError.
 */
#include "features/statistics/data/statistics_models.h"

#include "core/network/parse_error.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include <cmath>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace stats;

class StatisticsModelsTest : public QObject {
    Q_OBJECT
private slots:
    // The points come from "charts" of the body, else of "data", else from "data"."data".
    void chartShapes_data() {
        // QFETCH in chartShapes finds a column by its name and type, so both must change together.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("currency");  // "-": none
        QTest::addColumn<double>("debts");
        QTest::newRow("body charts")
            << R"({"charts":[{"date":"05-2024","debt":-150,"payment":"1 000"}],"currency":"UZS"})"_ba << 1 << u"UZS"_s
            << 150.0;
        // A point takes its debt from "total_debts" or "debt", as text or number: 20 + 5 = 25.
        QTest::newRow("data charts, code")
            << R"({"data":{"charts":[{"total_debts":"20"},{"debt":5}],"currency_code":"USD"}})"_ba << 2 << u"USD"_s
            << 25.0;
        // An empty "charts" list in the body still wins, so the 5 under "data" isn't counted.
        QTest::newRow("body wins over data")
            << R"({"charts":[],"data":{"charts":[{"debt":5}]}})"_ba << 0 << u"-"_s << 0.0;
        // The bare 3 still makes a point, with no debt: two points, 0 + 7 = 7.
        QTest::newRow("a row that is no object") << R"({"charts":[3,{"debt":"7"}]})"_ba << 2 << u"-"_s << 7.0;
        QTest::newRow("data data") << R"({"data":{"data":[{"debt":"2 500"}],"currency_code":"UZS"}})"_ba << 1
                                   << u"UZS"_s << 2500.0;
        // A body that is a list gives an empty chart and doesn't throw.
        QTest::newRow("nothing") << R"([1,2])"_ba << 0 << u"-"_s << 0.0;
    }
    void chartShapes() {
        QFETCH(QByteArray, body);
        QFETCH(int, points);
        QFETCH(QString, currency);
        QFETCH(double, debts);
        const ChartStats chart = ChartStats::fromJson(Json::parse(body.toStdString()));
        QCOMPARE(chart.points.size(), points);
        QCOMPARE(chart.currency.value_or(u"-"_s), currency);
        QCOMPARE(chart.totalDebts(), debts);
    }

    void chartAmountsAreAbsolute() {
        const ChartStats chart = ChartStats::fromJson(Json::parse(
            R"({"charts":[{"date":"07-05","debt":"-1 500.5","payment":-20},{"debt":"abc","payment":"-0"}]})"));
        // The space is dropped and then the sign: "-1 500.5" becomes 1500.5.
        QCOMPARE(chart.points[0].debtAmount(), 1500.5);
        QCOMPARE(chart.points[0].repayments(), 20.0);
        QCOMPARE(chart.points[0].debt, u"-1 500.5"_s);  // kept as sent
        QCOMPARE(chart.points[1].debtAmount(), 0.0);
        // Needs signbit, because -0.0 equals 0.0 and a comparison would let a negative zero
        // through.
        QVERIFY(!std::signbit(chart.points[1].repayments()));
        QCOMPARE(chart.totalRepayments(), 20.0);
    }

    // Once "data"."data" is reached, its kind is strict, and so is that of the currency code; both
    // rows must throw rather than give an empty chart.
    void unreadableAnswersFail_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("chart data data no list") << R"({"data":{"data":{"x":1}}})"_ba;
        QTest::newRow("chart currency code a number") << R"({"data":{"data":[],"currency_code":5}})"_ba;
    }
    void unreadableAnswersFail() {
        QFETCH(QByteArray, body);
        QVERIFY_THROWS_EXCEPTION(ParseError, ChartStats::fromJson(Json::parse(body.toStdString())));
    }

    void listAnswers() {
        const Json rows = Json::parse(
            R"({"data":[{"id":"7","name":"Ali","balance":"-1 200","created_by":{"name":"Vali"},"has_overdue_debt":1,
                 "end_action_type":null,"date":"2024-03-01"}],"paginator":{"current_page":2,"last_page":3}})");
        // Reads loosely where the meaning is clear: the id "7" becomes 7, the flag 1 becomes true,
        // and a null "end_action_type" is accepted.
        const Paged<ShopDebtor> page = shopDebtorsPage(rows);
        QCOMPARE(page.data.size(), 1);
        QCOMPARE(page.data[0].id, 7);
        QCOMPARE(page.data[0].balance, u"-1 200"_s);
        QCOMPARE(page.data[0].createdByName, u"Vali"_s);
        QVERIFY(page.data[0].hasOverdueDebt);
        QCOMPARE(page.data[0].date->date(), QDate(2024, 3, 1));
        // The two zeros are paginator values the body doesn't send.
        QCOMPARE(page.paginator, (Paginator{2, 3, 0, 0}));
        QCOMPARE(shopDebtorsPage(Json::object()).paginator, Paginator{});

        // In order: rows that are no list, a row that is no object, and three texts of the wrong
        // kind, the last one nested. A chart row that is no object is tolerated, but a row here
        // isn't.
        for (const char* bad : {R"({"data":{"id":1}})", R"({"data":[1]})", R"({"data":[{"name":5}]})",
                                R"({"data":[{"end_action_type":3}]})", R"({"data":[{"created_by":{"name":false}}]})"})
            QVERIFY_THROWS_EXCEPTION(ParseError, shopDebtorsPage(Json::parse(bad)));
        QVERIFY_THROWS_EXCEPTION(ParseError, shopTransactionsPage(Json::parse(R"({"data":[{"currency_code":1}]})")));
    }

    // The sign of the amount picks the name: below zero is a debt and takes "debt_user_name",
    // while 150000 takes "repayment_user_name". Both rows carry both names, so a wrong choice
    // shows.
    void transactionsNameTheirSeller() {
        const Paged<ShopTransaction> page = shopTransactionsPage(Json::parse(
            R"({"data":[{"amount":"-150000","debt_user_name":"Debt","repayment_user_name":"Pay","client":null},
                        {"amount":150000,"debt_user_name":"Debt","repayment_user_name":"Pay","client":{"id":"4","name":"Ali"}}]})"));
        QVERIFY(page.data[0].isDebt());
        QCOMPARE(page.data[0].sellerName(), u"Debt"_s);
        QVERIFY(!page.data[0].client);
        QVERIFY(!page.data[1].isDebt());
        QCOMPARE(page.data[1].sellerName(), u"Pay"_s);
        QCOMPARE(page.data[1].client->id, 4);
    }

    void totalsAndSummary() {
        const std::optional<HisobTotals> totals = hisobTotalsOf(Json::parse(
            R"({"summary":{"debts_given":"100","repayments":40,"net":60,"previous":{"debts_given":5,"previous":{"net":"x"}}}})"));
        QVERIFY(totals);
        QCOMPARE(totals->debtsGiven, 100.0);
        // "previous" is read recursively. The innermost one has an unreadable net, which becomes
        // 0, yet the object itself still exists; the chain ends where the key is missing.
        QCOMPARE(totals->previous->debtsGiven, 5.0);
        QCOMPARE(totals->previous->previous->net, 0.0);
        QVERIFY(!totals->previous->previous->previous);
        QVERIFY(!hisobTotalsOf(Json::parse(R"({"summary":[1]})")));

        const std::optional<ClientStatsSummary> summary = clientSummaryOf(Json::parse(
            R"({"data":{"debtors":{"total":"10","count":"2","overdue_balance":4,"overdue_count":1},
                        "creditors":{"total":3,"overdue_balance":9},"installments":{"overdue_amount":"6"}}})"));
        // 30 is the default when "lookback_days" isn't sent.
        QCOMPARE(summary->lookbackDays, 30);
        QCOMPARE(summary->debtors, (TabTotals{10, 2, 0, 1, 4}));
        // The creditors' "overdue_balance" of 9 isn't taken over, although the debtors' 4 is. The
        // instalments get theirs from "overdue_amount".
        QCOMPARE(summary->creditors.overdueAmount, 0.0);
        QCOMPARE(summary->installments.overdueAmount, 6.0);
        QCOMPARE(clientSummaryOf(Json::parse(R"({"data":{"lookback_days":"14"}})"))->lookbackDays, 14);
        QVERIFY(!clientSummaryOf(Json::parse(R"({"data":[]})")));
    }

    void balancesAndInstalments() {
        QCOMPARE(StatisticBalances::fromJson(Json::parse(R"({"in_balance":"5","out_balance":"x"})")),
                 (StatisticBalances{5, 0, 0, QString()}));
        const SupplierBalances suppliers = SupplierBalances::fromJson(
            Json::parse(R"({"income":null,"expense":"abc","total_income":"12.5","total_expense":3})"));
        // Null and unreadable text both leave the value unset, so it can be told from a real 0.
        // The balances above give 0 for "x" instead.
        QVERIFY(!suppliers.income);
        QVERIFY(!suppliers.expense);
        QCOMPARE(suppliers.totalIncome, 12.5);
        QCOMPARE(suppliers.totalExpense, 3.0);

        const InstallmentClientsState state = installmentClientsOf(Json::parse(
            R"({"data":{"currencies":[{"currency_id":"2","total_remaining":"50"},7],"currency_id":null,
                        "clients":[{"client_id":9,"remaining_amount":"1.5"}],"pagination":{"last_page":"4"}}})"));
        QVERIFY(state.hasAny());
        QCOMPARE(state.page->currencies[0].currencyId, 2);
        // The entry 7 keeps its place in the list, with the id 0.
        QCOMPARE(state.page->currencies[1].currencyId, 0);
        QVERIFY(!state.page->currencyId);
        QCOMPARE(state.page->clients[0].remainingAmount, 1.5);
        // Without "current_page" the page is 1, and the last page is read from the text "4".
        QCOMPARE(state.page->paginator, (Paginator{1, 4, 0, 0}));
        // "data" of the wrong kind gives a state with nothing in it, whereas "clients" of the
        // wrong kind throws.
        QVERIFY(!installmentClientsOf(Json::parse(R"({"data":5})")).hasAny());
        QVERIFY_THROWS_EXCEPTION(ParseError, installmentClientsOf(Json::parse(R"({"data":{"clients":{}}})")));
    }
};

// The moc file included below is needed because the Q_OBJECT class is defined in a .cpp file.
BEXLORA_TEST(StatisticsModelsTest)
#include "statistics_models_test.moc"
