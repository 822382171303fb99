/*
 * Drives the cash register page through clicks, keys and filter changes, and checks what it shows,
 * which requests it sends and which dialogs or routes it opens. Each test builds its own rig,
 * scripts replies that differ from the standard ones, shows the page and settles before looking,
 * since replies and dialogs arrive asynchronously. Requests are counted per route, so a test can
 * tell a reload from a figure that merely stayed the same. Texts are compared in Uzbek unless the
 * test switches to Russian for its scope.
 */
#include "features/cash_register/presentation/kassa_page.h"

#include "features/cash_register/cash_register_routes.h"
#include "features/cash_register/presentation/kassa_page_test_support.h"
#include "features/cash_register/presentation/widgets/kassa_entries_list_model.h"
#include "features/cash_register/presentation/widgets/kassa_kpi_card.h"
#include "features/cash_register/presentation/widgets/kassa_no_access.h"
#include "features/cash_register/presentation/widgets/kassa_payment_group_selector.h"
#include "features/cash_register/presentation/widgets/kassa_period_chips.h"
#include "features/cash_register/presentation/widgets/kassa_transactions_table.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/profile_widgets.h"
#include "testkit/test_registry.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;
using kassapagetest::entry;
using kassapagetest::PageRig;
using kassapagetest::Reply;

namespace {
// Rights are given here both as a number and as a boolean, and the tests expect either form to
// grant the right. Adding expenses is not among them, which is what makes the two tabs differ.
const Json kassaViewAddIncome{{"view-cash-statistics", 1}, {"add-cash-income", true}};

// In Russian while the scope lasts.
auto kassaInRussian() {
    l10n::setLanguage(u"ru");
    // The caller must keep the returned guard in a named variable: a discarded one would switch
    // back to Uzbek before the page is even built.
    return qScopeGuard([] { l10n::setLanguage(u"uz"); });
}
}  // namespace

class CashRegisterPageTest : public QObject {
    Q_OBJECT
private slots:
    // The rights are JSON text, parsed in the test. The owner passes with an empty set, so
    // ownership alone must open everything.
    void theRightsDecideWhatIsShown_data() {
        QTest::addColumn<QString>("userType");
        QTest::addColumn<QString>("rights");
        QTest::addColumn<bool>("content");
        QTest::addColumn<bool>("chart");
        QTest::addColumn<bool>("settings");
        QTest::newRow("owner") << u"OWNER"_s << u"{}"_s << true << true << true;
        // Holds rights to add, delete and edit but not to view the figures, which must still lead
        // to the no-access view.
        QTest::newRow("seller without the figures")
            << u"seller"_s
            << uR"({"add-cash-expense":1,"add-cash-income":1,"delete-cash-income":1,"edit-cash-expense":1})"_s << false
            << false << false;
        QTest::newRow("seller with the figures and charts")
            << u"seller"_s << uR"({"view-cash-statistics":1,"view-cash-charts":1})"_s << true << true << false;
        // The right comes as the string "1" here, which has to count like the number 1.
        QTest::newRow("seller with the figures alone")
            << u"seller"_s << uR"({"view-cash-statistics":"1"})"_s << true << false << false;
    }
    void theRightsDecideWhatIsShown() {
        QFETCH(QString, userType);
        QFETCH(QString, rights);
        QFETCH(bool, content);
        QFETCH(bool, chart);
        QFETCH(bool, settings);
        PageRig rig(userType, Json::parse(rights.toStdString()));
        // Set before the page is built, so its texts are Russian from the start.
        const auto russian = kassaInRussian();
        CashRegisterPage* page = rig.showPage();
        QCOMPARE(page->content()->isVisible(), content);
        QCOMPARE(page->noAccess()->isVisible(), !content);
        // Without the figures there is nothing more to check, as the buttons tested below belong
        // to the content view.
        if (!content) {
            QCOMPARE(page->noAccess()->title()->text(), u"У вас нет доступа к этому разделу"_s);
            QCOMPARE(page->noAccess()->text()->text(),
                     u"Пожалуйста, попросите владельца бизнеса предоставить вам доступ к Кассе."_s);
            return;
        }
        QVERIFY(page->kpiRow()->isVisible());
        QCOMPARE(page->chartButton()->isVisible(), chart);
        QCOMPARE(page->settingsButton()->isVisible(), settings);
        // The button is clicked only where it is expected to show. The chart opens by navigation,
        // the settings through a hook, so each is looked up in a different record.
        if (chart) {
            QTest::mouseClick(page->chartButton(), Qt::LeftButton);
            QCOMPARE(rig.nav.lastLocation(), u"/kassa/balance-chart"_s);
        }
        if (settings) {
            QTest::mouseClick(page->settingsButton(), Qt::LeftButton);
            rig.settle();
            QCOMPARE(rig.opened->calls, QStringList{u"sync"_s});
        }
    }

