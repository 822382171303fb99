/*
 * Drives the supplier dialog through its real widgets, with keys and clicks, against a scripted
 * service, and checks what it shows, what it sends and what its task returns. QuickSupplierFixture
 * signs in, selects a shop, scripts the replies, opens the dialog and keeps its answer; the tests
 * build on it and replace single replies where they need a failure or a delay. Time moves by hand:
 * one advance runs out the search pause, while the service clock releases replies that were given
 * a delay. Each step is followed by settle() before results are read, except where a test looks at
 * the state in between. One class covers finding and creating a supplier, the other the form,
 * saving and closing.
 */
#include "features/suppliers/presentation/supplier_quick_transaction_dialog.h"

#include "core/currency/widgets/currency_dropdown.h"
#include "core/permissions/capabilities.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/suppliers/presentation/supplier_pick_list_model.h"
#include "features/suppliers/suppliers_controller.h"
#include "features/suppliers/suppliers_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/pump.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using supplierstest::Reply;
using QuickStep = SupplierQuickTransactionDialog::Step;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

// A body as its text, for comparisons that show what differs.
QString quickJson(const Json& j) { return QString::fromStdString(j.dump()); }

// The list and the creation of a supplier share this route: GET lists, POST creates, so counts and
// bodies are asked for by method as well.
const QString quickListRoute = u"api/mobile/shops/{shop}/suppliers"_s;
// The direction is not part of the body; it shows in which of these two routes receives the POST.
const QString quickIncomeRoute = u"api/mobile/shops/{shop}/supplier-transactions/income"_s;
const QString quickExpenseRoute = u"api/mobile/shops/{shop}/supplier-transactions/expense"_s;

// Both parameters are taken by value, so the coroutine frame owns them and the target outlives a
// fixture that goes first. The outer optional stays empty until the dialog's task ends, which
// tells "still open" from "closed with false".
QCoro::Task<void> quickKeepAnswer(QCoro::Task<bool> task, std::shared_ptr<std::optional<bool>> out) {
    *out = co_await std::move(task);
}

// Ids count up from firstId: {"Anvar", "Botir"} gives 1 and 2, while {"Topildi"} with 20 gives 20.
// Phone and balance are the same in each row, so tests tell rows apart by name or id.
Json quickRows(std::initializer_list<const char*> names, int firstId = 1) {
    Json rows = Json::array();
    int id = firstId;
    for (const char* name : names)
        rows.push_back(Json{{"id", id++}, {"name", name}, {"phone_number", "998901234567"}, {"total_amount", -2500}});
    return Json{{"data", rows}};
}

// Sets the two supplier rights and leaves the other capabilities at their defaults.
Capabilities quickSellerWith(bool income, bool expense) {
    Capabilities c;
    c.permissions.addSupplierIncome = income;
    c.permissions.addSupplierExpense = expense;
    return c;
}

