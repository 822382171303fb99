/*
 * Mounts the instalments table against scripted service replies and checks the chips, the cells
 * and the query that is sent. A reply is set before the table is mounted, since the constructor
 * already reads the provider, and settle() follows later changes so that the answer has been drawn
 * before it is checked.
 */
#include "features/statistics/presentation/stats_installments_table.h"

#include "features/statistics/presentation/stats_list_frame.h"
#include "features/statistics/presentation/stats_list_summary.h"
#include "features/statistics/presentation/stats_lists_test_support.h"
#include "features/statistics/presentation/stats_rows_model.h"
#include "shared/widgets/app_button.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>

using namespace Qt::StringLiterals;
using namespace stats;
using statslisttest::ListsRig;
using statstest::Reply;

namespace {
// Wraps one page in the "data" envelope; `last` goes to the paginator, and the test that turns to
// page 3 passes 3.
Json instalmentPage(Json currencies, int currencyId, const char* code, Json clients, int last = 1) {
    return Json{{"data",
                 {{"currencies", std::move(currencies)},
                  {"currency_id", currencyId},
                  {"currency_code", code},
                  {"clients", std::move(clients)},
                  {"pagination", statslisttest::paginator(1, last)}}}};
}
// Only the overdue count matters to the instalment cell: 0 leaves its second line empty, 2 gives
// "2 ta kechikkan".
Json instalmentClient(int id, const char* name, int overdue) {
    return Json{{"client_id", id},
                {"name", name},
                {"remaining_amount", 1200000},
                {"agreements_count", 2},
                {"overdue_count", overdue}};
}
}  // namespace

class StatsInstallmentsTableTest : public QObject {
    Q_OBJECT
private slots:
    void chipsOnlyForAChoiceOfCurrencies() {
        ListsRig rig;
        rig.service.reply("GET", statstest::instalmentsRoute,
                          Reply::json(200, instalmentPage({{{"currency_id", 1}, {"currency_code", "UZS"}}}, 1, "UZS",
                                                          {instalmentClient(5, "Ali", 0)})));
        auto* table = rig.mount(new StatsInstallmentsTable(rig.container(), rig.window.get()));
        QVERIFY(!table->currencyChips()->isVisible());
        // Cells follow the column order given to the frame: 2 is the instalment column and 4 the
        // balance.
        QCOMPARE(table->frame()->model()->rowAt(0)->cells[2].second, QString());  // agreements alone

        // The third currency has no code, so its chip must fall back to the id and read "9".
        rig.service.reply("GET", statstest::instalmentsRoute,
                          Reply::json(200, instalmentPage({{{"currency_id", 1}, {"currency_code", "UZS"}},
                                                           {{"currency_id", 2}, {"currency_code", "USD"}},
                                                           {{"currency_id", 9}}},
                                                          1, "UZS", {instalmentClient(5, "Ali", 2)}, 3)));
        // Setting a reply does not touch what is already loaded; the invalidation makes the
        // provider ask again.
        rig.container().invalidate(installmentClientsProvider);
        rig.settle();
        QVERIFY(table->currencyChips()->isVisible());
        QStringList labels;
        // The star marks the checked chip, so one comparison covers labels, order and selection.
        for (AppButton* chip : table->chipButtons()) labels << chip->text() + (chip->isChecked() ? u"*"_s : u""_s);
        QCOMPARE(labels, (QStringList{u"UZS*"_s, u"USD"_s, u"9"_s}));
        QCOMPARE(table->frame()->model()->rowAt(0)->cells[2].second, u"2 ta kechikkan"_s);
        QCOMPARE(table->frame()->model()->rowAt(0)->cells[4].text, u"1 200 000 UZS"_s);

        // Leaves page 1 first. Otherwise "page=1" in the query below would not show that choosing
        // a currency goes back to the first page.
        rig.container().notifier(installmentQueryProvider).setPage(3);
        rig.settle();
        table->chipButtons()[1]->setFocus();
        QTest::keyClick(table->chipButtons()[1], Qt::Key_Space);
        rig.settle();
        QCOMPARE(rig.lastQuery(statstest::instalmentsRoute), u"currency_id=2&page=1&per_page=20"_s);
        // The selection follows the page the service answered (still UZS here).
        QVERIFY(table->chipButtons()[0]->isChecked());
        // The space key toggled this chip, but the scripted reply still names currency 1, so the
        // check has to be taken back.
        QVERIFY(!table->chipButtons()[1]->isChecked());
    }

    // A 405 is presented as an empty list, not as an error.
    void aServiceWithoutInstalmentsShowsTheEmptyText() {
        ListsRig rig;
        rig.service.reply("GET", statstest::instalmentsRoute,
                          Reply::json(405, Json{{"message", "Method Not Allowed"}}));
        // Registered before mounting, because the request starts there; Qt Test also fails the
        // test if the message never comes.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: "_s));
        auto* table = rig.mount(new StatsInstallmentsTable(rig.container(), rig.window.get()));
        QCOMPARE(table->frame()->body()->currentWidget(), table->frame()->emptyLabel());
        QCOMPARE(table->frame()->emptyLabel()->text(), u"Bo'lib to'lash qarzi bor mijoz yo'q"_s);
        QVERIFY(!table->currencyChips()->isVisible());
        // The days-ago comparison and the overdue item belong to this summary.
        QCOMPARE(table->summary()->texts(),
                 (QStringList{u"Qolgan bo'lib to'lash 2 500 000 UZS"_s, u"4 ta mijoz"_s,
                              u"30 kun oldin: 3 000 000 UZS ↓ 500 000 UZS"_s, u"Muddati o'tgan: 2 ta 700 000 UZS"_s}));
    }
};

BEXLORA_TEST(StatsInstallmentsTableTest)
#include "stats_installments_table_test.moc"