    // Switched by keyboard on the tab bar: the add button and the summary follow the open tab.
    void theAddButtonFollowsTheOpenTab() {
        // This seller may add incomes only, so the add button has to be missing on the expenses
        // tab and appear on the other.
        PageRig rig(u"seller"_s, kassaViewAddIncome);
        const auto russian = kassaInRussian();
        CashRegisterPage* page = rig.showPage();
        QVERIFY(!page->incomesOpen());
        QVERIFY(!page->addButton()->isVisible());
        QCOMPARE(page->summaryButton()->text(), u"Сводка расходов"_s);
        page->tabs()->setFocus();
        QTest::keyClick(page->tabs(), Qt::Key_Right);
        QVERIFY(page->incomesOpen());
        QVERIFY(page->addButton()->isVisible());
        QCOMPARE(page->addButton()->text(), u"Добавить доход"_s);
        QCOMPARE(page->summaryButton()->text(), u"Сводка доходов"_s);
        QVERIFY(page->table(true)->isVisible());
        QTest::keyClick(page->addButton(), Qt::Key_Space);
        rig.settle();
        // The whole list is compared, so a second dialog or one of the wrong kind would fail as
        // well.
        QCOMPARE(rig.opened->calls, QStringList{u"add income"_s});
        QTest::mouseClick(page->summaryButton(), Qt::LeftButton);
        QCOMPARE(rig.nav.lastLocation(), u"/kassa/statistics/income"_s);
        // Going back checks that the button is hidden again, not just hidden at the start.
        QTest::keyClick(page->tabs(), Qt::Key_Left);
        QVERIFY(!page->addButton()->isVisible());
        QVERIFY(page->table(false)->isVisible());
    }