// Shop 3 with currency 2 selected; the service lists by the search it gets.
struct QuickSupplierFixture {
    // The order matters: the overrides are handed over before start(), and the replies are
    // scripted before selectShop(), so the shop info waited for at the end is answered with
    // currency 2. That value is what the form later starts from.
    explicit QuickSupplierFixture(QSize window = {1280, 800}, std::vector<Override> extra = {}) : screen(window) {
        rig.extraOverrides = std::move(extra);
        rig.start();
        rig.signIn();
        rig.service.reply("GET", u"api/mobile/shops/{shop}"_s,
                          Reply::json(200, Json{{"data", {{"id", 3}, {"currency_id", 2}}}}));
        rig.service.reply("GET", u"api/mobile/shops/user-shops"_s,
                          Reply::json(200, Json{{"data", {{{"id", 3}, {"name", "Bir"}}}}}));
        // An empty search gives Anvar (1) and Botir (2); any other text gives Topildi with id 20,
        // so a row from a search cannot be mistaken for one from the opening list.
        rig.service.handle("GET", quickListRoute, [](const testkit::Request& r) {
            const QString search = r.queryValue(u"search"_s);
            if (search.isEmpty()) return Reply::json(200, quickRows({"Anvar", "Botir"}));
            return Reply::json(200, quickRows({"Topildi"}, 20));
        });
        // The reply holds nothing but the id, so a name or phone seen on the created supplier must
        // come from what was typed.
        rig.service.reply("POST", quickListRoute, Reply::json(200, Json{{"data", {{"id", 41}}}}));
        rig.service.reply("POST", quickIncomeRoute, Reply::json(200, Json{{"data", {{"id", 1}}}}));
        rig.service.reply("POST", quickExpenseRoute, Reply::json(200, Json{{"data", {{"id", 1}}}}));
        rig.selectShop(3);
        (void)rig.tc->waitForSettled(currentShopInfoProvider);
    }
    // Takes the window down while the rig is still alive and runs the events this leaves behind.
    // Without the explicit reset they would have no turn before the members are destroyed.
    ~QuickSupplierFixture() {
        screen.window.reset();
        QCoreApplication::processEvents();
    }

    // The dialog is read right after spawn(), so the task must have put it on the host before its
    // first wait. The pointer d does not own the dialog: once it has closed, tests go on with
    // answer and screen and leave d alone.
    SupplierQuickTransactionDialog* open() {
        spawn(quickKeepAnswer(showSupplierQuickTransactionDialog(screen.window.get(), rig.container()), answer));
        d = qobject_cast<SupplierQuickTransactionDialog*>(screen.host->topDialog()->content());
        settle();
        return d;
    }
    // Waits until the work in flight is no more than the replies being held back, then lets the
    // state settle. Waiting for zero would never end while a reply scripted with after() is out,
    // because that one leaves when the test moves serviceClock.
    void settle() {
        testkit::waitFor([this] { return rig.tc->clock().realWorkInFlight() <= rig.service.pendingReplies(); });
        rig.tc->settle();
    }
    // Types into the search and lets the pause run out.
    void search(const QString& text) {
        // Keys are added to the text already there: search("al") followed by search("i") asks for
        // "ali".
        QTest::keyClicks(d->searchEdit(), text);
        rig.tc->advance(SupplierQuickTransactionDialog::searchDebounceMs);
        settle();
    }
    // visualRect() is in viewport coordinates, so the click goes to the viewport and not to the
    // list itself. The row counts from 0 and has to be scrolled into view.
    void clickRow(int row) {
        const QRect r = d->listView()->visualRect(d->model()->index(row));
        QTest::mouseClick(d->listView()->viewport(), Qt::LeftButton, {}, r.center());
        settle();
    }
    // The form for the first listed supplier.
    void toForm() {
        open();
        clickRow(0);
    }
    // Counts each GET of the list route, whoever sent it; opening the dialog makes it 1. A test
    // with another listener on the list has to filter by query instead.
    int listings() const { return rig.service.count("GET", quickListRoute); }
    QStringList names() const {
        QStringList out;
        for (int i = 0; i < d->model()->rowCount(); ++i)
            out << d->model()->index(i).data(SupplierPickListModel::NameRole).toString();
        return out;
    }
    // Without a matching request this is a null Json, so a comparison fails with readable text
    // instead of reading an empty optional.
    Json lastBody(const QString& route) const {
        const auto r = rig.service.lastRequest("POST", route);
        return r ? r->json() : Json();
    }

    // Declared before screen, so it is built first and destroyed last: the container that the
    // dialog refers to outlives the window.
    supplierstest::Rig rig{false};
    widgettest::HostFixture screen;
    SupplierQuickTransactionDialog* d = nullptr;
    std::shared_ptr<std::optional<bool>> answer = std::make_shared<std::optional<bool>>();
};

}  // namespace

