/*
 * QtTest cases that drive the client history tab against scripted service replies and then read
 * its widgets, models and recorded requests. A test first puts its replies in place, then selects
 * the shop, shows a new tab and settles, so the first load already finds its data. Clicks and
 * query changes are followed by another settle before anything is checked, since the tab reloads
 * and redraws in response. The table flag and the history query live in the rig's container, so
 * tests can set or read them there without going through the widgets.
 */
#include "features/client_profile/presentation/history_tab.h"

#include <QtWidgets/QToolButton>
#include "features/client_profile/presentation/profile_page_test_support.h"
#include "features/client_profile/presentation/transaction_details_dialog.h"
#include "router/navigator.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/profile_widgets.h"
#include "testkit/recording_navigator.h"
#include "testkit/test_registry.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QtTest>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;

namespace {
namespace historytabtest {

// Rows built here share sale 70, which is what lets the list fold them into one entry; only the
// debt id and amount vary. The sale's figures agree with each other: 2 × 250 = 500, and 150 paid +
// 350 remaining = 500.
Json saleDebt(qint64 id, const char* amount) {
    Json row = profilepagetest::historyRow("debt", id, amount);
    row["sale"] = {{"id", 70},
                   {"name", "Savdo #70"},
                   {"total_amount", 500},
                   {"paid_amount", 150},
                   {"remaining_amount", 350},
                   {"items", Json::array({{{"label", "Un"}, {"quantity", 2}, {"amount", 500}, {"unit_price", 250}}})}};
    return row;
}

// The row carries no sale block of its own; its only tie to the sale is the id of the debt it
// pays, so debtId must match a debt row in the same history.
Json saleRepayment(qint64 id, qint64 debtId, const char* amount) {
    Json row = profilepagetest::historyRow("repayment", id, amount);
    row["sale_debt_id"] = debtId;
    return row;
}

// Newest first: debt 30, repayment 50, debt 20 on top of a balance of -100.
void threeRows(profilepagetest::PageRig& rig) {
    rig.summary("-100", "150", "50");
    // The order matters: the running balance is walked from the first row down, so reordering
    // these rows changes the balances expected below.
    rig.history(
        Json::array({profilepagetest::historyRow("debt", 1, "30"), profilepagetest::historyRow("repayment", 2, "50"),
                     profilepagetest::historyRow("debt", 3, "20")}));
}

// Collects the formatted text, top row first, so a withheld balance shows up as a dash and not as
// a number.
QStringList balances(HistoryTab* tab) {
    QStringList out;
    for (int i = 0; i < tab->tableModel()->rowCount(); ++i) out << tab->tableModel()->balanceText(i);
    return out;
}

}  // namespace historytabtest
}  // namespace

