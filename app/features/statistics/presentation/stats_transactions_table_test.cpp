/*
 * Mounts the statistics table or its header against a stubbed service and checks the texts, the
 * page number, the requests sent and the navigation a row click causes. The rows and the totals
 * come from one route, told apart by the with_summary query value, so a test normally stubs both
 * at once before it mounts anything. After a change of period, page or answer a test settles the
 * rig, and only then reads the widgets. Request counts are compared before and after an action to
 * show that nothing was asked.
 */
#include "features/statistics/presentation/stats_transactions_table.h"

#include "features/statistics/presentation/stats_list_frame.h"
#include "features/statistics/presentation/stats_list_summary.h"
#include "features/statistics/presentation/stats_lists_test_support.h"
#include "features/statistics/presentation/stats_rows_model.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/spinner.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>

using namespace Qt::StringLiterals;
using namespace stats;
using statslisttest::ListsRig;
using statstest::Reply;

namespace {
// The list and, asked with its summary, the totals of the one route.
void answerTransactions(ListsRig& rig, Json rows, Json summary, int current = 1, int last = 1) {
    // Captures by value, because the handler runs for requests made after this function has
    // returned. Calling the function again replaces the answer for later requests.
    rig.service.handle("GET", statstest::transactionsRoute, [=](const devserver::Request& r) {
        if (r.queryValue(u"with_summary"_s) == u"1") return devserver::Reply::json(200, Json{{"summary", summary}});
        return devserver::Reply::json(200,
                                      Json{{"data", rows}, {"paginator", statslisttest::paginator(current, last)}});
    });
}
// The same object serves as the summary itself and as its nested "previous" part.
Json totals(double given, double repaid, double net) {
    return Json{{"debts_given", given}, {"repayments", repaid}, {"net", net}};
}
}  // namespace

class StatsTransactionsTableTest : public QObject {
    Q_OBJECT
private slots:
    void theHeaderTotals() {
        ListsRig rig;
        // The summary has no currency field; this answer carries the UZS that the expected texts
        // end with.
        rig.service.reply("GET", statstest::sumRoute, Reply::json(200, Json{{"data", {{"currency_code", "UZS"}}}}));
        // The 0.4 checks rounding: 250000.4 has to read as 250 000.
        answerTransactions(rig, Json::array(), totals(250000.4, 248500, -1500));
        auto* table = rig.mount(new StatsTransactionsTable(rig.container(), rig.window.get()));
        // The negative net is written with U+2212, the true minus sign, so a plain hyphen here
        // would fail the comparison.
        QCOMPARE(table->header()->totalsTexts(),
                 (QStringList{u"Berilgan qarzlar 250 000 UZS"_s, u"To'lovlar 248 500 UZS"_s,
                              u"Sof natija \u22121 500 UZS"_s}));
        QVERIFY(!table->header()->spinner()->isVisible());
        const QList<StatsSummaryItemView*> items = summaryItemViews(table->header()->totals());
        QCOMPARE(items[0]->valueColor(), AppColors::errorColor());
        QCOMPARE(items[1]->labelColor(), AppColors::positive());
        QCOMPARE(table->frame()->emptyLabel()->text(), u"Tranzaksiyalar mavjud emas"_s);

        Json withPrevious = totals(0, 0, 0);
        withPrevious["previous"] = totals(1000, 3000, 2000);
        answerTransactions(rig, Json::array(), withPrevious);
        // Totals already loaded are held, so changing the stub alone shows nothing; the
        // invalidation makes the header ask again.
        rig.container().invalidate(hisobTotalsProvider);
        rig.settle();
        // mid(2) skips the debts and repayments. A zero net has no sign, while a positive previous
        // net of 2000 gets a plus.
        QCOMPARE(table->header()->totalsTexts().mid(2),
                 (QStringList{u"Sof natija 0 UZS"_s, u"Oldingi davr: +2 000 UZS"_s}));
    }