// The steps before the form: searching, picking by keyboard, and creating a supplier.
class SupplierQuickPickTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // The language is global to the process, so it is put back after each test, including one that
    // failed halfway; the expected Uzbek texts depend on it.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // Opening lists ten of the shop's suppliers with balances; a burst of keys asks once, 350 ms
    // after the last, for up to twenty matches of the trimmed text.
    void searchesAfterThePause() {
        QuickSupplierFixture f;
        SupplierQuickTransactionDialog* d = f.open();
        QVERIFY(d);
        QCOMPARE(QApplication::focusWidget(), d->searchEdit());
        QCOMPARE(d->searchEdit()->placeholderText(), u"Ism, Telefon raqam"_s);
        // The opening request has no search parameter at all, not an empty one.
        QCOMPARE(f.rig.queryOf("GET", quickListRoute),
                 (QStringList{u"page=1"_s, u"per_page=10"_s, u"include_balances=true"_s}));
        QCOMPARE(f.names(), (QStringList{u"Anvar"_s, u"Botir"_s}));
        QCOMPARE(d->resultArea()->currentWidget(), d->listView());
        // Watches the model from here on, so the change from the opening rows to the search result
        // below is checked for correct model signals too.
        QAbstractItemModelTester tester(d->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);

        // The second burst restarts the pause: at 349 ms after it, 549 ms after the first key,
        // nothing has gone out and the one listing is still the opening one. One more millisecond
        // completes the 350 and sends "ali ", trimmed to "ali".
        QTest::keyClicks(d->searchEdit(), u"a"_s);
        f.rig.tc->advance(200);
        QTest::keyClicks(d->searchEdit(), u"li "_s);
        f.rig.tc->advance(349);
        f.settle();
        QCOMPARE(f.listings(), 1);
        QVERIFY(d->isSearchPending());
        f.rig.tc->advance(1);
        f.settle();
        QCOMPARE(f.listings(), 2);
        QCOMPARE(f.rig.queryOf("GET", quickListRoute),
                 (QStringList{u"page=1"_s, u"per_page=20"_s, u"search=ali"_s, u"include_balances=true"_s}));
        QCOMPARE(d->searchText(), u"ali"_s);
        QCOMPARE(f.names(), QStringList{u"Topildi"_s});
    }

    // Down marks a row and Enter picks it from the search field; while a newer text waits for
    // its pause, Enter picks nothing from the older list.
    void picksWithTheKeyboard() {
        QuickSupplierFixture f;
        SupplierQuickTransactionDialog* d = f.open();
        // The first Down marks row 0 and the second row 1, so Botir is marked when the new text is
        // typed. An Enter that ignored the pending search would pick him.
        QTest::keyClick(d->searchEdit(), Qt::Key_Down);
        QTest::keyClick(d->searchEdit(), Qt::Key_Down);
        QCOMPARE(d->listView()->currentIndex().row(), 1);
        QTest::keyClicks(d->searchEdit(), u"t"_s);
        QTest::keyClick(d->searchEdit(), Qt::Key_Return);
        f.settle();
        QCOMPARE(d->step(), SupplierQuickTransactionDialog::Step::pick);
        f.rig.tc->advance(SupplierQuickTransactionDialog::searchDebounceMs);
        f.settle();
        QCOMPARE(f.names(), QStringList{u"Topildi"_s});
        // No Down is needed after the new rows arrive: Enter takes the single match.
        QTest::keyClick(d->searchEdit(), Qt::Key_Return);
        f.settle();
        QCOMPARE(d->step(), SupplierQuickTransactionDialog::Step::form);
        QCOMPARE(d->chosen()->name, u"Topildi"_s);
    }

    // The answer for "al" comes after the one for "ali": it never shows.
    void aLateAnswerNeverWins() {
        QuickSupplierFixture f;
        // The opening list gives "Hammasi", "al" gives "Eski" 1000 ms late and "ali" gives "Yangi"
        // at once, so the name on show tells which answer won.
        f.rig.service.handle("GET", quickListRoute, [](const testkit::Request& r) {
            const QString search = r.queryValue(u"search"_s);
            if (search == u"al") return Reply::json(200, quickRows({"Eski"})).after(1000);
            return Reply::json(200, quickRows({search == u"ali" ? "Yangi" : "Hammasi"}));
        });
        SupplierQuickTransactionDialog* d = f.open();
        f.search(u"al"_s);
        QCOMPARE(d->resultArea()->currentIndex(), 1);  // the spinner while "al" is out
        f.search(u"i"_s);
        // The opening list, "al" and "ali": the newer search is sent although the older one has no
        // answer yet.
        QCOMPARE(f.listings(), 3);
        QCOMPARE(f.names(), QStringList{u"Yangi"_s});
        // Releases the held answer for "al". The pauses run out by search() did not release it, as
        // replies are timed by the service clock.
        f.rig.serviceClock.advance(1000);
        f.settle();
        QCOMPARE(f.names(), QStringList{u"Yangi"_s});
        QCOMPARE(d->resultArea()->currentWidget(), d->listView());
    }

    // A failure shows its message; typing again tries again; no rows is the not-found state.
    void failuresAndNoRows() {
        QuickSupplierFixture f;
        SupplierQuickTransactionDialog* d = f.open();
        // Scripted after open(), so the opening list has loaded and the failure has to replace
        // rows already on show.
        f.rig.service.reply("GET", quickListRoute, Reply::json(403, Json{{"message", "Ruxsat yo'q"}}));
        f.search(u"x"_s);
        QCOMPARE(d->resultArea()->currentWidget(), d->searchErrorLabel());
        QCOMPARE(d->searchErrorLabel()->text(), u"Ruxsat yo'q"_s);
        // The text becomes "xy", a new search, so the good reply takes the place of the error
        // without a retry button.
        f.rig.service.reply("GET", quickListRoute, Reply::json(200, Json{{"data", Json::array()}}));
        f.search(u"y"_s);
        QCOMPARE(d->resultArea()->currentWidget(), d->emptyState());
        QCOMPARE(d->emptyState()->title(), u"Ta'minotchi topilmadi"_s);
    }

    // "Yangi ta'minotchi qo'shish" carries the search in force into the create step; a supplier
    // created without a phone sends none and is the form's supplier.
    void createsFromTheSearch() {
        QuickSupplierFixture f;
        SupplierQuickTransactionDialog* d = f.open();
        // The spaces around the name check that the create step receives the trimmed search,
        // "Vali", and not the raw text.
        f.search(u"  Vali  "_s);
        QTest::mouseClick(d->newSupplierButton(), Qt::LeftButton);
        QCOMPARE(d->step(), QuickStep::create);
        QCOMPARE(d->titleLabel()->text(), u"Tezkor ta'minotchi qo'shish"_s);
        QCOMPARE(d->createNameField()->text(), u"Vali"_s);
        QCOMPARE(QApplication::focusWidget(), d->createNameField()->edit());
        QVERIFY(d->backButton()->isVisible());

        // With the name emptied, Enter in the phone field tries to create; the required-field
        // message appears and nothing is posted.
        d->createNameField()->edit()->clear();
        QTest::keyClick(d->createNameField()->edit(), Qt::Key_Return);
        QTest::keyClick(d->createPhoneField()->edit(), Qt::Key_Return);
        QCOMPARE(d->errorLabel()->text(), u"Bu maydon to'ldirilishi shart."_s);
        QCOMPARE(f.rig.service.count("POST", quickListRoute), 0);

        QTest::keyClicks(d->createNameField()->edit(), u" Vali aka "_s);
        QTest::keyClick(d->createPhoneField()->edit(), Qt::Key_Return);
        f.settle();
        // The whole body is compared, so a phone_number sent as null or as empty text would fail
        // here.
        QCOMPARE(quickJson(f.lastBody(quickListRoute)), quickJson(Json{{"name", "Vali aka"}}));
        QCOMPARE(d->step(), QuickStep::form);
        // The required-field message from the first attempt must not follow the user into the
        // form.
        QVERIFY(!d->error());
        // The id comes from the reply and the name from the trimmed input, since the reply carries
        // no name.
        QCOMPARE(d->chosen()->id, 41);
        QCOMPARE(d->chosen()->name, std::optional<QString>(u"Vali aka"_s));
        QVERIFY(!d->chosen()->phoneNumber);
        QCOMPARE(d->chosenNameLabel()->text(), u"Vali aka"_s);
        QCOMPARE(d->titleLabel()->text(), u"Tezkor ta'minotchi tranzaksiyasi"_s);
    }

    // A phone typed in the create step goes with the country code.
    void createsWithAPhone() {
        QuickSupplierFixture f;
        SupplierQuickTransactionDialog* d = f.open();
        QTest::mouseClick(d->newSupplierButton(), Qt::LeftButton);
        QCOMPARE(d->createNameField()->text(), QString());
        QTest::keyClicks(d->createNameField()->edit(), u"Vali"_s);
        QTest::keyClick(d->createNameField()->edit(), Qt::Key_Return);
        QTest::keyClicks(d->createPhoneField()->edit(), u"901234567"_s);
        // The field shows the nine digits in groups, without the country code. The request drops
        // the spaces and puts +998 in front: "90 123 45 67" goes out as "+998901234567".
        QCOMPARE(d->createPhoneField()->text(), u"90 123 45 67"_s);
        QTest::mouseClick(d->createButton(), Qt::LeftButton);
        f.settle();
        QCOMPARE(quickJson(f.lastBody(quickListRoute)),
                 quickJson(Json{{"name", "Vali"}, {"phone_number", "+998901234567"}}));
        QCOMPARE(d->chosen()->phoneNumber, std::optional<QString>(u"+998901234567"_s));
    }
};