    void theAddQueryOpensTheDialogOnce_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("rights");
        QTest::addColumn<bool>("incomesTab");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("incomes") << u"tab=income&add=1"_s << uR"({"view-cash-statistics":1,"add-cash-income":1})"_s
                                 << true << QStringList{u"add income"_s};
        // With no tab in the query the expenses tab opens, and the add dialog is that of an
        // expense.
        QTest::newRow("expenses") << u"add=1"_s << uR"({"view-cash-statistics":1,"add-cash-expense":1})"_s << false
                                  << QStringList{u"add expense"_s};
        // The user may add expenses, but the open tab is incomes: the right for the other kind
        // must not open a dialog.
        QTest::newRow("without the right")
            << u"tab=income&add=1"_s << uR"({"view-cash-statistics":1,"add-cash-expense":1})"_s << true
            << QStringList();
        QTest::newRow("without add") << u"tab=income"_s << uR"({"view-cash-statistics":1,"add-cash-income":1})"_s
                                     << true << QStringList();
    }
    void theAddQueryOpensTheDialogOnce() {
        QFETCH(QString, query);
        QFETCH(QString, rights);
        QFETCH(bool, incomesTab);
        QFETCH(QStringList, opened);
        PageRig rig(u"seller"_s, Json::parse(rights.toStdString()));
        // The page is built by the route itself instead of by showPage, so that reading the tab
        // and add values from the query is tested too.
        const QList<RouteDef> routes = cashRegisterRoutes();
        QCOMPARE(routes.first().pattern, u"/kassa"_s);
        RouteMatch match{.pattern = u"/kassa"_s, .path = u"/kassa"_s, .location = u"/kassa?"_s + query};
        // The parsed query is a field of its own; filling in the location does not set it.
        match.query = QUrlQuery(query);
        auto* page = qobject_cast<CashRegisterPage*>(routes.first().build(rig.container(), match));
        QVERIFY(page);
        // Reparenting hides a widget in Qt, so show() has to follow. From here on the window owns
        // the page and deletes it.
        page->setParent(rig.window.get());
        rig.window->layout()->addWidget(page);
        page->show();
        rig.settle();
        QCOMPARE(page->incomesOpen(), incomesTab);
        QCOMPARE(rig.opened->calls, opened);
        // Neither a reload of the rights nor showing the page again opens it twice.
        rig.container().invalidate(kassaPermissionsProvider);
        // Hiding and showing sends the page another show event, the second thing after the
        // reloaded rights that could set off the dialog again.
        page->hide();
        page->show();
        rig.settle();
        QCOMPARE(rig.opened->calls, opened);
    }

    // Two ways to meet the refusal: a custom range can still fall back to all time, while a page
    // already at all time has nothing left to fall back to and must show the error.
    void aRefusedPeriodFallsBackToAllTime_data() {
        QTest::addColumn<bool>("custom");
        QTest::newRow("a custom range") << true;
        QTest::newRow("already all time") << false;
    }
    void aRefusedPeriodFallsBackToAllTime() {
        QFETCH(bool, custom);
        PageRig rig;
        const auto russian = kassaInRussian();
        // Shown first: the filter starts over once the shop's information has loaded.
        CashRegisterPage* page = custom ? rig.showPage() : nullptr;
        // Both lists refuse every period, all time too.
        for (const QString& route : {kassapagetest::incomesRoute, kassapagetest::expensesRoute})
            rig.service.reply("GET", route, Reply::json(422, Json{{"message", "Davr noto'g'ri"}}));
        // The custom case changes the range on a page that has already loaded. The other case
        // meets the refusal on its very first load, so the page is only shown now.
        if (custom) {
            rig.filter().setRange(KassaRange::customDays(QDate(2025, 3, 3), QDate(2025, 3, 9)));
            rig.settle();
        } else {
            page = rig.showPage();
        }
        QCOMPARE(rig.filter().state().range, KassaRange::allTime());
        // Both lists are refused, yet a single note is expected; with all time already chosen
        // there is none.
        QCOMPARE(rig.toasts(),
                 custom ? QStringList{u"Этот период пока недоступен, попробуйте позже"_s} : QStringList());
        // The chips stand in the order of kassaChipPeriods(), so a period's index there finds its
        // chip.
        AppButton* allTime = page->periodChips()->chips().at(kassaChipPeriods().indexOf(KassaPeriod::allTime));
        QVERIFY(allTime->isChecked());
        QCOMPARE(allTime->text(), u"Все"_s);
        if (custom) {
            // Both asked for the custom range, then once more for all time.
            QCOMPARE(rig.count(kassapagetest::expensesRoute), 3);
            // Three requests for each list: the first load, the custom range and the fallback to
            // all time. A fourth would mean the fallback repeats itself when all time is refused
            // too.
            QCOMPARE(rig.count(kassapagetest::incomesRoute), 3);
            return;
        }
        // Any other refusal is the table's.
        for (const bool incomes : {false, true}) {
            // All time was refused with the same 422, and now each table shows the service's own
            // message instead of a note.
            QCOMPARE(page->table(incomes)->bodyState(), KassaTransactionsTable::Body::Error);
            QCOMPARE(page->table(incomes)->errorView()->message(), u"Davr noto'g'ri"_s);
        }
    }

    // Lists and balances ask again; rights, shop and currencies do not.
    void aPaymentGroupChangeReloadsListsAndBalancesAlone() {
        PageRig rig;
        CashRegisterPage* page = rig.showPage();
        // The order matters: the expected growth below is listed in the same order, and before[1]
        // is the count for expenses.
        const QStringList routes{kassapagetest::incomesRoute,        kassapagetest::expensesRoute,
                                 kassapagetest::incomesBalanceRoute, kassapagetest::expensesBalanceRoute,
                                 cashregistertest::permissionsRoute, cashregistertest::shopRoute,
                                 kassapagetest::currenciesRoute};
        // Counts are compared with those after the first load, so only requests caused by the
        // payment group are seen.
        QList<int> before;
        for (const QString& r : routes) before << rig.count(r);
        AppButton* cash = page->groupSelector()->segments().at(1);
        cash->setFocus();
        QTest::keyClick(cash, Qt::Key_Space);
        rig.settle();
        QVERIFY(cash->isChecked());
        QList<int> grew;
        for (qsizetype i = 0; i < routes.size(); ++i) grew << rig.count(routes[i]) - before[i];
        // One more request for each of the two lists and two balances, none for the rights, the
        // shop and the currencies.
        QCOMPARE(grew, (QList<int>{1, 1, 1, 1, 0, 0, 0}));
        QVERIFY(rig.queryOf("GET", kassapagetest::expensesRoute).contains(u"payment_group=cash"_s));
        // The group in force again: nothing.
        QTest::keyClick(cash, Qt::Key_Space);
        rig.settle();
        // Still one above the first count, so choosing the same group again sent nothing.
        QCOMPARE(rig.count(kassapagetest::expensesRoute), before[1] + 1);
    }

    void theKeyFiguresAndTheirExplanation() {
        PageRig rig;
        const auto russian = kassaInRussian();
        CashRegisterPage* page = rig.showPage();
        // The net figure is the balance field of the expenses reply, -250 000 in the standard
        // script, and a negative one takes the error colour.
        QCOMPARE(page->kpi(0)->value()->text(), u"-250 000 UZS"_s);
        QCOMPARE(page->kpi(0)->value()->palette().color(QPalette::WindowText), AppColors::errorColor());
        QCOMPARE(page->kpi(1)->value()->text(), u"300 000 UZS"_s);
        // The standard reply has no expenses today, so the hint names the month; the incomes card
        // has 50 000 for today and shows that amount instead.
        QCOMPARE(page->kpi(1)->hint()->text(), u"Этот месяц"_s);
        QCOMPARE(page->kpi(2)->value()->text(), u"400 000 UZS"_s);
        QCOMPARE(page->kpi(2)->hint()->text(), u"Сегодня: 50 000 UZS"_s);

        // A period with the service's period figure shows it with the period as hint.
        rig.service.reply("GET", kassapagetest::expensesBalanceRoute,
                          Reply::json(200, Json{{"balance", 0}, {"period_expense", 42000}, {"monthly_expense", 1}}));
        // The new range makes the page read the balances again, which brings in the reply scripted
        // above. Its monthly_expense of 1 is there to show up if the month's figure were used in
        // place of the period's 42 000.
        rig.filter().setRange(KassaRange{KassaPeriod::thisWeek});
        rig.settle();
        // Zero has no sign and takes the green colour; only a figure above zero gets a plus, as
        // further down.
        QCOMPARE(page->kpi(0)->value()->text(), u"0 UZS"_s);
        QCOMPARE(page->kpi(0)->value()->palette().color(QPalette::WindowText), QColor::fromRgba(0xFF17B26A));
        QCOMPARE(page->kpi(1)->value()->text(), u"42 000 UZS"_s);
        QCOMPARE(page->kpi(1)->hint()->text(), KassaRange{KassaPeriod::thisWeek}.caption());
        // No period income sent: this month's figure.
        QCOMPARE(page->kpi(2)->value()->text(), u"400 000 UZS"_s);

        rig.filter().setRange(KassaRange::allTime());
        rig.service.reply("GET", kassapagetest::expensesBalanceRoute,
                          Reply::json(200, Json{{"balance", 750000},
                                                {"total_expence", 250000},
                                                {"total_income", 1000000},
                                                {"currency_code", "UZS"}}));
        rig.settle();
        QCOMPARE(page->kpi(0)->value()->text(), u"+750 000 UZS"_s);
        page->kpi(0)->setFocus();
        QTest::keyClick(page->kpi(0), Qt::Key_Space);
        rig.settle();
        OverlayDialog* info = rig.host->topDialog();
        QVERIFY(info);
        // The dialog's texts are read in order, the first being its title. The amounts must agree
        // with each other: 1 000 000 less 250 000 is 750 000, here written without the plus that
        // the card has.
        const QStringList texts = overlaytest::labelTexts(info);
        QCOMPARE(texts.first(), u"Чистый баланс"_s);
        QVERIFY(texts.contains(u"Общий доход минус общий расход. Это итоговый результат за всю историю."_s));
        QVERIFY(texts.contains(u"1 000 000 UZS"_s));
        QVERIFY(texts.contains(u"250 000 UZS"_s));
        QVERIFY(texts.contains(u"750 000 UZS"_s));
        QTest::mouseClick(overlaytest::button(info, u"Закрыть"_s), Qt::LeftButton);
        rig.settle();
        QVERIFY(!rig.host->topDialog());
    }

    // A failed expenses balance: the net card never shows the incomes as the balance.
    void aFailedBalanceShowsADashAndARetry() {
        PageRig rig;
        // Scripted before the page is shown, so the very first load of this balance fails and no
        // earlier figure can stand in.
        rig.service.reply("GET", kassapagetest::expensesBalanceRoute, Reply::json(403, Json{{"message", "Yo'q"}}));
        CashRegisterPage* page = rig.showPage();
        // The net and the expenses cards both read the expenses balance, so one failed request
        // fails both. The incomes card has a balance of its own and keeps its figure.
        for (int card : {0, 1}) {
            QVERIFY(page->kpi(card)->isFailed());
            QCOMPARE(page->kpi(card)->value()->text(), u"—"_s);
            QVERIFY(page->kpi(card)->retryButton()->isVisible());
        }
        QVERIFY(!page->kpi(2)->isFailed());
        QCOMPARE(page->kpi(2)->value()->text(), u"400 000 UZS"_s);
        // The retry has to send a new request to get this reply; the card going from a dash to +5
        // shows that it did.
        rig.service.reply("GET", kassapagetest::expensesBalanceRoute,
                          Reply::json(200, Json{{"balance", 5}, {"currency_code", "UZS"}}));
        QTest::mouseClick(page->kpi(0)->retryButton(), Qt::LeftButton);
        rig.settle();
        QVERIFY(!page->kpi(0)->isFailed());
        QCOMPARE(page->kpi(0)->value()->text(), u"+5 UZS"_s);
        QVERIFY(!page->kpi(0)->retryButton()->isVisible());
    }

    // The bin reads the entry first: an employee's pay is refused, nothing is asked or deleted.
    void aRowsDeleteReadsTheEntryFirst_data() {
        // The source is the only thing that differs between the two rows, so it alone decides
        // whether the delete goes on.
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("an employee's pay") << u"employee_payment"_s << false;
        QTest::newRow("an entry of the register") << u"manual"_s << true;
    }
    void aRowsDeleteReadsTheEntryFirst() {
        QFETCH(QString, source);
        QFETCH(bool, deleted);
        PageRig rig;
        CashRegisterPage* page = rig.showPage();
        rig.service.reply(
            "GET", kassapagetest::expenseRoute,
            Reply::json(200, Json{{"expense", {{"id", 1}, {"amount", 120000}, {"source", source.toStdString()}}}}));
        // Scripted for the refused entry too, where the count at the end must stay at zero.
        rig.service.reply("DELETE", kassapagetest::expenseRoute, Reply::json(200, Json::object()));
        KassaTransactionsTable* table = page->table(false);
        QVERIFY(table->isDeletable());
        table->list()->setFocus();
        // The first row of the standard expenses is entry 1, the id expected in the request's path
        // below.
        table->list()->setCurrentIndex(table->model()->index(0));
        // The Delete key on the current row has to take the same way as its bin.
        QTest::keyClick(table->list(), Qt::Key_Delete);
        rig.settle();
        QCOMPARE(rig.service.lastRequest("GET", kassapagetest::expenseRoute)->path, u"api/mobile/shops/7/expenses/1"_s);
        if (!deleted) {
            QCOMPARE(rig.toasts(), QStringList{u"Xodimlar bo'limidagi to'lovga bog'langan."_s});
            // The refusal comes as a note alone: no question may be open.
            QVERIFY(!rig.host->topDialog());
        } else {
            OverlayDialog* question = rig.host->topDialog();
            QVERIFY(question);
            QVERIFY(overlaytest::labelTexts(question).contains(u"Ushbu tranzaksiyani o'chirmoqchimisiz?"_s));
            // Nothing is deleted until this answer; the success note appears only after it.
            QTest::mouseClick(overlaytest::button(question, u"Ha, o'chiraman"_s), Qt::LeftButton);
            rig.settle();
            QCOMPARE(rig.toasts(), QStringList{u"Muvaffaqiyatli o'chirildi"_s});
        }
        QCOMPARE(rig.service.count("DELETE", kassapagetest::expenseRoute), deleted ? 1 : 0);
        // Deleting a row must not open its detail as well.
        QVERIFY(rig.opened->calls.isEmpty());
    }

    // Rows open on Enter and a click; the pager moves only its own tab's page.
    void theEntriesTable() {
        PageRig rig;
        std::vector<Json> many;
        // Entries 101 to 145 fill three pages: 20, 20 and 5. The list is scripted before the page
        // loads it.
        for (int i = 1; i <= 45; ++i) many.push_back(entry(100 + i, "expence", 1000.0 * i));
        rig.scriptList(false, many);
        CashRegisterPage* page = rig.showPage();
        KassaTransactionsTable* table = page->table(false);
        QCOMPARE(table->bodyState(), KassaTransactionsTable::Body::Rows);
        QCOMPARE(table->model()->rowCount(), 20);
        QVERIFY(table->pager()->isVisible());
        QCOMPARE(table->pager()->text(), u"1 / 3"_s);
        QVERIFY(!table->pager()->firstButton()->isEnabled());
        QVERIFY(!table->pager()->previousButton()->isEnabled());
        QTest::mouseClick(table->pager()->lastButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.filter().state().expensePage, 3);
        // Each tab keeps its own page number, so the jump in expenses leaves the incomes at page
        // 1.
        QCOMPARE(rig.filter().state().incomePage, 1);
        // The last page starts at index 40, so its five rows are entries 141 to 145, and the first
        // two are the ones opened below.
        QCOMPARE(table->model()->rowCount(), 5);
        QVERIFY(!table->pager()->nextButton()->isEnabled());
        table->list()->setFocus();
        table->list()->setCurrentIndex(table->model()->index(0));
        QTest::keyClick(table->list(), Qt::Key_Return);
        const QRect second = table->list()->visualRect(table->model()->index(1));
        // Item views take mouse events on their viewport, whose coordinates visualRect also uses,
        // so the click goes there and not to the list itself.
        QTest::mouseClick(table->list()->viewport(), Qt::LeftButton, {}, second.center());
        rig.settle();
        QCOMPARE(rig.opened->calls, (QStringList{u"detail expense 141"_s, u"detail expense 142"_s}));
        // The incomes tab holds a single page: no pager.
        QVERIFY(!page->table(true)->pager()->isVisibleTo(page->table(true)));
    }

    void theRefreshKeepsTheChoices() {
        PageRig rig;
        CashRegisterPage* page = rig.showPage(1);
        rig.filter().setPage(true, 2);
        rig.filter().setPaymentGroup(u"other"_s);
        rig.settle();
        // Taken once both changes have settled, so the comparison covers whatever page and group
        // the filter holds by then.
        const KassaFilter chosen = rig.filter().state();
        const int lists = rig.count(kassapagetest::incomesRoute);
        const int balances = rig.count(kassapagetest::expensesBalanceRoute);
        QTest::mouseClick(page->refreshButton(), Qt::LeftButton);
        rig.settle();
        // The refresh has to leave the whole filter equal and the tab open while still asking once
        // more for the list and the balance.
        QCOMPARE(rig.filter().state(), chosen);
        QVERIFY(page->incomesOpen());
        QCOMPARE(rig.count(kassapagetest::incomesRoute), lists + 1);
        QCOMPARE(rig.count(kassapagetest::expensesBalanceRoute), balances + 1);
    }
};

// The moc include has to stay below the class: Q_OBJECT is used in a source file, so the generated
// code needs the definition above it.
BEXLORA_TEST(CashRegisterPageTest)
#include "kassa_page_test.moc"