    void aNewPeriodStartsAtPageOne() {
        ListsRig rig;
        answerTransactions(rig, Json::array(), totals(0, 0, 0), 3, 5);
        auto* table = rig.mount(new StatsTransactionsTable(rig.container(), rig.window.get()));
        QVERIFY(table->header()->periodButton(2)->isChecked());  // a month to start with
        rig.container().notifier(statsTransactionsPageProvider).setPage(3);
        rig.settle();
        // Counted after the page change has settled, so its own request is not mistaken for one
        // caused by the click below.
        const int asked = rig.service.count("GET", statstest::transactionsRoute);
        QTest::mouseClick(table->header()->periodButton(2), Qt::LeftButton);  // the same period
        rig.settle();
        QCOMPARE(rig.service.count("GET", statstest::transactionsRoute), asked);
        QCOMPARE(rig.container().read(statsTransactionsPageProvider), 3);

        table->header()->periodButton(1)->setFocus();
        QTest::keyClick(table->header()->periodButton(1), Qt::Key_Space);
        rig.settle();
        QCOMPARE(rig.container().read(statsTransactionsPageProvider), 1);
        QVERIFY(table->header()->periodButton(1)->isChecked());
        QVERIFY(!table->header()->periodButton(2)->isChecked());
        // Seven days with both ends counted, 9 to 15 March. The 15th is a Friday, so this is a
        // running week and not Monday to Sunday.
        QVERIFY(rig.lastQuery(statstest::transactionsRoute).contains(u"start_date=2024-03-09&end_date=2024-03-15"_s));

        QTest::mouseClick(table->header()->periodButton(3), Qt::LeftButton);
        rig.settle();
        // "_date=" is part of both start_date= and end_date=, so one check proves that neither
        // bound is sent.
        QVERIFY(!rig.lastQuery(statstest::transactionsRoute).contains(u"_date="_s));
        QCOMPARE(table->header()->periodButton(3)->text(), u"Hammasi"_s);
    }

    void onlyARowWithAClientOpensIt() {
        ListsRig rig;
        // No row names its kind: the sign of the amount decides it, negative for a debt and
        // positive for a repayment. The first amount is a string, the others numbers. The second
        // row has no client and the third a client without an id.
        answerTransactions(rig,
                           {{{"amount", "-250000"},
                             {"currency_code", "UZS"},
                             {"client", {{"id", 4}, {"name", "Vali"}, {"phone_number", "+998"}}}},
                            {{"amount", 250000}, {"currency_code", "UZS"}},
                            {{"amount", 1000}, {"client", {{"name", "Nomsiz"}}}}},
                           totals(0, 0, 0));
        auto* table = rig.mount(new StatsTransactionsTable(rig.container(), rig.window.get()));
        StatsRowsModel* model = table->frame()->model();
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->rowAt(0)->cells[3].text, u"Qarz"_s);
        QCOMPARE(model->rowAt(0)->cells[5].text, u"-250 000 UZS"_s);
        QCOMPARE(model->rowAt(1)->cells[3].text, u"To'lov"_s);
        QCOMPARE(model->rowAt(1)->cells[5].text, u"+250 000 UZS"_s);
        QListView* list = table->frame()->list();
        // The two rows that must not navigate are clicked first, so an empty call list speaks for
        // both. Item clicks go to the viewport, whose coordinates visualRect returns.
        for (int row : {1, 2})
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(model->index(row, 0)).center());
        QVERIFY(rig.nav.calls.empty());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(model->index(0, 0)).center());
        QCOMPARE(rig.nav.calls.size(), size_t(1));
        QCOMPARE(rig.nav.calls.back().location, u"/clients/4"_s);
    }

    void theSpinnerWhileTotalsFirstLoad() {
        ListsRig rig;
        answerTransactions(rig, Json::array(), totals(0, 0, 0));
        // Built by hand, since after rig.mount the other tests already find loaded values, and the
        // spinner has to be seen before the answer arrives.
        auto* header = new HisobHeader(rig.container(), rig.window.get());
        rig.window->layout()->addWidget(header);
        header->show();
        QVERIFY(header->spinner()->isVisible());
        QVERIFY(header->totalsTexts().isEmpty());
        rig.settle();
        QVERIFY(!header->spinner()->isVisible());
        QCOMPARE(header->totalsTexts().size(), 3);
    }

    void failedTotalsLeaveThePeriodChoiceAlone() {
        ListsRig rig;
        rig.service.reply("GET", statstest::transactionsRoute, Reply::json(422, Json{{"message", "x"}}));
        // Set before the mount that triggers the request. QTest also fails the test if the
        // expected message never comes.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: "_s));
        auto* header = rig.mount(new HisobHeader(rig.container(), rig.window.get()));
        QVERIFY(!header->spinner()->isVisible());
        QVERIFY(header->totalsTexts().isEmpty());
        QVERIFY(header->periodButton(2)->isVisible());
    }
};

// The class with Q_OBJECT sits in a .cpp, so its .moc has to be included below for the meta-object
// through which QTest finds the private slots.
BEXLORA_TEST(StatsTransactionsTableTest)
#include "stats_transactions_table_test.moc"