// The form step: amount, rights, currency, saving, refusals and closing, and last the fit of the
// texts in all three steps.
class SupplierQuickFormTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    // The submit waits for an amount above 0; Enter with none says the field is required.
    void theAmountGatesTheSubmit() {
        QuickSupplierFixture f;
        f.toForm();
        SupplierQuickTransactionDialog* d = f.d;
        QCOMPARE(d->step(), QuickStep::form);
        QCOMPARE(d->chosenNameLabel()->text(), u"Anvar"_s);
        QCOMPARE(QApplication::focusWidget(), d->amountField()->edit());
        QVERIFY(!d->isIncome() && d->expenseButton()->isChecked());
        QCOMPARE(d->submitButton()->text(), u"Chiqim qilish"_s);
        QVERIFY(!d->submitButton()->isEnabled());
        // The button is disabled, but Enter in the amount field still reaches the check, and that
        // is how the user learns what is missing.
        QTest::keyClick(d->amountField()->edit(), Qt::Key_Return);
        QCOMPARE(d->errorLabel()->text(), u"Bu maydon to'ldirilishi shart."_s);
        QVERIFY(d->errorLabel()->isVisible());
        // The message is already on show when the language changes, so it has to be worded again
        // in place rather than kept as the old text.
        l10n::setLanguage(u"ru");
        QCoreApplication::processEvents();
        QCOMPARE(d->errorLabel()->text(), u"Это поле является обязательным."_s);
        QCOMPARE(d->submitButton()->text(), u"Списать"_s);
        // A typed 0 is not empty, yet it must not enable the button: the amount has to be above 0.
        // It is deleted before 1500 is typed, so the digits start afresh.
        QTest::keyClicks(d->amountField()->edit(), u"0"_s);
        QVERIFY(!d->submitButton()->isEnabled());
        QTest::keyClick(d->amountField()->edit(), Qt::Key_Backspace);
        QTest::keyClicks(d->amountField()->edit(), u"1500"_s);
        QCOMPARE(d->amountField()->text(), u"1 500"_s);
        QVERIFY(d->submitButton()->isEnabled());
        QCOMPARE(f.rig.service.count("POST", quickExpenseRoute), 0);
    }

    // A seller who may record expenses only: the income side says so and keeps the button off,
    // and Enter there sends nothing; the expense side is open.
    void aSellerWithoutTheIncomeRight() {
        l10n::setLanguage(u"ru");
        QuickSupplierFixture f({1280, 800},
                               {currentCapabilitiesProvider.overrideWithValue(quickSellerWith(false, true))});
        f.toForm();
        SupplierQuickTransactionDialog* d = f.d;
        // The amount is valid from the start, so the missing right is the one thing that can block
        // the income side below.
        QTest::keyClicks(d->amountField()->edit(), u"100"_s);
        QVERIFY(!d->noRightsLabel()->isVisible());
        QVERIFY(d->submitButton()->isEnabled());
        QTest::mouseClick(d->incomeButton(), Qt::LeftButton);
        QVERIFY(d->isIncome() && d->incomeButton()->isChecked() && !d->expenseButton()->isChecked());
        QCOMPARE(d->submitButton()->text(), u"Получить"_s);
        QVERIFY(d->noRightsLabel()->isVisible());
        QCOMPARE(d->noRightsLabel()->text(), u"Нет прав на это действие"_s);
        QVERIFY(!d->submitButton()->isEnabled());
        QTest::keyClick(d->amountField()->edit(), Qt::Key_Return);
        f.settle();
        QCOMPARE(f.rig.service.count("POST", quickIncomeRoute), 0);
        // The no-rights line already explains the block, so Enter adds no error of its own.
        QVERIFY(!d->error());
        QTest::mouseClick(d->expenseButton(), Qt::LeftButton);
        QVERIFY(!d->noRightsLabel()->isVisible() && d->submitButton()->isEnabled());
    }

    // The currency starts at the shop's supplier currency; saving sends the record, closes with
    // true, says so and the list loads again.
    void savesAndTheListReloads() {
        l10n::setLanguage(u"ru");
        QuickSupplierFixture f;
        // Keeps the supplier list in use, as a page behind the dialog would, so that a save has
        // something to reload. It is declared after the fixture and so is dropped before the
        // container goes.
        Subscription list = f.rig.container().listen(suppliersListProvider, [] {});
        f.settle();
        // The list asks for 15 rows a page and the dialog for 10 or 20, so per_page separates
        // their requests on the shared route.
        const auto pagedListings = [&f] {
            int n = 0;
            for (const auto& r : f.rig.service.requests())
                if (r.method == "GET" && r.query.queryItemValue(u"per_page"_s) == u"15") ++n;
            return n;
        };
        const int before = pagedListings();
        QCOMPARE(before, 1);
        f.toForm();
        SupplierQuickTransactionDialog* d = f.d;
        // Comes from the currency_id of the shop info in the fixture; the test itself picks no
        // currency.
        QCOMPARE(d->currencyId(), std::optional<qint64>(2));
        QCOMPARE(d->currencyDropdown()->selectedId(), std::optional<qint64>(2));
        QTest::mouseClick(d->incomeButton(), Qt::LeftButton);
        QTest::keyClicks(d->amountField()->edit(), u"2500.5"_s);
        d->descriptionEdit()->setFocus();
        QTest::keyClicks(d->descriptionEdit(), u"  un  "_s);
        // Sent to the amount field because Enter in a multi-line note adds a line instead of
        // submitting. The note "  un  " is trimmed to "un" in the body.
        QTest::keyClick(d->amountField()->edit(), Qt::Key_Return);
        f.settle();
        QCOMPARE(quickJson(f.lastBody(quickIncomeRoute)),
                 quickJson(Json{{"supplier_id", 1}, {"amount", 2500.5}, {"currency_id", 2}, {"description", "un"}}));
        QCOMPARE(*f.answer, std::optional<bool>(true));
        QVERIFY(f.screen.host->dialogs().isEmpty());
        // The toast is read from the host after the dialog has gone, so it must not depend on the
        // dialog to stay visible.
        QCOMPARE(overlaytest::toastTexts(*f.screen.host), QStringList{u"Транзакция сохранена"_s});
        f.settle();
        // Exactly one more page load: the save reloads the list once.
        QCOMPARE(pagedListings(), before + 1);
    }

    // A refused save keeps the step and the input; back returns to the list keeping amount and
    // direction, and the next supplier picked takes them.
    void aRefusalAndBack() {
        QuickSupplierFixture f;
        // The refusal is held for 300 ms of service time, which leaves room to look at the busy
        // state.
        f.rig.service.reply("POST", quickIncomeRoute, Reply::json(422, Json{{"message", "Limit"}}).after(300));
        f.toForm();
        SupplierQuickTransactionDialog* d = f.d;
        QTest::mouseClick(d->incomeButton(), Qt::LeftButton);
        QTest::keyClicks(d->amountField()->edit(), u"75"_s);
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        // Checked before any settle(), so busy has to be set within the click itself. Otherwise
        // the Enter that follows could send the record a second time.
        QVERIFY(d->isBusy());
        QVERIFY(!d->backButton()->isEnabled() && !d->cancelButton()->isEnabled() && !d->submitButton()->isEnabled());
        QTest::keyClick(d->amountField()->edit(), Qt::Key_Return);
        f.settle();
        f.rig.serviceClock.advance(300);
        f.settle();
        // The click and the Enter during the save made one request between them.
        QCOMPARE(f.rig.service.count("POST", quickIncomeRoute), 1);
        QCOMPARE(d->step(), QuickStep::form);
        QCOMPARE(d->errorLabel()->text(), u"Limit"_s);
        QCOMPARE(d->amountField()->text(), u"75"_s);
        QVERIFY(d->submitButton()->isEnabled() && d->backButton()->isEnabled());

        QTest::mouseClick(d->backButton(), Qt::LeftButton);
        QCOMPARE(d->step(), QuickStep::pick);
        // Going back clears the refusal, which belonged to the attempt and not to the list, while
        // the amount and direction are kept.
        QVERIFY(!d->error() && !d->errorLabel()->isVisible());
        QVERIFY(!d->backButton()->isVisible());
        f.clickRow(1);
        QCOMPARE(d->chosen()->id, 2);
        QCOMPARE(d->chosenNameLabel()->text(), u"Botir"_s);
        QCOMPARE(d->amountField()->text(), u"75"_s);
        QVERIFY(d->isIncome());
        QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
        f.settle();
        // Cancelling after a refused save gives false: the answer reports a saved record, not an
        // attempt.
        QCOMPARE(*f.answer, std::optional<bool>(false));
    }

    // Closed while a save is on its way and a search waits for its pause: no search goes out,
    // and the late answer shows no toast.
    void closedWhileSaving() {
        QuickSupplierFixture f;
        f.rig.service.reply("POST", quickExpenseRoute, Reply::json(200, Json{{"data", {{"id", 1}}}}).after(500));
        f.toForm();
        SupplierQuickTransactionDialog* d = f.d;
        QTest::keyClicks(d->amountField()->edit(), u"10"_s);
        QTest::keyClick(d->amountField()->edit(), Qt::Key_Return);
        f.settle();
        // The search field still exists behind the form, and changing its text starts the pause
        // even though the pick step is not on show.
        d->searchEdit()->setText(u"vali"_s);
        QVERIFY(d->isSearchPending());
        // Escape closes the dialog although the save is still out; the answer is false because no
        // success has arrived by then.
        QTest::keyClick(d->amountField()->edit(), Qt::Key_Escape);
        f.settle();
        QCOMPARE(*f.answer, std::optional<bool>(false));
        // Both late events get their chance here: the pause runs its full 350 ms and the held
        // reply is released. The one listing counted below is from opening, and the one POST was
        // sent before closing.
        f.rig.tc->advance(SupplierQuickTransactionDialog::searchDebounceMs);
        f.rig.serviceClock.advance(500);
        f.settle();
        QCOMPARE(f.listings(), 1);
        QCOMPARE(f.rig.service.count("POST", quickExpenseRoute), 1);
        QVERIFY(overlaytest::toastTexts(*f.screen.host).isEmpty());
    }

    // Every step at the smallest window and a wide one, in both languages: nothing is cut off
    // (build/screenshots/supplier_quick_*.png).
    void noTextIsCutOff_data() { testkit::addWindowRows({u"pick"_s, u"create"_s, u"form"_s}); }
    // The window, language and view columns are filled by addWindowRows(); each row builds a
    // fixture of its own at that window size.
    void noTextIsCutOff() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        QFETCH(QString, view);
        l10n::setLanguage(language);
        // Without the income right, the form view below also shows the no-rights line, which makes
        // it taller.
        QuickSupplierFixture f(window, {currentCapabilitiesProvider.overrideWithValue(quickSellerWith(false, true))});
        // Twelve long names with growing balances, from -1250000.5 down to -15000006 in the last
        // row, put the rows under strain for width and fill the list beyond a row or two.
        f.rig.service.handle("GET", quickListRoute, [](const testkit::Request&) {
            Json rows = Json::array();
            for (int i = 1; i <= 12; ++i)
                rows.push_back(
                    {{"id", i},
                     {"name", "Abdurahmonov Abdulaziz Abdurashidovich (Chilonzor bozori) " + std::to_string(i)},
                     {"phone_number", "+998901234567"},
                     {"is_bexlora_user", i % 2 == 0},
                     {"total_amount", -1250000.5 * i},
                     {"currency_code", "UZS"}});
            return Reply::json(200, Json{{"data", rows}});
        });
        SupplierQuickTransactionDialog* d = f.open();
        if (view == u"create") {
            QTest::mouseClick(d->newSupplierButton(), Qt::LeftButton);
            // Enter with no name entered brings up the required-field error, so its text is
            // measured as well.
            QTest::keyClick(d->createPhoneField()->edit(), Qt::Key_Return);
        } else if (view == u"form") {
            f.clickRow(0);
            QTest::mouseClick(d->incomeButton(), Qt::LeftButton);
            QTest::keyClick(d->amountField()->edit(), Qt::Key_Return);
            QTest::keyClicks(d->amountField()->edit(), u"1250000"_s);
        }
        f.settle();
        QWidget* frame = f.screen.host->topDialog()->frame();
        // The dialog must lie wholly inside the window; the text check alone would not notice a
        // frame reaching past its edge.
        QVERIFY(f.screen.window->rect().contains(frame->geometry()));
        // Problems are collected first but judged last, so the screenshot is saved even when a
        // text does not fit.
        const QStringList problems = testkit::textFitProblems(frame);
        QVERIFY(!testkit::saveScreenshot(
                     f.screen.window.get(),
                     u"supplier_quick_%1_%2x%3_%4"_s.arg(view).arg(window.width()).arg(window.height()).arg(language))
                     .isEmpty());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

// Both classes have Q_OBJECT in a .cpp, so the moc output has to be included at the end of it;
// without that include their meta-objects would be undefined at link time.
BEXLORA_TEST(SupplierQuickPickTest)
BEXLORA_TEST(SupplierQuickFormTest)
#include "supplier_quick_transaction_dialog_test.moc"
