/*
 * Drives the cash register dialogs with simulated clicks and keys against a scripted service, then
 * checks the requests sent, the toasts, the widgets and what each dialog's task returns. A test
 * builds a fixture that signs in, selects shop 7 and scripts the usual answers; it replaces the
 * replies it cares about, spawns a dialog, settles and finds widgets by object name in the topmost
 * dialog. Replies given a delay stay out until the service clock is advanced, which is how the
 * states in between are seen. The interface language is shared by the tests, so a test that
 * changes it relies on cleanup to put it back.
 */
#include "features/cash_register/presentation/kassa_dialogs.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/cash_register/cash_register_controller.h"
#include "features/cash_register/cash_register_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/pump.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QToolButton>

#include <memory>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using cashregistertest::Reply;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

// Route patterns, not finished addresses: the same text scripts a reply and later looks up or
// counts the requests. The parts in braces are read back by name, so the edit of entry 44 is
// checked with params.value("id") being "44".
const QString kdIncomesRoute = u"api/mobile/shops/{shop}/incomes"_s;
const QString kdExpensesRoute = u"api/mobile/shops/{shop}/expenses"_s;
const QString kdIncomeRecordRoute = u"api/mobile/shops/{shop}/incomes/{id}"_s;
const QString kdExpenseRecordRoute = u"api/mobile/shops/{shop}/expenses/{id}"_s;
const QString kdIncomeCategoriesRoute = u"api/mobile/shops/{shop}/income-categories"_s;
const QString kdIncomeCategoryRoute = u"api/mobile/shops/{shop}/income-categories/{id}"_s;
const QString kdExpenseCategoriesRoute = u"api/mobile/shops/{shop}/expense-categories/expences"_s;
const QString kdSyncRoute = u"api/mobile/shops/{shop}/kassa-sync"_s;
const QString kdBackfillRoute = u"api/mobile/shops/{shop}/kassa-sync/backfill/{kind}"_s;
const QString kdCurrenciesRoute = u"api/mobile/currencies"_s;

// Comparing the dumped text makes a failed QCOMPARE print both bodies. It is also stricter than
// comparing values: 100.0 is dumped as "100.0" and 100 as "100".
QString kdJson(const Json& j) { return QString::fromStdString(j.dump()); }

// Puts the task's result in out once the dialog has closed; until then the optional is empty,
// which is how tests tell an open dialog from one that answered false or none. The coroutine holds
// its own shared_ptr, so out stays valid even if the test function has already returned.
template <class T>
QCoro::Task<void> kdKeep(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> out) {
    *out = co_await std::move(task);
}
QCoro::Task<void> kdKeepVoid(QCoro::Task<void> task, std::shared_ptr<bool> done) {
    co_await std::move(task);
    *done = true;
}

// Keeps the order of rows, which matters because a new entry form preselects the first category.
// {{4, "Ijara"}} becomes {"data": [{"id": 4, "name": "Ijara", "color": "#2196F3"}]}.
Json kdCategories(std::initializer_list<std::pair<int, const char*>> rows) {
    Json list = Json::array();
    for (const auto& [id, name] : rows) list.push_back({{"id", id}, {"name", name}, {"color", "#2196F3"}});
    return Json{{"data", list}};
}

// The expense with id 31 that the detail tests open. Its values are picked to show formatting:
// 125000.5 appears as "-125 000.5 UZS", card as "Karta" and the time as "05.10.2026 09:30". With
// source "employee_payment" the same entry becomes locked against edit and delete.
Json kdExpenseRecord(const char* source = "manual") {
    return Json{{"expense",
                 {{"id", 31},
                  {"amount", 125000.5},
                  {"currency_id", 2},
                  {"currency", {{"code", "UZS"}}},
                  {"shop_expence_category_id", 4},
                  {"shop_expence_category", {{"name", "Ijara"}}},
                  {"description", "Oktabr uchun"},
                  {"payment_type", "card"},
                  {"created_by", {{"name", "Dilshod"}}},
                  {"created_at", "2026-10-05T09:30:00"},
                  {"source", source}}}};
}

// Shop 7 (currency 2) selected, the currencies, one category of each kind and every write
// answered; the user type and a seller's rights as the test says.
struct KassaDialogFixture {
    // The replies are scripted before selectShop, so a load started by the selection already finds
    // its answer. A test may call reply again for the same route afterwards, and the newer answer
    // is then the one served.
    explicit KassaDialogFixture(QSize window = {1280, 800}, const QString& userType = u"OWNER"_s,
                                Json rights = Json::object())
        : screen(window) {
        rig.signIn(1, userType);
        const std::string type = userType.toStdString();
        // The sync tests rely on these two opposite starting values: repayments off and supplier
        // payments on. The user type here has to agree with the one signed in, so both come from
        // the same argument.
        rig.service.reply(
            "GET", cashregistertest::shopRoute,
            Reply::json(
                200,
                Json{{"user_type", type},
                     {"data",
                      {{"id", 7},
                       {"currency_id", 2},
                       {"kassa_sync_settings", {{"repayments_enabled", false}, {"supplier_chiqim_enabled", true}}}}}}));
        // The additional pair of braces makes data an array holding one shop rather than the shop
        // object itself.
        rig.service.reply("GET", cashregistertest::userShopsRoute,
                          Reply::json(200, Json{{"data", {{{"id", 7}, {"name", "Bir"}}}}}));
        // Rights are keyed by name, such as "edit-cash-expense" with 1; a right that is absent is
        // not granted to a seller. The owner's tests pass an empty object and still get edit and
        // delete.
        rig.service.reply("GET", cashregistertest::permissionsRoute,
                          Reply::json(200, Json{{"data", {{"permissions", rights}}}}));
        rig.service.reply(
            "GET", kdCurrenciesRoute,
            Reply::json(200, Json{{"data", {{{"id", 2}, {"code", "UZS"}}, {{"id", 5}, {"code", "USD"}}}}}));
        rig.service.reply("GET", kdIncomeCategoriesRoute,
                          Reply::json(200, kdCategories({{4, "Savdo"}, {5, "Xizmat"}})));
        rig.service.reply("GET", kdExpenseCategoriesRoute, Reply::json(200, kdCategories({{4, "Ijara"}})));
        rig.service.reply("POST", kdIncomesRoute, Reply::json(200, Json{{"message", "ok"}}));
        rig.service.reply("POST", kdExpensesRoute, Reply::json(200, Json{{"message", "ok"}}));
        rig.service.reply("PUT", kdIncomeRecordRoute, Reply::json(200, Json::object()));
        rig.service.reply("PUT", kdExpenseRecordRoute, Reply::json(200, Json::object()));
        rig.service.reply("GET", kdExpenseRecordRoute, Reply::json(200, kdExpenseRecord()));
        rig.service.reply("DELETE", kdExpenseRecordRoute, Reply::json(200, Json{{"message", "O'chirildi"}}));
        rig.service.reply("PATCH", kdSyncRoute, Reply::json(200, Json{{"success", true}}));
        rig.service.reply("POST", kdBackfillRoute, Reply::json(200, Json{{"synced", 5}}));
        rig.selectShop(7);
        (void)rig.tc->waitForSettled(kassaPermissionsProvider);
        // The callbacks are empty because only the subscriptions matter: they keep both providers
        // listened to for as long as the fixture lives. The settle after them lets the rights and
        // the shop's data arrive before a dialog opens.
        keep += rig.container().listen(kassaPermsProvider, [] {});
        keep += rig.container().listen(kassaShopInfoProvider, [] {});
        settle();
    }
    // The window is destroyed first and its pending events run while the rig and its container
    // still exist. Left to the members' own destructors, those events would come only after the
    // fixture is gone.
    ~KassaDialogFixture() {
        screen.window.reset();
        QCoreApplication::processEvents();
    }

