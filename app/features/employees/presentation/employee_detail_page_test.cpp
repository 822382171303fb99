/*
 * Drives the employee page against scripted service answers and checks what its widgets show,
 * which dialogs open and which requests go out. The small JSON builders make the answers, and
 * DetailUi registers a default set of them before a page exists, so a test replaces an answer
 * first and then calls open(). After that a test acts through the page's accessors, lets the
 * pending work finish with settle() or runUntil(), and compares texts, visibility and request
 * counts. Delayed answers wait on the rig's service clock, which a test advances by hand to look
 * at the page while a load is still running.
 */
#include "features/employees/presentation/employee_detail_page.h"

#include "core/state/container.h"
#include "features/employees/employees_routes.h"
#include "features/employees/presentation/employee_balance_card.h"
#include "features/employees/presentation/employee_transactions_model.h"
#include "features/employees/presentation/employees_pages_test_support.h"
#include "router/route.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/switch_toggle.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "theme/app_colors.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QListView>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace employeestest;
using namespace employees;

namespace {

// Builds one transaction row. A missing description or user is sent as an explicit JSON null
// rather than left out, which is the case the page renders as a dash. The time is fixed, so the
// date text can be compared exactly.
Json txn(qint64 id, const char* type, double amount, bool deducted = false, const char* description = nullptr,
         const char* user = nullptr) {
    Json t{{"transaction_id", id},
           {"type", type},
           {"amount", amount},
           {"deduct_from_cash", deducted},
           {"created_at", "2025-03-01T10:05:00"}};
    t["description"] = description ? Json(description) : Json(nullptr);
    t["user_name"] = user ? Json(user) : Json(nullptr);
    return t;
}

// The totals stay 500 and 350 whatever balance is passed, so a test can vary the balance alone;
// only the default 150 agrees with 500 - 350. Without a transactions argument the list is empty.
Json history(double balance, Json transactions = Json::array(), const char* code = "UZS") {
    return Json{{"data",
                 {{"total_earned", 500},
                  {"total_paid", 350},
                  {"balance", balance},
                  {"currency_code", code},
                  {"can_deduct_from_cash", true},
                  {"transactions", std::move(transactions)}}}};
}

// Three currencies are listed in each answer, with 1 as the main one, and the argument decides
// which of them are enabled. The code of currency 2 is lower case on purpose for the checks: its
// chip is expected to read "USD".
Json shopCurrencies(Json enabledIds) {
    return Json{{"data",
                 {{"enabled_currency_ids", std::move(enabledIds)},
                  {"currencies", Json::array({Json{{"id", 1}, {"code", "UZS"}, {"name", "So'm"}, {"is_main", true}},
                                              Json{{"id", 2}, {"code", "usd"}, {"name", "Dollar"}},
                                              Json{{"id", 3}, {"code", "EUR"}, {"name", "Yevro"}}})}}}};
}

// Employee 17 with his own currency list swapped in. JSON null is a valid argument and stands for
// an employee who has no list of his own, which differs from an empty array.
Json employeeWith(Json enabledIds) {
    Json e = employeeJson(17, "Ali Valiyev", 0, "+998901234567");
    e["enabled_currency_ids"] = std::move(enabledIds);
    return Json{{"employee", e}};
}

// One rig with one page for employee 17. The default is an owner with currencies 1 and 2 enabled
// for both shop and employee, one income of 500, one expense of 350 taken from cash, and no salary
// set. The helpers that read the page dereference the page pointer, so it must be set first, by
// open() or by hand.
struct DetailUi : UiRig {
    explicit DetailUi(const char* role = "OWNER", QString accountType = u"OWNER"_s) : UiRig(role, accountType) {
        rig.service.reply("GET", employeeRoute, Reply::json(200, employeeWith(Json::array({1, 2}))));
        rig.service.reply("GET", historyRoute,
                          Reply::json(200, history(150, Json::array({txn(5, "kirim", 500, false, "Avans", "Vali"),
                                                                     txn(6, "chiqim", 350, true)}))));
        rig.service.reply("GET", salariesRoute, Reply::json(200, Json{{"data", Json::array()}}));
        rig.service.reply("GET", currenciesRoute, Reply::json(200, shopCurrencies(Json::array({1, 2}))));
    }
    // Returns after settling, so answers without a delay have already reached the widgets. A test
    // that needs the page in the middle of a load has to host it itself instead.
    EmployeeDetailPage* open(std::optional<Employee> initial = std::nullopt) {
        page = host.setContent(new EmployeeDetailPage(container(), 17, std::move(initial)));
        settle();
        return page;
    }
    // Visibility is asked relative to the page, so the result depends on the page's own show and
    // hide calls and not on whether the window is on screen. A null widget counts as not visible.
    bool visible(QWidget* w) const { return w && w->isVisibleTo(page); }
    // The checked chip gets a trailing star, so one list comparison covers the order, the texts
    // and the selection: "UZS*", "USD" means that UZS is chosen.
    QStringList chips() const {
        QStringList out;
        for (AppButton* c : page->currencyChips()) out << c->text() + (c->isChecked() ? u"*"_s : QString());
        return out;
    }
    QList<bool> deletable() const {
        QList<bool> out;
        for (int i = 0; i < page->transactionsModel()->rowCount(); ++i)
            out << page->transactionsModel()->isDeletable(i);
        return out;
    }
    // The count covers the whole life of the rig, including the first load, so a test that looks
    // for a new request takes the number beforehand and compares with it.
    int count(const QString& route) const { return rig.service.count("GET", route); }

