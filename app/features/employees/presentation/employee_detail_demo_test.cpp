// The road a new user walks on one employee's page of the demo service: from "Sotuvchilar" to
// Aziz, his dollars, an income, a payout taken from the cash register and found there, a monthly
// salary on the 5th with a reminder every 3 days, a transaction deleted, and the employee
// deleted. The page (light and dark) and its dialogs are saved as pictures
// (build/screenshots/employee_detail_*.png).
#include "core/network/settled_write.h"
#include "core/state/container.h"
#include "core/storage/local_storage_provider.h"
#include "core/storage/unsettled_writes.h"
#include "devserver/demo/employees.h"
#include "devserver/demo/world.h"
#include "features/cash_register/cash_register_controller.h"
#include "features/employees/employees_routes.h"
#include "features/employees/presentation/employee_balance_card.h"
#include "features/employees/presentation/employee_detail_page.h"
#include "features/employees/presentation/employee_transaction_row_delegate.h"
#include "features/employees/presentation/employee_transactions_model.h"
#include "features/employees/presentation/employees_list_model.h"
#include "features/employees/presentation/employees_page.h"
#include "features/employees/presentation/employees_pages_test_support.h"
#include "router/route.h"
#include "shared/format/display_text.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/table_header_row.h"
#include "shared/widgets/unsettled_writes_band.h"
#include "testkit/lost_answer.h"
#include "testkit/painted_text.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"
#include "theme/app_theme.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPlainTextEdit>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace employeestest;
using namespace employees;

namespace {

// The demo's owner is signed in and his shop selected before a page is built, because the page's
// providers start from both. `page` stays null until a test sets it, and `chip()` and `rowWhere()`
// go through it without a check, so build the page first.
struct RoadUi : UiRig {
    explicit RoadUi(QSize size = {1280, 800}) : UiRig("OWNER", u"OWNER"_s, true, size) {
        rig.signIn(devserver::demoUserId);
        rig.selectShop(devserver::demoOwnedShopId);
    }
    // QVERIFY leaves only this helper: a picture that could not be saved marks the test as failed,
    // but the steps of the caller go on.
    void shot(const QString& name) { QVERIFY(!testkit::saveScreenshot(host.window.get(), name).isEmpty()); }
    // Looks in the dialog open at this moment; callers pass an object name such as saveButton or a
    // label such as O'chirish. A missing button gives false instead of a click, so the caller's
    // QVERIFY names the step that broke.
    bool press(const QString& key) {
        QAbstractButton* b = overlaytest::button(dialog(), key);
        if (!b) return false;
        b->click();
        settle();
        return true;
    }
    // Compares with the text on the chip, which the page puts in capitals, so ask for "USD" and
    // not "usd". Null when there is no such chip, which includes a page with fewer than two
    // currencies to choose from: it makes no chips at all.
    AppButton* chip(const QString& code) const {
        for (AppButton* c : page->currencyChips())
            if (c->text() == code) return c;
        return nullptr;
    }
    // Searches the model and not the painted rows, so a row scrolled out of sight is found too. It
    // gives the first match or -1; the waits below use >= 0 for "has appeared" and < 0 for "is
    // gone".
    int rowWhere(const std::function<bool(const EmployeeTransactionItem&)>& pred) const {
        const QList<EmployeeTransactionItem>& items = page->transactionsModel()->items();
        for (int i = 0; i < items.size(); ++i)
            if (pred(items.at(i))) return i;
        return -1;
    }
    EmployeeDetailPage* page = nullptr;
};

}  // namespace

class EmployeeDetailDemoTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Runs after each test and each data row, also after one that stopped at a failed check. Theme
    // and language belong to the whole process: a run that ended in dark or in Russian would
    // otherwise break the Uzbek texts the next one compares.
    void cleanup() {
        AppTheme::apply(Brightness::Light);
        l10n::setLanguage(u"uz");
    }

    void theRoad() {
        RoadUi ui;
        // From the list: the row opens his page with the row's employee.
        auto* list = ui.host.setContent(new EmployeesPage(ui.container()));
        // The rows come from the service, so the list has to load before it is searched.
        ui.settle();
        int row = -1;
        for (int i = 0; i < list->model()->rowCount(); ++i)
            if (list->model()->employees().at(i).name == u"Aziz Karimov") row = i;
        QVERIFY(row >= 0);
        // An item view takes its mouse events on the viewport, and visualRect() is in the
        // viewport's coordinates, so both the target and the point must come from there.
        QTest::mouseClick(list->list()->viewport(), Qt::LeftButton, {},
                          list->list()->visualRect(list->model()->index(row)).center());
        ui.settle();
        // The click only leaves a record with the test's navigator. The test then plays the router
        // itself: it builds the match from the recorded location and extra and lets the route make
        // the page.
        QCOMPARE(ui.nav.calls.size(), size_t(1));
        const testkit::NavCall opened = ui.nav.calls.back();
        delete list;
        // The detail page must stay second in the list of routes; with another order the cast
        // below gives null and the check after it stops the test.
        const RouteDef detail = employeesRoutes().at(1);
        RouteMatch m;
        m.pattern = detail.pattern;
        m.path = opened.location;
        // The id is the last segment of the path: a location ending in "/7" gives "7".
        m.params.insert(u"id"_s, opened.location.section(u'/', -1));
        m.extra = opened.extra;
        ui.page = ui.host.setContent(qobject_cast<EmployeeDetailPage*>(detail.build(ui.container(), m)));
        QVERIFY(ui.page);
        // Has to stand before settle(): once the employee is loaded the title would read the same,
        // and the check would no longer prove that the row's employee was used.
        QCOMPARE(ui.page->titleLabel()->text(), u"Aziz Karimov"_s);  // at once, from the row
        ui.settle();
        // The button is shown only for a loaded employee and a user who may manage him, so this
        // also proves that loading has ended well.
        QVERIFY(ui.page->editButton()->isVisibleTo(ui.page));
        ui.shot(u"employee_detail_page_light"_s);
        // The same live page is switched, not built anew, so the picture also shows whether its
        // widgets follow a change of theme. Light is put back before the dialogs are pictured.
        AppTheme::apply(Brightness::Dark);
        ui.settle();
        ui.shot(u"employee_detail_page_dark"_s);
        AppTheme::apply(Brightness::Light);
        ui.settle();

        // His dollars, and an income in them.
        QVERIFY(ui.chip(u"USD"_s));
        // The choice changes the page's key, and with it the balance, the history and the currency
        // in which the tiles record, so the income below is in dollars.
        ui.chip(u"USD"_s)->click();
        ui.settle();
        QCOMPARE(ui.page->currencyId(), devserver::demoDollarId);
        // The starting point for the sum after the save: here an income lowers the shown balance,
        // so -200 with 150 earned becomes -350.
        QCOMPARE(ui.page->balanceCard()->balanceText(), u"-200 USD"_s);
        QTest::mouseClick(ui.page->earnedTile(), Qt::LeftButton);
        ui.settle();
        QVERIFY(ui.dialog());
        QTest::keyClicks(ui.dialog()->findChild<QLineEdit*>(u"amountField"_s), u"150"_s);
        ui.shot(u"employee_detail_income_dialog"_s);
        QVERIFY(ui.press(u"saveButton"_s));
        // Saving and the reload after it take several turns of the event loop, so the balance is
        // awaited rather than compared at once.
        QVERIFY(ui.runUntil([&] { return ui.page->balanceCard()->balanceText() == u"-350 USD"; }));

        // Back to so'm: a payout taken from the cash register.
        ui.chip(u"UZS"_s)->click();
        ui.settle();
        QTest::mouseClick(ui.page->paidTile(), Qt::LeftButton);
        ui.settle();
        // The box is there only for a payout, and only when the loaded history says that this
        // employee may be paid from the register; the last test covers the other case.
        auto* deduct = ui.dialog()->findChild<QCheckBox*>(u"deductFromCash"_s);
        QVERIFY(deduct);
        QCOMPARE(deduct->text(), u"Kassadan ayirish"_s);
        deduct->click();
        QTest::keyClicks(ui.dialog()->findChild<QLineEdit*>(u"amountField"_s), u"250000"_s);
        ui.dialog()->findChild<QPlainTextEdit*>(u"descriptionField"_s)->setPlainText(u"Mart avansi"_s);
        ui.shot(u"employee_detail_payout_dialog"_s);
        QVERIFY(ui.press(u"saveButton"_s));
        // Waits for the note and the flag together: a payout saved without the tick would have the
        // note alone and time out here.
        QVERIFY(ui.runUntil([&] {
            return ui.rowWhere([](const EmployeeTransactionItem& t) {
                return t.description == u"Mart avansi"_s && t.deductFromCash;
            }) >= 0;
        }));
        // The cash register lists it among its expenses.
        const KassaPage expenses = ui.rig.tc->waitForSettled(kassaListProvider(false)).value();
        // The register puts the employee's name and the note into one description, hence
        // contains(). The amount is matched as well, so that another expense of his cannot pass
        // for this one.
        QVERIFY(std::any_of(expenses.items.begin(), expenses.items.end(), [](const KassaTransaction& t) {
            return t.description.contains(u"Aziz Karimov"_s) && t.description.contains(u"Mart avansi"_s) &&
                   t.amount == 250000;
        }));

        // A monthly salary on the 5th with a reminder every 3 days.
        QTest::mouseClick(ui.page->salaryCard(), Qt::LeftButton);
        // The page fetches the salaries anew before it opens this dialog, so the dialog itself is
        // awaited.
        QVERIFY(ui.runUntil([&] { return ui.dialog() != nullptr; }));
        ui.settle();
        OverlayDialog* salary = ui.dialog();
        QCOMPARE(salary->findChild<QLineEdit*>(u"salaryAmountField"_s)->text(), u"3000000"_s);
        // The field opens with the saved 3000000; keys typed without clearing it would be added to
        // that figure.
        salary->findChild<QLineEdit*>(u"salaryAmountField"_s)->clear();
        QTest::keyClicks(salary->findChild<QLineEdit*>(u"salaryAmountField"_s), u"3500000"_s);
        // Day and reminder are found by object name, which does not change with the language.
        salary->findChild<AppButton*>(u"day_5"_s)->click();
        salary->findChild<AppButton*>(u"reminder_3"_s)->click();
        ui.shot(u"employee_detail_salary_dialog"_s);
        QVERIFY(ui.press(u"saveButton"_s));
        // The new text comes with the reloaded salaries, while isOpeningSalary() falls only once
        // the dialog's coroutine has ended. Both are awaited, so that the card is ready for use
        // again.
        QVERIFY(ui.runUntil([&] {
            return ui.page->salaryCardText() == u"3 500 000 UZS · Har oyning 5-kuni"_s && !ui.page->isOpeningSalary();
        }));
        QVERIFY(ui.toasts().contains(u"Maosh saqlandi"_s));

        // A transaction deleted: the payout, which leaves the cash register with it.
        const int payout =
            ui.rowWhere([](const EmployeeTransactionItem& t) { return t.description == u"Mart avansi"_s; });
        // A row of -1 would make an invalid index below, and the click would go astray.
        QVERIFY(payout >= 0);
        QListView* table = ui.page->transactionsList();
        const QRect at = table->visualRect(ui.page->transactionsModel()->index(payout));
        // The row must be in view before its delete button is worked out: scrolling moves the row
        // within the viewport, and only a rectangle taken afterwards tells where to click.
        table->scrollTo(ui.page->transactionsModel()->index(payout));
        // The page tells "delete" from "show details" by the place of the click alone, so it has
        // to land inside the delegate's delete rectangle.
        QTest::mouseClick(
            table->viewport(), Qt::LeftButton, {},
            EmployeeTransactionRowDelegate::deleteRect(table->visualRect(ui.page->transactionsModel()->index(payout)))
                .center());
        (void)at;
        ui.settle();
        ui.shot(u"employee_detail_delete_transaction"_s);
        // Found by its Uzbek label, so this step depends on the language that cleanup() restores.
        QVERIFY(ui.press(u"O'chirish"_s));
        QVERIFY(ui.runUntil([&] {
            return ui.rowWhere([](const EmployeeTransactionItem& t) { return t.description == u"Mart avansi"_s; }) < 0;
        }));
        // The register's list was already read above and is kept by its provider; without this the
        // second read could give back the list that still holds the payout.
        ui.container().invalidate(kassaListProvider);
        const KassaPage after = ui.rig.tc->waitForSettled(kassaListProvider(false)).value();
        QVERIFY(std::none_of(after.items.begin(), after.items.end(),
                             [](const KassaTransaction& t) { return t.description.contains(u"Mart avansi"_s); }));

        // The employee deleted: back to the list.
        ui.page->deleteButton()->click();
        ui.settle();
        QVERIFY(ui.press(u"O'chirish"_s));
        // The first recorded call was the click on the list's row, so leaving the page makes the
        // second.
        QVERIFY(ui.runUntil([&] { return ui.nav.calls.size() == 2; }));
        QCOMPARE(ui.nav.moves().last(), u"replace /employees"_s);
        QCOMPARE(ui.toasts().last(), u"Xodim o'chirildi"_s);
    }

    // Whatever became of a payout's answer, once the owner did what the dialog offered his history
    // holds it once, and the screen said which.
    void aLostAnswerRecordsThePayoutOnce_data() { testkit::addLostAnswerRows(); }
    // Runs once for each row of lost answers: `fault` says how the POST goes wrong, `checkFails`
    // whether reading the history afterwards fails too, and `settled` in which state the write has
    // to end. The dialog is driven to its end, and then the service, the toasts and the page are
    // compared with that state.
    void aLostAnswerRecordsThePayoutOnce() {
        QFETCH(int, fault);
        QFETCH(bool, checkFails);
        QFETCH(int, settled);
        const auto state = WriteState(settled);
        RoadUi ui;
        // Built without an employee handed over, so whatever the header shows has come from the
        // service.
        ui.page = ui.host.setContent(new EmployeeDetailPage(ui.container(), devserver::demoFirstEmployeeId, {}));
        ui.settle();
        testkit::FakeService& service = ui.rig.service;
        // Counts by asking the repository for the history, not by reading the page's rows: a list
        // that was not refreshed could hide a second payout.
        const auto made = [&] {
            const auto history = ui.rig.run(ui.rig.repo().getTransactionHistory(
                ui.page->currencyId(), devserver::demoFirstEmployeeId, devserver::demoOwnedShopId));
            int n = 0;
            for (const EmployeeTransactionItem& t : history->data().transactions)
                n += t.description == u"Qishki avans"_s ? 1 : 0;
            return n;
        };
        // Planted only after the page has settled, so that the payout is the request that meets
        // the fault.
        testkit::plantLostAnswer(service, "POST", addTxnRoute, fault);
        // The check waits on the service's clock, so that the dialog can be seen while it runs; the
        // client's retries fail too.
        if (checkFails) service.sequence("GET", historyRoute, {Reply::empty(503).after(5000), Reply::empty(503)});
        // The page has already read the history to show it, so the check is recognised by one read
        // more than this.
        const int reads = service.count("GET", historyRoute);

        QTest::mouseClick(ui.page->paidTile(), Qt::LeftButton);
        ui.settle();
        // The dialog may close and destroy its children while the test waits. QPointer turns null
        // then, and the conditions below can ask without touching a dead widget.
        QPointer<OverlayDialog> d = ui.dialog();
        QVERIFY(d);
        QTest::keyClicks(d->findChild<QLineEdit*>(u"amountField"_s), u"125000"_s);
        d->findChild<QPlainTextEdit*>(u"descriptionField"_s)->setPlainText(u"Qishki avans"_s);
        QPointer<AppButton> save = d->findChild<AppButton*>(u"saveButton"_s);
        QPointer<QLabel> note = d->findChild<QLabel*>(u"writeNote"_s);
        save->click();
        if (checkFails) {
            // Exactly one more read has arrived, and its answer is held back for 5000 ms of the
            // service's clock, so the dialog stands still in the middle of its check.
            QVERIFY(ui.runUntil([&] { return service.count("GET", historyRoute) == reads + 1; }));
            // While the check runs neither the button nor the fields may be used: a second save
            // could record the payout twice, and a changed amount would no longer be the one being
            // checked.
            QVERIFY(!save->isEnabled());
            QVERIFY(!d->findChild<QLineEdit*>(u"amountField"_s)->isEnabled());
            QVERIFY(!d->findChild<QPlainTextEdit*>(u"descriptionField"_s)->isEnabled());
            QVERIFY(note && note->isVisible());
            QCOMPARE(note->text(), settlingWriteMessage());
            // Lets the held answer, a 503, go out.
            ui.rig.serviceClock.advance(5000);
        }
        // Three ways to an end: the dialog has closed, its button is gone with it, or the button
        // is enabled again because the dialog offers to save once more.
        QVERIFY(ui.runUntil([&] { return !ui.dialog() || !save || save->isEnabled(); }));
        // The fault is over: the demo answers whatever comes next.
        service.removeRoute("POST", addTxnRoute);
        service.removeRoute("GET", historyRoute);
        // Taken before the second save, as is the note's text: afterwards the dialog is closed and
        // neither could be read.
        const bool offered = ui.dialog() && save && save->isEnabled();
        const QString shown = note && note->isVisible() ? note->text() : QString();
        if (offered) {
            save->click();
            QVERIFY(ui.runUntil([&] { return !ui.dialog() || !save || save->isEnabled(); }));
        }
        QCOMPARE(made(), 1);
        // Two requests are right only where the first recorded nothing: the second one then makes
        // the single record. In the other states another POST would be a duplicate.
        QCOMPARE(service.count("POST", addTxnRoute), offered ? 2 : 1);

        // found closes as a save does; not made says so and offers to save; unsettled closes.
        QCOMPARE(offered, state == WriteState::notMade);
        if (offered) QCOMPARE(shown, settledWriteMessage(WriteState::notMade));
        QVERIFY(!ui.dialog());
        // After "not made" the second save succeeds and reports as an ordinary one; the other two
        // states have a message of their own.
        const QString told = state == WriteState::notMade ? u"Tranzaksiya saqlandi"_s : settledWriteMessage(state);
        QVERIFY2(ui.toasts().contains(told), qPrintable(ui.toasts().join(u" | "_s)));
        // An unsettled write passes at once, since nothing has confirmed the payout and the list
        // need not show it yet.
        QVERIFY(ui.runUntil([&] {
            return ui.rowWhere([](const EmployeeTransactionItem& t) { return t.description == u"Qishki avans"_s; }) >=
                       0 ||
                   state == WriteState::unsettled;
        }));

        // His page keeps what could not be checked until a check finds it.
        UnsettledWritesBand* band = ui.page->findChild<UnsettledWritesBand*>();
        QVERIFY(band);
        QCOMPARE(band->isVisibleTo(ui.page), state == WriteState::unsettled);
        // What follows is about a write still waiting in the band, so the other states end here.
        if (state != WriteState::unsettled) return;
        QCOMPARE(band->rowLabels().size(), 1);
        // The row names the employee, the signed amount and the note, so a payout of 125000 reads
        // -125 000 UZS. Only the start is compared, which leaves room for more text after it.
        QVERIFY2(band->rowLabels().front()->text().startsWith(u"Aziz Karimov · -125 000 UZS · Qishki avans"_s),
                 qPrintable(band->rowLabels().front()->text()));
        // The planted routes are gone by now, so this check reads the real history and finds the
        // payout.
        band->checkButtons().front()->click();
        QVERIFY(ui.runUntil([&] { return !band->isVisibleTo(ui.page); }));
        QVERIFY(ui.toasts().contains(settledWriteMessage(WriteState::found)));
        QVERIFY(ui.runUntil([&] {
            return ui.rowWhere([](const EmployeeTransactionItem& t) { return t.description == u"Qishki avans"_s; }) >=
                   0;
        }));
        // Asked of the storage itself: a hidden band alone would not prove that the kept entry was
        // removed.
        QVERIFY(readUnsettledWrites(ui.container().read(localStorageProvider), employeeSalaryFamily,
                                    devserver::demoOwnedShopId)
                    .isEmpty());
        // The check only reads. The history still holds one payout, and no second POST was sent
        // for it.
        QCOMPARE(made(), 1);
        QCOMPARE(service.count("POST", addTxnRoute), 1);
    }

    // After a payout of 500 000 the history shows every row's type, amount, date and user whole,
    // and its heads uncut, at the smallest window and a common laptop's, in both languages; only
    // the description may give way.
    void theHistoryShowsItsFiguresWhole_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("language");
        // Two sizes by two languages make four rows, named like "1024x640 uz".
        for (const QSize window : {QSize(1024, 640), QSize(1280, 800)})
            for (const QString& language : {u"uz"_s, u"ru"_s})
                QTest::newRow(qPrintable(u"%1x%2 %3"_s.arg(window.width()).arg(window.height()).arg(language)))
                    << window << language;
    }
    void theHistoryShowsItsFiguresWhole() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        // Set before the page is built, so that its texts and the widths measured from them are in
        // this language from the start.
        l10n::setLanguage(language);
        RoadUi ui(testkit::pageSizeIn(window));
        ui.page = ui.host.setContent(new EmployeeDetailPage(ui.container(), devserver::demoFirstEmployeeId, {}));
        ui.settle();
        QTest::mouseClick(ui.page->paidTile(), Qt::LeftButton);
        ui.settle();
        QVERIFY(ui.dialog());
        QTest::keyClicks(ui.dialog()->findChild<QLineEdit*>(u"amountField"_s), u"500000"_s);
        QVERIFY(ui.press(u"saveButton"_s));
        // The row is known by its amount, as this payout is saved without a note.
        QVERIFY(ui.runUntil(
            [&] { return ui.rowWhere([](const EmployeeTransactionItem& t) { return t.amount == 500000; }) >= 0; }));
        // The row is in the model before it is laid out and drawn, and both the picture and the
        // painted texts need the drawn state.
        ui.settle();
        ui.shot(u"employee_detail_history_%1_%2"_s.arg(window.width()).arg(language));

        auto* heads = ui.page->findChild<TableHeaderRow*>();
        QVERIFY(heads);
        QVERIFY2(testkit::textFitProblems(heads).isEmpty(), qPrintable(testkit::textFitProblems(heads).join(u"; "_s)));
        QListView* list = ui.page->transactionsList();
        QStringList painted;
        // Collects the strings as they were actually drawn: a text cut with an ellipsis differs
        // from the whole one, and the search for the whole one then fails.
        for (const testkit::PaintedText& t : testkit::paintedTexts(list->viewport())) painted << t.text;
        int checked = 0;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex i = list->model()->index(row, 0);
            const QRect at = list->visualRect(i);
            // Rows cut off by the edge of the viewport are left out, since they may not be painted
            // in full.
            if (at.top() < 0 || at.bottom() > list->viewport()->height()) continue;
            ++checked;
            for (const int role :
                 {int(EmployeeTransactionsModel::TypeTextRole), int(EmployeeTransactionsModel::AmountTextRole),
                  int(EmployeeTransactionsModel::UserRole)}) {
                const QString whole = format::displayText(i.data(role).toString());
                QVERIFY2(painted.contains(whole), qPrintable(whole + u" in "_s + painted.join(u" | "_s)));
            }
            // The date on one line, or the day above the time.
            const QString when = i.data(EmployeeTransactionsModel::DateRole).toString();
            // The date text is split at its first space: the part before it is the day, the rest
            // the time. Either the whole string or both parts must be among the painted ones.
            QVERIFY2(painted.contains(when) ||
                         (painted.contains(when.section(u' ', 0, 0)) && painted.contains(when.section(u' ', 1))),
                     qPrintable(when + u" in "_s + painted.join(u" | "_s)));
        }
        // Without this the test would pass when each row was skipped and nothing had been
        // compared.
        QVERIFY(checked > 0);
    }

    // Sardor may not be paid from the cash register: no tick box for him.
    void anEmployeeNotPaidFromTheRegister() {
        RoadUi ui;
        // The id is counted from the first demo employee; the title below confirms that it is the
        // one meant.
        ui.page = ui.host.setContent(new EmployeeDetailPage(ui.container(), devserver::demoFirstEmployeeId + 4, {}));
        ui.settle();
        QCOMPARE(ui.page->titleLabel()->text(), u"Sardor Aliyev"_s);
        QTest::mouseClick(ui.page->paidTile(), Qt::LeftButton);
        ui.settle();
        QVERIFY(ui.dialog());
        // The dialog has to be there first, or a missing box would prove nothing. The box must be
        // absent altogether, not merely disabled.
        QVERIFY(!ui.dialog()->findChild<QCheckBox*>(u"deductFromCash"_s));
    }
};

BEXLORA_TEST(EmployeeDetailDemoTest)
#include "employee_detail_demo_test.moc"