    // Waits until the work still in flight is no more than the replies the service is holding
    // back. Waiting for zero would never end with a delayed reply out: with one save held for 500
    // ms, the wait ends at 1 <= 1. The container then settles on what has arrived.
    void settle() {
        testkit::waitFor([this] { return rig.tc->clock().realWorkInFlight() <= rig.service.pendingReplies(); });
        rig.tc->settle();
    }
    // Content of the topmost dialog, or null when none is open, so QVERIFY(!f.top()) proves that
    // everything has closed.
    QWidget* top() const {
        OverlayDialog* d = screen.host->topDialog();
        return d ? d->content() : nullptr;
    }
    // Looks in the topmost dialog only. While the category dialog or a confirmation lies over
    // another dialog, the widgets of the lower one are not found, and a button name used by both,
    // such as cancelButton, means the upper one.
    template <class W>
    W* find(const QString& name) const {
        return top() ? top()->findChild<W*>(name) : nullptr;
    }
    QAbstractButton* button(const QString& name) const { return overlaytest::button(top(), name); }
    // Settles after the click, so an answer without delay has been handled by the next line.
    // QVERIFY2 returns from click alone: a missing button is recorded as a failure, but the
    // calling test goes on to its next line.
    void click(const QString& name) {
        QAbstractButton* b = button(name);
        QVERIFY2(b, qPrintable(name));
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }
    // An empty string when no toast is shown, since value(0) on an empty list gives a default one.
    QString toast() const { return overlaytest::toastTexts(*screen.host).value(0); }
    // With no matching request this is a null Json, which dumps as "null" and so fails a
    // comparison with a readable text.
    Json lastBody(QByteArrayView method, const QString& route) const {
        const auto r = rig.service.lastRequest(method, route);
        return r ? r->json() : Json();
    }

    // The form's task is spawned, not awaited, because it ends only when the form closes and the
    // test has to act in between. formAnswer then holds true for a saved entry and false for a
    // form closed without one.
    void openForm(KassaEntryFormArgs args) {
        spawn(kdKeep(showKassaEntryForm(screen.window.get(), rig.container(), std::move(args)), formAnswer));
        settle();
    }
    QLineEdit* amount() const { return find<QLineEdit>(u"kassaAmount"_s); }
    QComboBox* category() const { return find<QComboBox>(u"kassaCategory"_s); }
    // The field around the amount, whose error line says why a text is refused.
    TextField* amountField() const {
        // Climbs from the line edit through its parents, so it does not matter how deep the edit
        // sits inside the field. With no form on top amount() is null, the loop does not run and
        // null is returned.
        for (QObject* o = amount(); o; o = o->parent())
            if (auto* field = qobject_cast<TextField*>(o)) return field;
        return nullptr;
    }
    // Clears first because an edit opens with its amount filled in. The text goes in key by key,
    // as from a keyboard, so whatever the field does while typing is tested too; an empty text
    // just leaves the field empty.
    void typeAmount(const QString& text) {
        amount()->clear();
        QTest::keyClicks(amount(), text);
    }

    // Declared before screen, hence destroyed after it: the widgets never outlive the container
    // they were given.
    cashregistertest::Rig rig;
    widgettest::HostFixture screen;
    Subscriptions keep;
    // Shared with the spawned coroutine, which may finish after the test has moved on. The outer
    // optional stays empty while the form is open.
    std::shared_ptr<std::optional<bool>> formAnswer = std::make_shared<std::optional<bool>>();
};

// The body a save is expected to send. The kind decides the category's key, and only an expense
// carries type "expence"; these spellings are compared as they stand. The currency is the shop's
// 2, which a caller overwrites when another one was picked.
Json kdEntryBody(double amount, int category, bool income, const char* description = "", const char* pay = "cash") {
    Json body{{"amount", amount}, {"currency_id", 2}};
    body[income ? "shop_income_category_id" : "shop_expence_category_id"] = category;
    if (!income) body["type"] = "expence";
    body["description"] = description;
    body["payment_type"] = pay;
    return body;
}

// An income to edit, whose payment type "transfer" has no chip in the form. The scripted list has
// ids 4 and 5, so a categoryId of 5 is found in it and 9 is not, which are the two cases the edit
// tests need.
KassaDetail kdEditedIncome(qint64 categoryId, std::optional<QString> categoryName) {
    KassaDetail d;
    d.id = 44;
    d.isIncome = true;
    d.amount = 1250.0;
    d.currencyId = 2;
    d.categoryId = categoryId;
    d.categoryName = std::move(categoryName);
    d.description = u"eski"_s;
    d.paymentType = u"transfer"_s;
    return d;
}

}  // namespace

class KassaEntryFormTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Qt Test runs this after each test function and each data row, failed ones included, so a
    // Russian test cannot change the texts the next one expects.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // The amount has the focus; "1 250,50" goes out as 1250.5 with the first category, the
    // filter's currency, cash and the trimmed comment; the toast says so.
    void savesWhatWasTyped() {
        KassaDialogFixture f;
        f.openForm({.isIncome = true});
        QCOMPARE(QApplication::focusWidget(), f.amount());
        // Typed without clicking into the field first. The focus check above and the text check
        // below together show that a user can start typing at once, and that the grouping space
        // and the comma stay as typed.
        QTest::keyClicks(f.amount(), u"1 250,50"_s);
        QCOMPARE(f.amount()->text(), u"1 250,50"_s);
        QCOMPARE(f.category()->currentText(), u"Savdo"_s);
        QCOMPARE(f.find<QComboBox>(u"kassaCurrency"_s)->currentText(), u"UZS"_s);
        QVERIFY(f.button(u"kassaPay_cash"_s)->isChecked());
        QTest::keyClicks(f.find<QPlainTextEdit>(u"kassaComment"_s), u"  savdo  "_s);
        f.click(u"kassaSubmit"_s);
        // The test picks no category: 4 is "Savdo", the first in the fixture's list, which the
        // form selected by itself.
        QCOMPARE(kdJson(f.lastBody("POST", kdIncomesRoute)), kdJson(kdEntryBody(1250.5, 4, true, "savdo")));
        QCOMPARE(*f.formAnswer, std::optional<bool>(true));
        QCOMPARE(f.toast(), u"Kirim muvafiyatli qo'shildi"_s);
    }

    // What was typed goes out unchanged for either kind: a new income is not rounded, so 0.4 is
    // never a saved 0 (mend); a chosen chip and currency are sent. A text that is no amount as
    // typed stays in the field, says why under it, and sends nothing: never stripped to another
    // number.
    void sendsTheAmountAsTyped_data() {
        QTest::addColumn<bool>("income");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("sent");      // -1: nothing is sent
        QTest::addColumn<QString>("refusal");  // under the field
        // One text serves the rows whose characters are refused; the rows with too many digits or
        // decimals expect messages of their own.
        const QString noNumber = u"Faqat raqamlar va bitta kasr belgisi kiriting"_s;
        QTest::newRow("income 99.5") << true << u"99.5"_s << 99.5 << QString();
        QTest::newRow("income 0.4") << true << u"0,4"_s << 0.4 << QString();
        QTest::newRow("income whole") << true << u"100"_s << 100.0 << QString();
        QTest::newRow("expense 99.5") << false << u"99.5"_s << 99.5 << QString();
        QTest::newRow("expense grouped, decimal comma") << false << u"1 234,5"_s << 1234.5 << QString();
        // As a double this text would be a valid number, so the row shows that the form judges the
        // characters typed and not merely whether they can be converted.
        QTest::newRow("expense in exponent form") << false << u"1e308"_s << -1.0 << noNumber;
        QTest::newRow("negative expense") << false << u"-5"_s << -1.0 << noNumber;
        QTest::newRow("letters among the digits") << false << u"1x2"_s << -1.0 << noNumber;
        // Forty plain digits pass the check for characters and fail on length, since at most 15
        // may stand before the decimal mark.
        QTest::newRow("40 digits") << false << QString(40, u'1') << -1.0
                                   << u"Son juda katta: verguldan oldin ko'pi bilan 15 ta raqam"_s;
        QTest::newRow("three decimals") << true << u"12.345"_s << -1.0 << u"Verguldan keyin ko'pi bilan 2 ta raqam"_s;
    }
    void sendsTheAmountAsTyped() {
        QFETCH(bool, income);
        QFETCH(QString, typed);
        QFETCH(double, sent);
        QFETCH(QString, refusal);
        KassaDialogFixture f;
        f.openForm({.isIncome = income});
        f.typeAmount(typed);
        QCOMPARE(f.amount()->text(), typed);
        // Checked before any submit: the error line already follows the typing. Accepted rows
        // expect an empty text here, so one comparison serves both kinds of row.
        QCOMPARE(f.amountField()->error(), refusal);
        f.click(u"kassaPay_terminal"_s);
        QComboBox* currency = f.find<QComboBox>(u"kassaCurrency"_s);
        currency->setCurrentIndex(1);
        // setCurrentIndex alone does not emit activated, which Qt keeps for a choice made by the
        // user, so the test emits it to stand for a real pick. Index 1 is USD, id 5 in the
        // scripted currencies.
        emit currency->activated(1);
        f.click(u"kassaSubmit"_s);
        const QString route = income ? kdIncomesRoute : kdExpensesRoute;
        // The -1 marks a refused row; no accepted amount is negative, so the sign is enough to
        // tell them apart. The chip and the currency were set for these rows too, which leaves the
        // amount as the only reason nothing was sent.
        if (sent < 0) {
            QCOMPARE(f.rig.service.count("POST", route), 0);
            QCOMPARE(f.amountField()->error(), refusal);
            QVERIFY(f.top());
            return;
        }
        Json body = kdEntryBody(sent, 4, income, "", "terminal");
        body["currency_id"] = 5;
        QCOMPARE(kdJson(f.lastBody("POST", route)), kdJson(body));
    }

    // Refused in order: no category before the amount; 0, nothing and a lone comma; each by a
    // toast, with nothing sent and the form open.
    void refusesBadInput() {
        l10n::setLanguage(u"ru");
        KassaDialogFixture f;
        f.rig.service.reply("GET", kdIncomeCategoriesRoute, Reply::json(200, Json{{"data", Json::array()}}));
        f.openForm({.isIncome = true});
        // Index -1 means that nothing is selected, and the box then shows its placeholder instead
        // of an entry.
        QCOMPARE(f.category()->currentIndex(), -1);
        QCOMPARE(f.category()->placeholderText(), u"Добавить новую категорию"_s);
        f.click(u"kassaSubmit"_s);
        QCOMPARE(f.toast(), u"Выберите категорию или добавьте новую"_s);

        f.rig.service.reply("GET", kdIncomeCategoriesRoute, Reply::json(200, kdCategories({{4, "Savdo"}})));
        // A new scripted reply does not reach a form that is already open; invalidating the
        // provider makes it load again. The form then selects the first category by itself, so the
        // submits below get past the category check to the amount.
        f.rig.container().invalidate(kassaCategoriesProvider(true));
        f.settle();
        QCOMPARE(f.category()->currentText(), u"Savdo"_s);
        for (const QString& typed : {u"0"_s, QString(), u" , "_s}) {
            f.typeAmount(typed);
            f.click(u"kassaSubmit"_s);
            QCOMPARE(f.toast(), u"введите сумму"_s);
        }
        // The count covers the submit without a category and those in the loop above.
        QCOMPARE(f.rig.service.count("POST", kdIncomesRoute), 0);
        QVERIFY(f.top());
    }

    // Enter in the amount saves nothing; only the button does.
    void enterSavesNothing() {
        KassaDialogFixture f;
        f.openForm({.isIncome = false});
        f.typeAmount(u"500"_s);
        // Key_Return is the main key and Key_Enter the one on the keypad; Qt reports them
        // separately, so both are tried.
        QTest::keyClick(f.amount(), Qt::Key_Return);
        QTest::keyClick(f.amount(), Qt::Key_Enter);
        f.settle();
        QCOMPARE(f.rig.service.count("POST", kdExpensesRoute), 0);
        QVERIFY(f.top());
        QVERIFY(!f.formAnswer->has_value());
        // The same amount now goes through by the button, which proves that it was acceptable and
        // that the zero above was due to the key alone.
        f.click(u"kassaSubmit"_s);
        QCOMPARE(f.rig.service.count("POST", kdExpensesRoute), 1);
        QCOMPARE(f.toast(), u"Chiqim muvafiyatli qo'shildi"_s);
    }

    // An edit starts from the entry (1250.0 as "1250", its comment, no chip for "transfer") and
    // keeps its own category though the list lacks it: shown by its stored name, sent by its id
    // (mend). It sends no toast.
    void anEditKeepsItsOwnCategory() {
        KassaDialogFixture f;
        f.openForm({.isIncome = true, .editing = kdEditedIncome(9, u"Arenda"_s)});
        QCOMPARE(f.amount()->text(), u"1250"_s);
        QCOMPARE(f.find<QPlainTextEdit>(u"kassaComment"_s)->toPlainText(), u"eski"_s);
        // A new form starts with cash checked. An edit must not fall back to that, or saving would
        // quietly turn "transfer" into "cash".
        for (const char* chip : {"kassaPay_cash", "kassaPay_card", "kassaPay_terminal", "kassaPay_bank_account"})
            QVERIFY(!f.button(QString::fromLatin1(chip))->isChecked());
        QCOMPARE(f.category()->currentText(), u"Arenda"_s);
        // Two categories from the service and the entry's own, which the list lacks.
        QCOMPARE(f.category()->count(), 3);
        f.typeAmount(u"99.5"_s);
        f.click(u"kassaSubmit"_s);
        // Only the amount was touched, so the category id 9, the comment and "transfer" must come
        // back exactly as the entry had them, even though no chip stands for the payment type.
        QCOMPARE(kdJson(f.lastBody("PUT", kdIncomeRecordRoute)),
                 kdJson(kdEntryBody(99.5, 9, true, "eski", "transfer")));
        QCOMPARE(f.rig.service.lastRequest("PUT", kdIncomeRecordRoute)->params.value(u"id"_s), u"44"_s);
        QCOMPARE(*f.formAnswer, std::optional<bool>(true));
        QVERIFY(f.toast().isEmpty());
    }

    // Picking another category leaves the kept one behind; a stored category in the list is
    // simply selected.
    void anEditTakesAnotherPick() {
        {
            // The inner block destroys the first fixture, with its window and container, before
            // the second one is built.
            KassaDialogFixture f;
            f.openForm({.isIncome = true, .editing = kdEditedIncome(9, u"Arenda"_s)});
            QComboBox* box = f.category();
            // Looked up by its text, because the kept category is in the list too and its position
            // is not taken for granted.
            const int xizmat = box->findText(u"Xizmat"_s);
            box->setCurrentIndex(xizmat);
            emit box->activated(xizmat);
            f.click(u"kassaSubmit"_s);
            QCOMPARE(f.lastBody("PUT", kdIncomeRecordRoute)["shop_income_category_id"].get<int>(), 5);
        }
        KassaDialogFixture g;
        g.openForm({.isIncome = true, .editing = kdEditedIncome(5, u"Xizmat"_s)});
        // Id 5 is already in the service's list, so nothing is added and the count stays at 2.
        QCOMPARE(g.category()->count(), 2);
        QCOMPARE(g.category()->currentText(), u"Xizmat"_s);
    }

    // A refused save shows the service's message and keeps everything as typed.
    void aRefusedSaveStaysOpen() {
        KassaDialogFixture f;
        f.rig.service.reply("POST", kdIncomesRoute, Reply::json(422, Json{{"message", "Summa katta"}}));
        f.openForm({.isIncome = true});
        f.typeAmount(u"70"_s);
        f.click(u"kassaSubmit"_s);
        QCOMPARE(f.toast(), u"Summa katta"_s);
        QCOMPARE(f.amount()->text(), u"70"_s);
        // The button is usable again, so the user can correct the amount and try once more; the
        // empty answer below confirms that the task is still waiting.
        QVERIFY(f.button(u"kassaSubmit"_s)->isEnabled());
        QVERIFY(!f.formAnswer->has_value());
    }

    // While a save is out both buttons are dead and a second click sends nothing; closing the
    // form then leaves the late answer without a toast.
    void aSaveInFlight() {
        KassaDialogFixture f;
        // The reply is held until the service clock has advanced by 500, so the state while saving
        // can be inspected without real waiting.
        f.rig.service.reply("POST", kdExpensesRoute, Reply::json(200, Json::object()).after(500));
        f.openForm({.isIncome = false});
        f.typeAmount(u"40"_s);
        f.click(u"kassaSubmit"_s);
        auto* submit = static_cast<AppButton*>(f.button(u"kassaSubmit"_s));
        QVERIFY(submit->isBusy());
        QVERIFY(!f.button(u"cancelButton"_s)->isEnabled());
        QTest::mouseClick(submit, Qt::LeftButton);
        f.settle();
        QCOMPARE(f.rig.service.count("POST", kdExpensesRoute), 1);
        // Escape closes the form although the cancel button is disabled at this moment. The answer
        // is false because no save was confirmed while the form was open, even though the request
        // is already out.
        QTest::keyClick(f.amount(), Qt::Key_Escape);
        f.settle();
        QCOMPARE(*f.formAnswer, std::optional<bool>(false));
        // The successful answer arrives only now, after the form has closed, and must touch
        // nothing.
        f.rig.serviceClock.advance(500);
        f.settle();
        QVERIFY(f.toast().isEmpty());
    }

    // The plus opens the category dialog; the new category is chosen once the list reloads.
    // A seller without the right sees no plus.
    void anInlineCategoryIsChosen() {
        {
            KassaDialogFixture f;
            // The answer carries the new id 12, which the form needs to find the category in the
            // reloaded list.
            f.rig.service.reply("POST", kdIncomeCategoriesRoute,
                                Reply::json(200, Json{{"category", {{"id", 12}, {"name", "Yangi"}}}}));
            f.openForm({.isIncome = true});
            QTest::mouseClick(f.find<QToolButton>(u"kassaAddCategory"_s), Qt::LeftButton);
            f.settle();
            QCOMPARE(f.top()->objectName(), u"kassaCategoryDialog"_s);
            // Changed after the form has loaded its list and before the category is saved, so
            // "Yangi" can reach the box only through a reload that follows the save.
            f.rig.service.reply("GET", kdIncomeCategoriesRoute,
                                Reply::json(200, kdCategories({{4, "Savdo"}, {5, "Xizmat"}, {12, "Yangi"}})));
            QTest::keyClicks(f.find<QLineEdit>(u"kassaCategoryName"_s), u"Yangi"_s);
            // In the category's name Enter saves, unlike in the amount of the entry form.
            QTest::keyClick(f.find<QLineEdit>(u"kassaCategoryName"_s), Qt::Key_Return);
            f.settle();
            QCOMPARE(f.top()->objectName(), u"kassaEntryForm"_s);
            QCOMPARE(f.category()->currentText(), u"Yangi"_s);
            f.typeAmount(u"5"_s);
            f.click(u"kassaSubmit"_s);
            QCOMPARE(f.lastBody("POST", kdIncomesRoute)["shop_income_category_id"].get<int>(), 12);
        }
        // This seller may add an income, so the form opens, but holds no right for categories;
        // that is what hides the plus.
        KassaDialogFixture seller({1280, 800}, u"seller"_s, Json{{"add-cash-income", 1}});
        seller.openForm({.isIncome = true});
        QVERIFY(!seller.find<QToolButton>(u"kassaAddCategory"_s));
    }
};