    EmployeeDetailPage* page = nullptr;
};

}  // namespace

class EmployeeDetailPageTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the first test function, so the application is prepared before
    // a widget is created.
    void initTestCase() { widgettest::prepareApplication(); }

    void anOwnerSeesEverything() {
        DetailUi ui;
        ui.open();
        QCOMPARE(ui.page->titleLabel()->text(), u"Ali Valiyev"_s);
        QCOMPARE(ui.page->phoneLabel()->text(), u"+998901234567"_s);
        QVERIFY(ui.visible(ui.page->editButton()) && ui.visible(ui.page->deleteButton()));
        QVERIFY(ui.visible(ui.page->actionsRow()));
        QCOMPARE(ui.page->salaryCardText(), u"Maosh belgilanmagan"_s);
        QCOMPARE(ui.chips(), (QStringList{u"UZS*"_s, u"USD"_s}));
        EmployeeTransactionsModel* model = ui.page->transactionsModel();
        // The tester checks the model's consistency as it is used and, in this mode, reports a
        // violation as a failure of the running test.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model->rowCount(), 2);
        const auto at = [&](int row, int role) { return model->index(row).data(role).toString(); };
        // The sign comes from the type and not from the amount, which is positive in both rows:
        // "kirim" 500 gives "+500 UZS" and "chiqim" 350 gives "-350 UZS".
        QCOMPARE(at(0, EmployeeTransactionsModel::AmountTextRole), u"+500 UZS"_s);
        QCOMPARE(at(1, EmployeeTransactionsModel::AmountTextRole), u"-350 UZS"_s);
        QCOMPARE(at(1, EmployeeTransactionsModel::DescriptionRole), u"—"_s);
        QCOMPARE(at(1, EmployeeTransactionsModel::UserRole), u"—"_s);
        QCOMPARE(at(0, EmployeeTransactionsModel::DateRole), u"01.03.2025 10:05"_s);
        QCOMPARE(ui.deletable(), (QList<bool>{true, true}));
        // No currency was picked in this test, so the page has to ask for the history in the
        // shop's main currency, id 1.
        QCOMPARE(ui.rig.queryOf("GET", historyRoute), QStringList{u"currency_id=1"_s});
        testkit::saveScreenshot(ui.host.window.get(), u"employee_detail_page"_s);
    }

    // Rows, tiles and the salary card answer the keyboard.
    void byKeyboard() {
        // Each dialog is dismissed with Escape before the next key is tried, so that ui.dialog()
        // can only find the one the latest key opened. Return on a row shows its details, Delete
        // asks for confirmation, and Return on a tile or on the salary card acts like a click.
        DetailUi ui;
        ui.open();
        QListView* list = ui.page->transactionsList();
        list->setFocus();
        list->setCurrentIndex(ui.page->transactionsModel()->index(0));
        QTest::keyClick(list, Qt::Key_Return);
        ui.settle();
        QVERIFY(ui.dialog());
        QCOMPARE(ui.dialog()->findChild<QLabel*>(u"dialogTitle"_s)->text(), u"+500 UZS"_s);
        QTest::keyClick(ui.dialog(), Qt::Key_Escape);
        ui.settle();
        QVERIFY(!ui.dialog());
        list->setFocus();
        list->setCurrentIndex(ui.page->transactionsModel()->index(1));
        QTest::keyClick(list, Qt::Key_Delete);
        ui.settle();
        QVERIFY(overlaytest::labelTexts(ui.dialog()).contains(u"Tranzaksiyani o'chirmoqchimisiz?"_s));
        QTest::keyClick(ui.dialog(), Qt::Key_Escape);
        ui.settle();
        ui.page->paidTile()->setFocus();
        QTest::keyClick(ui.page->paidTile(), Qt::Key_Return);
        ui.settle();
        QVERIFY(ui.dialog());
        QCOMPARE(ui.dialog()->findChild<QLabel*>(u"dialogTitle"_s)->text(), u"Chiqim qo'shish"_s);
        QVERIFY(ui.dialog()->findChild<QWidget*>(u"deductFromCash"_s));
        QTest::keyClick(ui.dialog(), Qt::Key_Escape);
        ui.settle();
        ui.page->salaryCard()->setFocus();
        QTest::keyClick(ui.page->salaryCard(), Qt::Key_Return);
        // The salary dialog appears only after a fresh read of the salaries, so the test waits for
        // it instead of expecting it right after the key.
        QVERIFY(ui.runUntil([&] { return ui.dialog() != nullptr; }));
        QVERIFY(ui.dialog()->findChild<QWidget*>(u"employeeSalaryDialog"_s));
    }

    // The page shows the balance with its sign turned round. A positive 150 from the service is
    // money owed to the employee and reads "-150 UZS" in the error colour, while -150 reads "+150
    // UZS". Zero has no sign and a muted colour.
    void theBalance_data() {
        QTest::addColumn<double>("balance");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        QTest::newRow("owed to him") << 150.0 << u"-150 UZS"_s << AppColors::errorColor();
        QTest::newRow("he owes") << -150.0 << u"+150 UZS"_s << QColor::fromRgba(0xFF17B26A);
        QTest::newRow("square") << 0.0 << u"0 UZS"_s << AppColors::muted();
    }
    void theBalance() {
        QFETCH(double, balance);
        QFETCH(QString, text);
        QFETCH(QColor, color);
        DetailUi ui;
        ui.rig.service.reply("GET", historyRoute, Reply::json(200, history(balance)));
        ui.open();
        QCOMPARE(ui.page->balanceCard()->balanceText(), text);
        QCOMPARE(ui.page->balanceCard()->signColor(), color);
        // Earned and paid are the same in all three rows although the balance changes, so these
        // texts must come from the service's totals and not be worked out from the balance.
        QCOMPARE(ui.page->balanceCard()->earnedText(), u"500 UZS"_s);
        QCOMPARE(ui.page->balanceCard()->paidText(), u"350 UZS"_s);
        QCOMPARE(ui.page->transactionsModel()->rowCount(), 0);
    }

    // Two separate thresholds are covered. The row with its gear needs more than one currency
    // enabled in the shop; the chips need more than one visible for this employee. With the shop
    // at [1,2,3] and the employee at [1,3], the chips are UZS and EUR. The lists are held as JSON
    // text so that a row can also say null.
    void theCurrencyRow_data() {
        QTest::addColumn<QString>("shopEnabled");  // JSON
        QTest::addColumn<QString>("employeeIds");
        QTest::addColumn<bool>("row");
        QTest::addColumn<QStringList>("chips");
        QTest::newRow("one enabled: none") << u"[1]"_s << u"[1]"_s << false << QStringList();
        QTest::newRow("one of two visible: the gear alone") << u"[1,2]"_s << u"[1]"_s << true << QStringList();
        QTest::newRow("two visible") << u"[1,2,3]"_s << u"[1,3]"_s << true << QStringList{u"UZS*"_s, u"EUR"_s};
        QTest::newRow("no own list: the shop's") << u"[1,2]"_s << u"null"_s << true << QStringList{u"UZS*"_s, u"USD"_s};
    }
    void theCurrencyRow() {
        QFETCH(QString, shopEnabled);
        QFETCH(QString, employeeIds);
        QFETCH(bool, row);
        QFETCH(QStringList, chips);
        DetailUi ui;
        ui.rig.service.reply("GET", currenciesRoute,
                             Reply::json(200, shopCurrencies(Json::parse(shopEnabled.toStdString()))));
        ui.rig.service.reply("GET", employeeRoute,
                             Reply::json(200, employeeWith(Json::parse(employeeIds.toStdString()))));
        ui.open();
        QCOMPARE(ui.visible(ui.page->currencyRow()), row);
        QCOMPARE(ui.visible(ui.page->currenciesButton()), row);
        QCOMPARE(ui.chips(), chips);
    }

    // Without the shop's own list the catalogue serves, the shop's currency as the main one.
    void theCatalogueStandsIn() {
        // The shop list is empty here, so both catalogue entries come back as enabled and the
        // third argument, 2, marks the main one. The second entry has no name, and its name stays
        // empty instead of being filled from the code.
        const EmployeeCurrencySets sets = employeeCurrencySets(
            employees::ShopCurrencies{}, {Currency{1, u"So'm"_s, u"UZS"_s}, Currency{2, {}, u"USD"_s}}, 2);
        QCOMPARE(sets.mainId, std::optional<qint64>(2));
        QCOMPARE(sets.enabled.size(), 2);
        QVERIFY(sets.enabled.at(1).main && !sets.enabled.at(0).main);
        QCOMPARE(sets.enabled.at(1).name, QString());
        // A shop list with no main option takes the shop's currency as main.
        employees::ShopCurrencies own;
        own.currencies = {employees::ShopCurrencyOption{5, u"RUB"_s, {}, true, false}};
        // The main id is taken as given even when the shop's list does not contain it: the only
        // option is 5, yet the result is 1. Callers can't assume that the main id is among the
        // enabled options.
        QCOMPARE(employeeCurrencySets(own, {}, 1).mainId, std::optional<qint64>(1));
    }

    void choosingAChipShowsThatCurrency() {
        DetailUi ui;
        ui.open();
        const int histories = ui.count(historyRoute);
        // A click on the chosen chip must neither uncheck it nor load the history again, which is
        // why both the stars and the request count are compared.
        ui.page->currencyChips().at(0)->click();  // the one already chosen
        ui.settle();
        QCOMPARE(ui.chips(), (QStringList{u"UZS*"_s, u"USD"_s}));
        QCOMPARE(ui.count(historyRoute), histories);
        // The new answer is registered before the click, since the click itself starts the
        // request. Its balance of -20 reads "+20 USD", which shows that the code follows the
        // answer too.
        ui.rig.service.reply("GET", historyRoute, Reply::json(200, history(-20, Json::array(), "USD")));
        ui.page->currencyChips().at(1)->click();
        ui.settle();
        QCOMPARE(ui.page->currencyId(), 2);
        QCOMPARE(ui.chips(), (QStringList{u"UZS"_s, u"USD*"_s}));
        QCOMPARE(ui.rig.queryOf("GET", historyRoute), QStringList{u"currency_id=2"_s});
        QCOMPARE(ui.page->balanceCard()->balanceText(), u"+20 USD"_s);
    }

    // Managing employees brings the edit, delete, income and expense controls and the salary read.
    // Deleting a transaction taken from cash needs the cash right as well. Row 0 was not taken
    // from cash and row 1 was, so managing alone gives {true, false}.
    void rights_data() {
        QTest::addColumn<QString>("permissions");
        QTest::addColumn<bool>("manage");
        QTest::addColumn<QList<bool>>("deletable");
        QTest::newRow("view only") << uR"({"view-employees":true})"_s << false << QList<bool>{false, false};
        QTest::newRow("manage, no cash right")
            << uR"({"view-employees":true,"manage-employees":true})"_s << true << QList<bool>{true, false};
        QTest::newRow("manage and cash") << uR"({"manage-employees":true,"delete-cash-expense":true})"_s << true
                                         << QList<bool>{true, true};
    }
    void rights() {
        QFETCH(QString, permissions);
        QFETCH(bool, manage);
        QFETCH(QList<bool>, deletable);
        // The rights are granted before the page is built, so its first render already has to
        // respect them.
        DetailUi ui("SELLER", u"seller"_s);
        ui.rig.grant(Json::parse(permissions.toStdString()));
        ui.open();
        QVERIFY(ui.runUntil([&] { return ui.page->transactionsModel()->rowCount() == 2; }));
        ui.settle();
        QCOMPARE(ui.visible(ui.page->editButton()), manage);
        QCOMPARE(ui.visible(ui.page->deleteButton()), manage);
        QCOMPARE(ui.visible(ui.page->actionsRow()), manage);
        QCOMPARE(ui.deletable(), deletable);
        // Without the manage right the salaries must not even be requested; hiding the card alone
        // would not pass.
        QCOMPARE(ui.count(salariesRoute) > 0, manage);
        // Calling deleteRow directly goes past the list, so this checks that the method itself
        // refuses a row that may not be deleted. Row 1 is used because it is the one that depends
        // on the cash right.
        ui.page->deleteRow(1);
        ui.settle();
        QCOMPARE(ui.dialog() != nullptr, deletable.at(1));
    }

    void theSalaryCard() {
        DetailUi ui;
        ui.rig.service.reply("GET", salariesRoute,
                             Reply::json(200, Json{{"data", Json::array({Json{{"period", "monthly"},
                                                                              {"amount", 1500000},
                                                                              {"day_of_month", 5},
                                                                              {"is_active", false},
                                                                              {"currency_id", 1},
                                                                              {"currency_code", "UZS"}}})}}));
        ui.open();
        // The amount is grouped by thousands, the day comes from day_of_month 5, and the last part
        // appears because is_active is false.
        QCOMPARE(ui.page->salaryCardText(), u"1 500 000 UZS · Har oyning 5-kuni · Avtomatik yozish o‘chirilgan"_s);
        // Two quick taps: one fresh read, one dialog.
        const int before = ui.count(salariesRoute);
        // The 300 ms delay keeps the read unanswered until the clock is moved, so the second tap
        // falls while the first is still opening. The answer also differs from the one on the
        // card, which lets the dialog's text show which read it used.
        ui.rig.service.reply(
            "GET", salariesRoute,
            Reply::json(200, Json{{"data", Json::array({Json{{"period", "daily"},
                                                             {"amount", 2500},
                                                             {"currency_id", 1},
                                                             {"currency_code", "UZS"}}})}})
                .after(300));
        QTest::mouseClick(ui.page->salaryCard(), Qt::LeftButton);
        QTest::mouseClick(ui.page->salaryCard(), Qt::LeftButton);
        QVERIFY(ui.page->isOpeningSalary());
        QVERIFY(ui.runUntil([&] { return ui.count(salariesRoute) == before + 1; }));
        ui.rig.serviceClock.advance(300);
        QVERIFY(ui.runUntil([&] { return ui.dialog() != nullptr; }));
        ui.settle();
        // Checked again after settling, so a second read that was merely queued behind the first
        // would be caught as well.
        QCOMPARE(ui.count(salariesRoute), before + 1);
        int open = 0;
        // Dialogs that have finished may still be children of the window, so only the unfinished
        // ones are counted.
        for (OverlayDialog* d : ui.host.window->findChildren<OverlayDialog*>()) open += d->isFinished() ? 0 : 1;
        QCOMPARE(open, 1);
        // The dialog got what was read just now.
        QCOMPARE(ui.dialog()->findChild<QLabel*>(u"salarySummary"_s)->text(), u"2 500 UZS · Kunlik"_s);
        // The card stays blocked while the dialog is open and not just during the read: this tap
        // must not send another request. The flag is expected to drop after the dialog is
        // cancelled.
        QTest::mouseClick(ui.page->salaryCard(), Qt::LeftButton);
        QCOMPARE(ui.count(salariesRoute), before + 1);
        overlaytest::button(ui.dialog(), u"cancelButton"_s)->click();
        QVERIFY(ui.runUntil([&] { return !ui.page->isOpeningSalary(); }));
    }

    void aFailedSalaryReadSaysSo() {
        const QString toast = u"Server band"_s;
        DetailUi ui;
        ui.open();
        // The page has loaded normally before the failing answer is set, so the card already has a
        // text to keep. The failure has to show the service's message as a toast, open no dialog,
        // leave that text alone and clear the opening flag so that the card can be used again.
        ui.rig.service.reply("GET", salariesRoute, Reply::json(422, Json{{"message", "Server band"}}));
        QTest::mouseClick(ui.page->salaryCard(), Qt::LeftButton);
        QVERIFY(ui.runUntil([&] { return !ui.page->isOpeningSalary(); }));
        QCOMPARE(ui.toasts(), QStringList{toast});
        QVERIFY(!ui.dialog());
        QCOMPARE(ui.page->salaryCardText(), u"Maosh belgilanmagan"_s);
    }

    void theCurrenciesDialog_data() {
        QTest::addColumn<bool>("closeWithButton");
        QTest::addColumn<qint64>("after");
        QTest::newRow("closed: the first listed") << true << qint64(2);
        QTest::newRow("dismissed: kept") << false << qint64(3);
    }
    // Hiding the shown currency, the page moves only when the dialog is closed with its button;
    // either way it reloads.
    void theCurrenciesDialog() {
        QFETCH(bool, closeWithButton);
        QFETCH(qint64, after);
        DetailUi ui;
        ui.rig.service.reply("GET", currenciesRoute, Reply::json(200, shopCurrencies(Json::array({1, 2, 3}))));
        // The employee's list leaves out the shop's main currency 1, so the chips are USD and EUR
        // only, and 2 is the first one listed.
        ui.rig.service.reply("GET", employeeRoute, Reply::json(200, employeeWith(Json::array({2, 3}))));
        ui.rig.service.reply("GET", historyRoute, Reply::json(200, history(0)));
        ui.open();
        // The chosen currency lives in the container, keyed by employee, so setting it there has
        // to move the page just as a chip would.
        ui.container().notifier(employeeCurrencyProvider(17)).set(3);
        ui.settle();
        QCOMPARE(ui.chips(), (QStringList{u"USD"_s, u"EUR*"_s}));
        const int employees = ui.count(employeeRoute);
        ui.page->currenciesButton()->click();
        ui.settle();
        OverlayDialog* d = ui.dialog();
        QVERIFY(d);
        ui.rig.service.reply("PATCH", partyRoute,
                             Reply::json(200, Json{{"data", {{"enabled_currency_ids", Json::array({2})}}}}));
        // Switching off currency 3 hides the one being shown. The PATCH answers with [2], but the
        // employee GET still answers [2,3], so the reload is proved below by the request count and
        // not by the chips.
        d->findChild<QWidget*>(u"currencyRow_3"_s)->findChild<SwitchToggle*>(u"rowSwitch"_s)->click();
        ui.settle();
        if (closeWithButton)
            overlaytest::button(d, u"closeButton"_s)->click();
        else
            QTest::keyClick(d, Qt::Key_Escape);
        ui.settle();
        QCOMPARE(ui.page->currencyId(), after);
        QVERIFY(ui.count(employeeRoute) > employees);
    }

    // Where the page goes after a delete depends on the navigation stack. With a page below it
    // pops; opened directly there is nothing to pop, so it replaces itself with the list.
    void deletingTheEmployeeLeaves_data() {
        QTest::addColumn<bool>("below");
        QTest::addColumn<QStringList>("moves");
        QTest::newRow("opened directly") << false << QStringList{u"replace /employees"_s};
        QTest::newRow("from the list") << true << QStringList{u"<pop>"_s};
    }
    void deletingTheEmployeeLeaves() {
        QFETCH(bool, below);
        QFETCH(QStringList, moves);
        DetailUi ui;
        ui.nav.poppable = below;
        ui.rig.service.reply("DELETE", employeeRoute, Reply::empty(204));
        ui.open();
        ui.page->deleteButton()->click();
        ui.settle();
        overlaytest::button(ui.dialog(), u"O'chirish"_s)->click();
        // Navigation follows the DELETE request, so the test waits for the first recorded call
        // before comparing the moves.
        QVERIFY(ui.runUntil([&] { return !ui.nav.calls.empty(); }));
        QCOMPARE(ui.nav.moves(), moves);
    }

    void aFailedFirstLoadOffersARetry() {
        DetailUi ui;
        // Only the history fails here while the employee loads, and that is enough to put the
        // whole body on its error page. A retry with a good answer has to bring the content back.
        ui.rig.service.reply("GET", historyRoute, Reply::json(422, Json{{"message", "Xato"}}));
        ui.open();
        QCOMPARE(ui.page->body()->page(), AsyncStack::Page::Error);
        ui.rig.service.reply("GET", historyRoute, Reply::json(200, history(150)));
        ui.page->body()->errorView()->retryButton()->click();
        ui.settle();
        QCOMPARE(ui.page->body()->page(), AsyncStack::Page::Content);
        // A failed reload keeps what was shown.
        ui.rig.service.reply("GET", historyRoute, Reply::json(422, Json{{"message", "Xato"}}));
        ui.page->refreshButton()->click();
        ui.settle();
        QCOMPARE(ui.page->body()->page(), AsyncStack::Page::Content);
        QCOMPARE(ui.page->balanceCard()->balanceText(), u"-150 UZS"_s);
    }

    // The handed-over employee stands in until his own loads, but may not be edited.
    void theFirstData() {
        DetailUi ui;
        ui.rig.service.reply("GET", employeeRoute, Reply::json(200, employeeWith(Json::array({1}))).after(500));
        // The short name "Ali" differs from the loaded "Ali Valiyev", so the title tells which of
        // the two employees is on show.
        Employee first;
        first.id = 17;
        first.name = u"Ali"_s;
        ui.page = ui.host.setContent(new EmployeeDetailPage(ui.container(), 17, first));
        // Both requests must be out before the clock moves, so that the 500 ms delay is already
        // running on a waiting answer when it is advanced.
        QVERIFY(ui.runUntil([&] { return ui.count(employeeRoute) == 1 && ui.count(historyRoute) == 1; }));
        QCOMPARE(ui.page->titleLabel()->text(), u"Ali"_s);
        QVERIFY(!ui.visible(ui.page->editButton()));
        ui.rig.serviceClock.advance(500);
        QVERIFY(ui.runUntil([&] { return ui.page->titleLabel()->text() == u"Ali Valiyev"; }));
        QVERIFY(ui.visible(ui.page->editButton()));
    }

    // An id segment that is not plain decimal digits gives no page. "+17" is refused too, although
    // its value would be 17. Without a handed-over employee the title is a general one until the
    // load answers.
    void theRoute_data() {
        QTest::addColumn<QString>("segment");
        QTest::addColumn<bool>("extra");
        QTest::addColumn<QString>("title");  // empty: no page
        QTest::newRow("no extra") << u"17"_s << false << u"Xodim ma'lumotlari"_s;
        QTest::newRow("the row's employee") << u"17"_s << true << u"Ali"_s;
        QTest::newRow("not decimal") << u"abc"_s << false << QString();
        QTest::newRow("signed") << u"+17"_s << false << QString();
    }
    void theRoute() {
        QFETCH(QString, segment);
        QFETCH(bool, extra);
        QFETCH(QString, title);
        DetailUi ui;
        const QList<RouteDef> routes = employeesRoutes();
        // The route is taken by position, so the pattern is compared first; if the order of the
        // routes changes, the test stops there instead of building another page.
        const RouteDef& detail = routes.at(1);
        QCOMPARE(detail.pattern, u"/employees/:id"_s);
        RouteMatch m;
        m.pattern = detail.pattern;
        m.params.insert(u"id"_s, segment);
        Employee first;
        first.id = 17;
        first.name = u"Ali"_s;
        if (extra) m.extra = QVariant::fromValue(first);
        QWidget* built = detail.build(ui.container(), m);
        if (title.isEmpty()) {
            QVERIFY(!built);
            return;
        }
        // Before the loaders answer.
        auto* page = ui.host.setContent(qobject_cast<EmployeeDetailPage*>(built));
        QVERIFY(page);
        // Nothing has settled yet, so these checks see the page before its answers arrive. A
        // handed-over employee fills only the title; the body still has to show that it is
        // loading.
        QCOMPARE(page->employeeId(), 17);
        QCOMPARE(page->titleLabel()->text(), title);
        QCOMPARE(page->body()->page(), AsyncStack::Page::Loading);
        QVERIFY(ui.runUntil([&] { return page->titleLabel()->text() == u"Ali Valiyev"; }));
    }
};

// The test class has Q_OBJECT in a .cpp file, so the generated .moc has to be included after the
// class; without it the meta-object code would be missing at link time.
BEXLORA_TEST(EmployeeDetailPageTest)
#include "employee_detail_page_test.moc"