// QtTest runs each private slot as a separate test. Each one builds its own rig, so replies,
// filters and the table flag do not carry over between them.
class HistoryTabTest : public QObject {
    Q_OBJECT
private slots:
    void theTableShowsTheRunningBalanceOnlyWhenItCanBeRight() {
        profilepagetest::PageRig rig;
        historytabtest::threeRows(rig);
        rig.selectShop();
        // Set before the tab exists, so the table is expected as the current page right after the
        // first settle.
        rig.container().notifier(historyTableViewProvider).set(true);
        auto* tab = rig.show(new HistoryTab(rig.container(), profilepagetest::clientId));
        rig.settle();
        QCOMPARE(tab->content()->currentWidget(), tab->tableView());
        // The tester stays attached until the slot ends, so it also checks the model's signals and
        // indexes during the filter, clear and end date steps below.
        QAbstractItemModelTester tester(tab->tableModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The newest row shows the current balance, and each older row undoes the one above it:
        // -100, then -100 + 30 = -70 before the debt of 30, then -70 - 50 = -120 before the
        // repayment of 50.
        QCOMPARE(historytabtest::balances(tab), (QStringList{u"-100 UZS"_s, u"-70 UZS"_s, u"-120 UZS"_s}));

        // A kind filter hides rows the walk needs.
        QTest::mouseClick(tab->kindButtons()[2], Qt::LeftButton);
        rig.settle();
        // The two debts remain. Walking over them alone would give the older one -70 in place of
        // -120, so both balances are withheld.
        QCOMPARE(tab->tableModel()->rowCount(), 2);
        QCOMPARE(historytabtest::balances(tab), (QStringList{u"—"_s, u"—"_s}));
        QVERIFY(tab->periodSummary());
        QVERIFY(tab->clearButton()->isVisibleTo(tab));

        QTest::mouseClick(tab->clearButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(historytabtest::balances(tab).first(), u"-100 UZS"_s);
        QVERIFY(!tab->clearButton()->isVisibleTo(tab));

        // An end date: later operations are not on the page.
        HistoryQuery until = rig.container().read(historyQueryProvider(profilepagetest::clientId));
        // Starts from the current query and changes the end date alone, so the other filters stay
        // as the clear button left them.
        until.toDate = u"2026-12-11"_s;
        rig.container().notifier(historyQueryProvider(profilepagetest::clientId)).apply(until);
        rig.settle();
        // All three rows are still listed; just their balances are withheld.
        QCOMPARE(historytabtest::balances(tab), (QStringList{u"—"_s, u"—"_s, u"—"_s}));
    }

    // A row is as wide as the list at any width: the amount column stands under its head and
    // the list never scrolls sideways, also after the window narrows.
    void theRowsKeepWithinTheList() {
        profilepagetest::PageRig rig;
        historytabtest::threeRows(rig);
        rig.selectShop();
        auto* tab = rig.show(new HistoryTab(rig.container(), profilepagetest::clientId));
        rig.settle();
        HistoryListView* list = tab->listView();
        QCOMPARE(tab->content()->currentWidget(), list);
        for (const int width : {1280, 860}) {
            rig.window->resize(width, 860);
            rig.settle();
            // A maximum of 0 means the content fits the viewport and there is nothing to scroll
            // to.
            QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
            for (int row = 0; row < list->model()->rowCount(); ++row)
                QVERIFY2(list->visualRect(list->model()->index(row, 0)).width() <= list->viewport()->width(),
                         qPrintable(u"%1 at %2"_s.arg(row).arg(width)));
        }
    }

    void aSaleIsOneRowThatOpens() {
        profilepagetest::PageRig rig;
        // The amounts match the sale block: debts 300 + 200 = 500, repayments 100 + 50 = 150. The
        // last debt has no sale, so five operations make two list rows.
        rig.history(Json::array({historytabtest::saleDebt(1, "300"), historytabtest::saleRepayment(91, 1, "100"),
                                 historytabtest::saleDebt(2, "200"), historytabtest::saleRepayment(92, 2, "50"),
                                 profilepagetest::historyRow("debt", 5, "10")}));
        rig.selectShop();
        auto* tab = rig.show(new HistoryTab(rig.container(), profilepagetest::clientId));
        rig.settle();
        HistoryListView* list = tab->listView();
        QCOMPARE(tab->content()->currentWidget(), list);
        QAbstractItemModelTester tester(list->historyModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(list->historyModel()->rowCount(), 2);
        const HistoryEntry sale = list->historyModel()->entries().first();
        QCOMPARE(sale.saleLines.size(), 2);
        QCOMPARE(list->model()->index(0, 0).data().toString(), u"Savdo #70 -500 UZS"_s);

        // Measured before the click, because rowRect reads the current layout and the row grows
        // once opened.
        const int collapsed = list->rowRect(0).height();
        list->activateAt(0, {10, 10});
        rig.settle();
        QVERIFY(list->rowRect(0).height() > collapsed);
        QSignalSpy opened(list, &HistoryListView::openItem);
        // Computed from the opened row's rectangle; the collapsed one would put the buttons in the
        // wrong place.
        const QList<QRect> buttons = HistoryRowDelegate::saleButtonRects(list->rowRect(0), sale);
        QCOMPARE(buttons.size(), 4);
        // The button rectangles are in the list's coordinates while activateAt wants a point
        // inside the row, so the row's top left corner is subtracted. Index 3 is the last of two
        // debts and two repayments, hence repayment 92.
        list->activateAt(0, buttons[3].center() - list->rowRect(0).topLeft());
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first().value<HistoryItem>().repaymentId, std::optional<qint64>(92));

        // The table still lists every operation.
        QTest::mouseClick(tab->tableToggle(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(tab->tableModel()->rowCount(), 5);
    }

    // A sale line's debt opens its details, whose receipt button opens the sale's receipt page.
    void aSaleLineOpensItsReceipt() {
        testkit::RecordingNavigator nav;
        profilepagetest::PageRig rig;
        // The override goes in before the tab is created, so the move made from the dialog lands
        // in the recorder.
        rig.container().addOverride(navigatorProvider.overrideWithInstance(nav));
        rig.history(Json::array({historytabtest::saleDebt(2, "200"), historytabtest::saleDebt(1, "300")}));
        // Details are answered for both debts, so the test does not depend on which of them
        // becomes the second sale line.
        for (const char* id : {"1", "2"})
            rig.answer("GET", u"api/mobile/debts/"_s + QLatin1StringView(id),
                       Json{{"data", {{"id", std::stoi(id)}, {"is_cancelled", false}, {"sales_calc_list_id", 9}}}});
        rig.selectShop();
        auto* tab = rig.show(new HistoryTab(rig.container(), profilepagetest::clientId));
        rig.settle();
        HistoryListView* list = tab->listView();
        list->activateAt(0, {10, 10});
        rig.settle();
        const HistoryEntry sale = list->historyModel()->entries().first();
        const QList<QRect> buttons = HistoryRowDelegate::saleButtonRects(list->rowRect(0), sale);
        QCOMPARE(buttons.size(), 2);
        list->activateAt(0, buttons[1].center() - list->rowRect(0).topLeft());
        rig.settle();
        // With no dialog open the result is null, and the check below fails the test instead of
        // dereferencing it.
        auto* details =
            rig.host->topDialog() ? qobject_cast<TransactionDetailsDialog*>(rig.host->topDialog()->content()) : nullptr;
        QVERIFY(details);
        QVERIFY(details->visibleButtons().contains(u"receipt"_s));
        QTest::mouseClick(details->button(u"receipt"_s), Qt::LeftButton);
        rig.settle();
        // The route ends in the debt's id, not in the 9 sent as sales_calc_list_id. The dialog
        // must also be gone after the move.
        QCOMPARE(nav.moves(), QStringList{u"push /sales/receipt/"_s + QString::number(*sale.saleLines[1].debt.debtId)});
        QVERIFY(rig.host->dialogs().isEmpty());
    }

    void theTableChoiceSurvivesARestart() {
        profiletest::Rig rig;
        QCOMPARE(rig.container().read(historyTableViewProvider), false);
        rig.container().notifier(historyTableViewProvider).set(true);
        // Settling before the restart gives the store time to finish writing the flag.
        rig.tc->settle();
        rig.start();
        QCOMPARE(rig.container().read(historyTableViewProvider), true);
        // Storing false after true shows that a saved false replaces the earlier value, which a
        // first run's default alone would not prove.
        rig.container().notifier(historyTableViewProvider).set(false);
        rig.tc->settle();
        rig.start();
        QCOMPARE(rig.container().read(historyTableViewProvider), false);
    }

    void aFailedLoadShowsItsErrorWithARetry() {
        profilepagetest::PageRig rig;
        rig.service.reply("GET", u"api/mobile/clients/history/7"_s,
                          testkit::Reply::json(422, Json{{"message", "Tarix topilmadi"}}));
        rig.selectShop();
        auto* tab = rig.show(new HistoryTab(rig.container(), profilepagetest::clientId));
        rig.settle();
        auto* error = qobject_cast<ErrorView*>(tab->content()->currentWidget());
        QVERIFY(error);
        // The message in the service's 422 reply is shown word for word.
        QCOMPARE(error->message(), u"Tarix topilmadi"_s);
        historytabtest::threeRows(rig);
        // No button is pressed: with a good reply now in place, moving time forward is enough for
        // the tab to load again and leave the error page.
        rig.advance(60000);
        rig.settle();
        QCOMPARE(tab->content()->currentWidget(), tab->listView());
    }

    void thePagerMovesAndKeepsTheFilter() {
        profilepagetest::PageRig rig;
        // The extra argument gives the history further pages, so the pager shows and its next
        // button has somewhere to go.
        rig.history(Json::array({profilepagetest::historyRow("debt", 1, "30")}), 3);
        rig.selectShop();
        auto* tab = rig.show(new HistoryTab(rig.container(), profilepagetest::clientId));
        rig.settle();
        QVERIFY(tab->pager()->isVisibleTo(tab));
        QTest::mouseClick(tab->kindButtons()[2], Qt::LeftButton);
        rig.settle();
        QVERIFY(tab->periodSummary());
        // With more pages than the one loaded, the summary must say that its totals cover the
        // loaded pages only.
        QVERIFY(tab->periodSummary()->lines().contains(u"Yakun faqat yuklangan sahifalar bo'yicha"_s));
        QTest::mouseClick(tab->pager()->nextButton(), Qt::LeftButton);
        rig.settle();
        const HistoryQuery query = rig.container().read(historyQueryProvider(profilepagetest::clientId));
        // Moving on changes the page and leaves the kind filter alone; the last request is checked
        // too, so the new page is known to reach the service.
        QCOMPARE(query.page, 2);
        QCOMPARE(query.typeFilter, u"expense"_s);
        QCOMPARE(rig.service.lastRequest("GET", u"api/mobile/clients/history/7"_s)->queryValue(u"page"_s), u"2"_s);
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in this .cpp; without it
// the class's meta-object code would be missing at link time.
BEXLORA_TEST(HistoryTabTest)
#include "history_tab_test.moc"