// Covers the category dialog opened directly. Its result is an optional inside an optional: the
// outer one says that the dialog has closed, the inner one whether it gave a category.
class KassaCategoryDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    // A new one starts deep orange; a blank name does nothing; the name goes trimmed, and an
    // answer without the category gives id 0 with what was sent.
    void createsANewOne() {
        KassaDialogFixture f;
        f.rig.service.reply("POST", kdIncomeCategoriesRoute, Reply::json(200, Json{{"message", "ok"}}));
        // *answer is empty while the dialog is open, and **answer is the category or none once it
        // has closed.
        auto answer = std::make_shared<std::optional<std::optional<KassaCategory>>>();
        spawn(kdKeep(showKassaCategoryDialog(f.screen.window.get(), f.rig.container(), true), answer));
        f.settle();
        QCOMPARE(f.find<QLabel>(u"kassaCategoryHex"_s)->text(), u"#FF5722"_s);
        QVERIFY(f.find<QAbstractButton>(u"kassaColor_FF5722"_s)->isChecked());
        QCOMPARE(QApplication::focusWidget(), f.find<QLineEdit>(u"kassaCategoryName"_s));
        QTest::keyClicks(f.find<QLineEdit>(u"kassaCategoryName"_s), u"   "_s);
        QTest::keyClick(f.find<QLineEdit>(u"kassaCategoryName"_s), Qt::Key_Return);
        f.settle();
        QCOMPARE(f.rig.service.count("POST", kdIncomeCategoriesRoute), 0);
        // The three spaces typed before are still in the field, so it now holds "   Rent  "; the
        // body must carry "Rent", trimmed at both ends.
        QTest::keyClicks(f.find<QLineEdit>(u"kassaCategoryName"_s), u"Rent  "_s);
        // The colour buttons are named by their hex code in capitals without the #, so this one
        // stands for "#4CAF50".
        f.click(u"kassaColor_4CAF50"_s);
        QCOMPARE(f.find<QLabel>(u"kassaCategoryHex"_s)->text(), u"#4CAF50"_s);
        f.click(u"kassaCategorySave"_s);
        const Json body = f.lastBody("POST", kdIncomeCategoriesRoute);
        QCOMPARE(QString::fromStdString(body["name"].get<std::string>()), u"Rent"_s);
        QCOMPARE(QString::fromStdString(body["color"].get<std::string>()), u"#4CAF50"_s);
        QVERIFY(answer->has_value());
        // The scripted answer holds only a message, so there is no id to take. The caller still
        // gets a category, with id 0 and the trimmed name and colour that were sent.
        QCOMPARE(**answer, std::optional<KassaCategory>(KassaCategory{0, u"Rent"_s, u"#4CAF50"_s}));
        QVERIFY(f.toast().isEmpty());
    }

    // "Rent" with "#ff5722" saved unchanged sends nothing and gives none; a new colour sends
    // the update with the toast; a category without colour starts grey.
    void editsOnlyWhatChanged() {
        KassaDialogFixture f;
        f.rig.service.reply("PATCH", kdIncomeCategoryRoute,
                            Reply::json(200, Json{{"category", {{"id", 3}, {"name", "Rent"}, {"color", "#2196F3"}}}}));
        // The stored colour is in small letters on purpose: it must still match the FF5722 button
        // and count as unchanged, or the first save below would send an update.
        const KassaCategory rent{3, u"Rent"_s, u"#ff5722"_s};
        auto answer = std::make_shared<std::optional<std::optional<KassaCategory>>>();
        spawn(kdKeep(showKassaCategoryDialog(f.screen.window.get(), f.rig.container(), true, rent), answer));
        f.settle();
        QVERIFY(f.find<QAbstractButton>(u"kassaColor_FF5722"_s)->isChecked());
        f.click(u"kassaCategorySave"_s);
        QCOMPARE(f.rig.service.count("PATCH", kdIncomeCategoryRoute), 0);
        // The outer optional is set and the inner one is empty: the dialog closed and nothing
        // changed.
        QVERIFY(answer->has_value() && !answer->value());
        QVERIFY(!f.top());

        // The same answer holder is used again; its old value stays until this dialog closes and
        // overwrites it.
        spawn(kdKeep(showKassaCategoryDialog(f.screen.window.get(), f.rig.container(), true, rent), answer));
        f.settle();
        f.click(u"kassaColor_2196F3"_s);
        f.click(u"kassaCategorySave"_s);
        QCOMPARE(f.rig.service.count("PATCH", kdIncomeCategoryRoute), 1);
        QCOMPARE(QString::fromStdString(f.lastBody("PATCH", kdIncomeCategoryRoute)["color"].get<std::string>()),
                 u"#2196F3"_s);
        QCOMPARE((*answer)->value().id, 3);
        QCOMPARE(f.toast(), u"Kategoriya yangilandi"_s);

        // An expense category this time, with no stored colour. It must start from the grey 9E9E9E
        // and not from the FF5722 of a new category. The dialog is left open, and goes with the
        // window when the fixture is destroyed.
        spawn(kdKeep(showKassaCategoryDialog(f.screen.window.get(), f.rig.container(), false,
                                             KassaCategory{8, u"Soliq"_s, std::nullopt}),
                     answer));
        f.settle();
        QVERIFY(f.find<QAbstractButton>(u"kassaColor_9E9E9E"_s)->isChecked());
        QCOMPARE(f.find<QLabel>(u"kassaCategoryHex"_s)->text(), u"#9E9E9E"_s);
    }

    // A refused save shows the message and keeps the dialog as it was.
    void aRefusedSaveStaysOpen() {
        KassaDialogFixture f;
        f.rig.service.reply("POST", kdIncomeCategoriesRoute, Reply::json(422, Json{{"message", "Band"}}));
        // Spawned without a holder, since this test looks only at the dialog and not at its
        // result.
        spawn(showKassaCategoryDialog(f.screen.window.get(), f.rig.container(), true));
        f.settle();
        QTest::keyClicks(f.find<QLineEdit>(u"kassaCategoryName"_s), u"Savdo"_s);
        f.click(u"kassaCategorySave"_s);
        QCOMPARE(f.toast(), u"Band"_s);
        QCOMPARE(f.find<QLineEdit>(u"kassaCategoryName"_s)->text(), u"Savdo"_s);
        QVERIFY(f.button(u"kassaCategorySave"_s)->isEnabled());
    }
};

// Covers the detail dialog: its rows and buttons, its views for a missing entry and a failed load,
// and the edit and delete that start from it and open further dialogs on top.
class KassaDetailDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    // The entry's rows; a seller who may edit but not delete expenses sees edit and close.
    void showsTheEntryByTheRights() {
        // Only the right to edit expenses is given, so the missing delete button follows from the
        // rights and not from the entry, whose source is "manual".
        KassaDialogFixture f({1280, 800}, u"seller"_s, Json{{"edit-cash-expense", 1}});
        spawn(showKassaEntryDetail(f.screen.window.get(), f.rig.container(), false, 31));
        f.settle();
        QCOMPARE(f.find<QLabel>(u"kassaDetailAmount"_s)->text(), u"-125 000.5 UZS"_s);
        QStringList values;
        for (QLabel* l : f.top()->findChildren<QLabel*>(u"kassaDetailValue"_s)) values << l->text();
        // The order counts as well: category, payment type, comment, who entered it and when.
        QCOMPARE(values, (QStringList{u"Ijara"_s, u"Karta"_s, u"Oktabr uchun"_s, u"Dilshod"_s, u"05.10.2026 09:30"_s}));
        QVERIFY(f.button(u"kassaEditButton"_s));
        QVERIFY(!f.button(u"kassaDeleteButton"_s));
        QVERIFY(f.button(u"kassaCloseButton"_s));
        QVERIFY(!f.top()->findChild<QWidget*>(u"kassaEmployeeNote"_s));
    }

    // An employee's pay shows the link note and neither edit nor delete, for the owner too; the
    // row's delete of it is refused with nothing deleted (mend).
    void anEmployeePayIsLocked() {
        KassaDialogFixture f;
        f.rig.service.reply("GET", kdExpenseRecordRoute, Reply::json(200, kdExpenseRecord("employee_payment")));
        spawn(showKassaEntryDetail(f.screen.window.get(), f.rig.container(), false, 31));
        f.settle();
        QVERIFY(f.top()->findChild<QWidget*>(u"kassaEmployeeNote"_s)->isVisible());
        QVERIFY(overlaytest::labelTexts(f.top()).contains(u"Xodimlar bo'limidagi to'lovga bog'langan."_s));
        QVERIFY(!f.button(u"kassaEditButton"_s));
        QVERIFY(!f.button(u"kassaDeleteButton"_s));
        // Closed first, so that whatever is seen below comes from the delete flow alone.
        f.click(u"kassaCloseButton"_s);

        auto deleted = std::make_shared<std::optional<bool>>();
        // No known entry is passed, so the flow has to fetch the record before it can tell that it
        // is an employee's pay.
        spawn(kdKeep(deleteKassaEntryFlow(f.screen.window.get(), f.rig.container(), false, 31), deleted));
        f.settle();
        QCOMPARE(*deleted, std::optional<bool>(false));
        QCOMPARE(f.toast(), u"Xodimlar bo'limidagi to'lovga bog'langan."_s);
        // No dialog is open, so the refusal came without a confirmation being left waiting.
        QVERIFY(!f.top());
        QCOMPARE(f.rig.service.count("DELETE", kdExpenseRecordRoute), 0);
    }

    // An answer without an entry says so with a retry (mend); a failed load shows its message;
    // each retry loads again.
    void anAnswerWithoutAnEntry() {
        KassaDialogFixture f;
        // The request succeeds but its answer has no "expense" key. That is a case apart from a
        // failed request, with an error view and a message of its own.
        f.rig.service.reply("GET", kdExpenseRecordRoute, Reply::json(200, Json{{"message", "ok"}}));
        spawn(showKassaEntryDetail(f.screen.window.get(), f.rig.container(), false, 31));
        f.settle();
        auto* missing = f.top()->findChild<ErrorView*>(u"kassaDetailMissing"_s);
        QVERIFY(missing && missing->isVisible());
        QCOMPARE(missing->message(), u"Yozuv topilmadi"_s);
        QVERIFY(!f.top()->findChild<Spinner*>(u"kassaDetailSpinner"_s));
        // The next reply is set before the click, because retry loads at once.
        f.rig.service.reply("GET", kdExpenseRecordRoute, Reply::json(403, Json{{"message", "Ruxsat yo'q"}}));
        QTest::mouseClick(missing->retryButton(), Qt::LeftButton);
        f.settle();
        auto* error = f.top()->findChild<ErrorView*>(u"kassaDetailError"_s);
        QVERIFY(error);
        QCOMPARE(error->message(), u"Ruxsat yo'q"_s);
        f.rig.service.reply("GET", kdExpenseRecordRoute, Reply::json(200, kdExpenseRecord()));
        QTest::mouseClick(error->retryButton(), Qt::LeftButton);
        f.settle();
        QCOMPARE(f.find<QLabel>(u"kassaDetailAmount"_s)->text(), u"-125 000.5 UZS"_s);
    }

    // Declining keeps the dialog; confirming deletes, shows the service's message and closes.
    void deletes() {
        KassaDialogFixture f;
        auto answer = std::make_shared<std::optional<bool>>();
        spawn(kdKeep(showKassaEntryDetail(f.screen.window.get(), f.rig.container(), false, 31), answer));
        f.settle();
        f.click(u"kassaDeleteButton"_s);
        QCOMPARE(f.find<QLabel>(u"confirmTitle"_s)->text(), u"Ishonchingiz komilmi?"_s);
        // The confirmation is the topmost dialog here, so this cancels the question and not the
        // detail dialog beneath it.
        f.click(u"cancelButton"_s);
        QCOMPARE(f.top()->objectName(), u"kassaDetailDialog"_s);
        QCOMPARE(f.rig.service.count("DELETE", kdExpenseRecordRoute), 0);
        f.click(u"kassaDeleteButton"_s);
        QCOMPARE(f.button(u"confirmButton"_s)->text(), u"Ha, o'chiraman"_s);
        f.click(u"confirmButton"_s);
        QCOMPARE(f.rig.service.count("DELETE", kdExpenseRecordRoute), 1);
        QCOMPARE(f.toast(), u"O'chirildi"_s);
        // Confirming closes both the question and the detail dialog, and the answer below tells
        // the caller that the entry is gone.
        QVERIFY(!f.top());
        QCOMPARE(*answer, std::optional<bool>(true));
    }

    // An edit saved from the dialog shows the entry as the service now holds it.
    void editsAndReloads() {
        KassaDialogFixture f;
        auto answer = std::make_shared<std::optional<bool>>();
        spawn(kdKeep(showKassaEntryDetail(f.screen.window.get(), f.rig.container(), false, 31), answer));
        f.settle();
        f.click(u"kassaEditButton"_s);
        QCOMPARE(f.top()->objectName(), u"kassaEntryForm"_s);
        // The form is filled from the loaded record, without the grouping and the currency that
        // the detail dialog shows.
        QCOMPARE(f.amount()->text(), u"125000.5"_s);
        Json changed = kdExpenseRecord();
        changed["expense"]["amount"] = 900;
        // The changed record is set before the save, because the detail dialog loads the entry
        // again as soon as the form reports success.
        f.rig.service.reply("GET", kdExpenseRecordRoute, Reply::json(200, changed));
        f.typeAmount(u"900"_s);
        f.click(u"kassaSubmit"_s);
        QCOMPARE(kdJson(f.lastBody("PUT", kdExpenseRecordRoute)),
                 kdJson(kdEntryBody(900.0, 4, false, "Oktabr uchun", "card")));
        QCOMPARE(f.top()->objectName(), u"kassaDetailDialog"_s);
        QCOMPARE(f.find<QLabel>(u"kassaDetailAmount"_s)->text(), u"-900 UZS"_s);
        f.click(u"kassaCloseButton"_s);
        // Closing by itself changes nothing; true comes from the edit saved earlier, so the caller
        // learns that its list is out of date.
        QCOMPARE(*answer, std::optional<bool>(true));
    }
};

// Covers the sync dialog: each switch shows its new value at once and waits for the answer, and
// each backfill reports on its own.
class KassaSyncDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    // Stands among the private slots but is not run as a test, because Qt Test runs only slots
    // that take no arguments and return void. kind is "repayments" or "supplierPayments".
    static SwitchRow* row(KassaDialogFixture& f, const QString& kind) {
        return f.find<SwitchRow>(u"kassaSyncSwitch_"_s + kind);
    }

    // The switches start from the shop; a refused flip puts the switch back with the toast.
    void aFailedFlipRestores() {
        l10n::setLanguage(u"ru");
        KassaDialogFixture f;
        // The delay leaves time to see the flipped switch before the refusal arrives.
        f.rig.service.reply("PATCH", kdSyncRoute, Reply::json(500, Json{{"message", "x"}}).after(100));
        spawn(showKassaSyncSettings(f.screen.window.get(), f.rig.container()));
        f.settle();
        QVERIFY(!row(f, u"repayments"_s)->value());
        QVERIFY(row(f, u"supplierPayments"_s)->value());
        QTest::mouseClick(row(f, u"repayments"_s), Qt::LeftButton);
        f.settle();
        // The new value shows before the service has answered, with the busy mark beside it; the
        // refusal has to undo both.
        QVERIFY(row(f, u"repayments"_s)->value());
        QVERIFY(row(f, u"repayments"_s)->isBusy());
        // The body names only the flipped setting, so a flip cannot overwrite the other one.
        QCOMPARE(kdJson(f.lastBody("PATCH", kdSyncRoute)), kdJson(Json{{"repayments_enabled", true}}));
        f.rig.serviceClock.advance(100);
        f.settle();
        QVERIFY(!row(f, u"repayments"_s)->value());
        QVERIFY(!row(f, u"repayments"_s)->isBusy());
        // The general text is shown here and not the service's own "x".
        QCOMPARE(f.toast(), u"Что-то пошло не так"_s);
    }

    // Each switch keeps its own mark until its own answer and takes no flip meanwhile; a
    // failure restores only what that switch showed (mend).
    void eachSwitchWaitsForItsOwnAnswer() {
        KassaDialogFixture f;
        // Answers by the field in the body: repayments succeeds at 100, the other switch fails at
        // 300. Between the two, one is settled while the other still waits.
        f.rig.service.handle("PATCH", kdSyncRoute, [](const testkit::Request& r) {
            const Json body = r.json();
            if (body.contains("repayments_enabled")) return Reply::json(200, Json::object()).after(100);
            return Reply::json(500, Json::object()).after(300);
        });
        spawn(showKassaSyncSettings(f.screen.window.get(), f.rig.container()));
        f.settle();
        QTest::mouseClick(row(f, u"repayments"_s), Qt::LeftButton);
        QTest::mouseClick(row(f, u"supplierPayments"_s), Qt::LeftButton);
        f.settle();
        QVERIFY(!row(f, u"supplierPayments"_s)->value());
        f.rig.serviceClock.advance(100);
        f.settle();
        QVERIFY(!row(f, u"repayments"_s)->isBusy());
        QVERIFY(row(f, u"repayments"_s)->value());
        QVERIFY(row(f, u"supplierPayments"_s)->isBusy());
        // Supplier payments is still waiting, so this click must do nothing: the count stays at 2,
        // one request for each switch, and its value stays off.
        QTest::mouseClick(row(f, u"supplierPayments"_s), Qt::LeftButton);
        f.settle();
        QCOMPARE(f.rig.service.count("PATCH", kdSyncRoute), 2);
        QVERIFY(!row(f, u"supplierPayments"_s)->value());
        // 100 and 200 make 300, when the refusal arrives. The switch returns to on, its value
        // before the flip, while repayments keeps the value it was granted at 100.
        f.rig.serviceClock.advance(200);
        f.settle();
        QVERIFY(!row(f, u"supplierPayments"_s)->isBusy());
        QVERIFY(row(f, u"supplierPayments"_s)->value());
        QVERIFY(row(f, u"repayments"_s)->value());
        QCOMPARE(f.toast(), u"Nimadir xato ketdi"_s);
    }

    // A backfill asks, shows its spinner while out and tells how many came in, in either
    // language; a failure says only that something went wrong.
    void backfills_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("toast");
        QTest::newRow("uz") << u"uz"_s << u"5 ta yozuv Kassaga qo'shildi."_s;
        QTest::newRow("ru") << u"ru"_s << u"Добавлено в Кассу: 5."_s;
    }
    void backfills() {
        QFETCH(QString, language);
        QFETCH(QString, toast);
        l10n::setLanguage(language);
        KassaDialogFixture f;
        f.rig.service.reply("POST", kdBackfillRoute, Reply::json(200, Json{{"synced", 5}}).after(100));
        spawn(showKassaSyncSettings(f.screen.window.get(), f.rig.container()));
        f.settle();
        f.click(u"kassaBackfill_supplierPayments"_s);
        // The confirmation is on top now; once it is answered the sync dialog is on top again,
        // which is why the spinner can be found there.
        f.click(u"confirmButton"_s);
        QVERIFY(f.find<Spinner>(u"kassaBackfillSpinner_supplierPayments"_s)->isVisible());
        QVERIFY(!f.button(u"kassaBackfill_supplierPayments"_s)->isEnabled());
        // The route has its own word for the kind: the button's "supplierPayments" is sent as
        // "supplier-chiqim", while "repayments" further down is the same in both.
        QCOMPARE(f.rig.service.lastRequest("POST", kdBackfillRoute)->params.value(u"kind"_s), u"supplier-chiqim"_s);
        f.rig.serviceClock.advance(100);
        f.settle();
        QVERIFY(!f.find<Spinner>(u"kassaBackfillSpinner_supplierPayments"_s)->isVisible());
        // The 5 in the expected text comes from "synced" in the answer.
        QCOMPARE(f.toast(), toast);

        // The fixture is still open from the successful run, so this also shows that one backfill
        // leaves the other usable. No delay is needed, since only the final toast matters.
        f.rig.service.reply("POST", kdBackfillRoute, Reply::json(500, Json{{"message", "x"}}));
        f.click(u"kassaBackfill_repayments"_s);
        f.click(u"confirmButton"_s);
        QCOMPARE(f.rig.service.lastRequest("POST", kdBackfillRoute)->params.value(u"kind"_s), u"repayments"_s);
        QCOMPARE(f.toast(), language == u"ru" ? u"Что-то пошло не так"_s : u"Nimadir xato ketdi"_s);
    }
};

class KassaDialogsScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    // Each dialog at the smallest window and a wide one, in both languages: nothing is cut off
    // (build/screenshots/kassa_*.png).
    void noTextIsCutOff_data() { testkit::addWindowRows({u"form"_s, u"detail"_s, u"category"_s, u"sync"_s}); }
    void noTextIsCutOff() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        QFETCH(QString, view);
        l10n::setLanguage(language);
        KassaDialogFixture f(window);
        // An employee's pay makes the detail dialog show its link note, a long text worth checking
        // for fit. The other views do not depend on this reply.
        f.rig.service.reply("GET", kdExpenseRecordRoute, Reply::json(200, kdExpenseRecord("employee_payment")));
        QWidget* w = f.screen.window.get();
        ProviderContainer& c = f.rig.container();
        if (view == u"form") {
            f.openForm({.isIncome = false});
            // A longer, grouped amount, so the field is checked with real content and not empty.
            QTest::keyClicks(f.amount(), u"1 250 000"_s);
        } else if (view == u"detail") {
            spawn(showKassaEntryDetail(w, c, false, 31));
        } else if (view == u"category") {
            spawn(showKassaCategoryDialog(w, c, true));
        } else {
            spawn(showKassaSyncSettings(w, c));
        }
        f.settle();
        QWidget* frame = f.screen.host->topDialog()->frame();
        // The frame must lie wholly inside the window; text that fits in a frame running over the
        // edge would still be cut off for the user.
        QVERIFY(f.screen.window->rect().contains(frame->geometry()));
        // Collected here but judged only after the screenshot is saved, so a run with text that
        // does not fit still leaves the picture to look at.
        const QStringList problems = testkit::textFitProblems(frame) + testkit::squeezedButtons(frame);
        // The name holds view, size and language, so rows do not overwrite each other: the form at
        // 1280 by 800 in Uzbek gives kassa_form_1280x800_uz.
        QVERIFY(!testkit::saveScreenshot(
                     w, u"kassa_%1_%2x%3_%4"_s.arg(view).arg(window.width()).arg(window.height()).arg(language))
                     .isEmpty());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

// The test classes are defined in this source file, so the moc output has to be included at its
// end for their Q_OBJECT parts to be built.
BEXLORA_TEST(KassaEntryFormTest)
BEXLORA_TEST(KassaCategoryDialogTest)
BEXLORA_TEST(KassaDetailDialogTest)
BEXLORA_TEST(KassaSyncDialogTest)
BEXLORA_TEST(KassaDialogsScreenshotTest)
#include "kassa_dialogs_test.moc"
