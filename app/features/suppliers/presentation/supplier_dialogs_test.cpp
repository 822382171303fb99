/*
 * Drives the supplier dialogs and the photo upload through their widgets against a scripted
 * service. SupplierCardFixture builds a signed-in state, a window with an overlay host and a
 * navigator that records moves; openAdd() and openEdit() spawn a dialog's coroutine and keep its
 * answer in a shared optional. A test then types, presses Enter or clicks, calls settle() to let
 * requests and answers run, and checks the sent body, the toasts, the moves and the kept answer.
 * Replies can be held back on the service clock, which is how the states between sending and
 * answering are reached.
 */
#include "features/suppliers/presentation/supplier_dialogs.h"

#include "core/state/spawn.h"
#include "features/suppliers/suppliers_test_support.h"
#include "router/navigator.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/phone_field.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/pump.h"
#include "testkit/recording_navigator.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using supplierstest::Reply;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

// A body as its text, for comparisons that show what differs.
QString cardJson(const Json& j) { return QString::fromStdString(j.dump()); }

// The patterns serve both for scripting replies and for counting or reading requests, so the two
// sides cannot drift apart. What stood in place of {id} comes back in the request's params.
const QString cardAddRoute = u"api/mobile/shops/{shop}/suppliers"_s;
const QString cardUpdateRoute = u"api/mobile/shops/{shop}/suppliers/{id}"_s;
const QString cardUploadRoute = u"api/mobile/shops/{shop}/suppliers/{id}/upload-image"_s;

// Two levels of optional: the outer one is empty while the dialog is open, the inner one is empty
// when it was cancelled. The shared pointer keeps the slot alive for the coroutine even if the
// fixture goes first.
QCoro::Task<void> cardKeepAdded(QCoro::Task<std::optional<SupplierListItem>> task,
                                std::shared_ptr<std::optional<std::optional<SupplierListItem>>> out) {
    *out = co_await std::move(task);
}
// The slot is empty until the dialog answers, so a test can tell a dialog that is still open from
// one that answered false.
QCoro::Task<void> cardKeepSaved(QCoro::Task<bool> task, std::shared_ptr<std::optional<bool>> out) {
    *out = co_await std::move(task);
}
// The task has no value, so the flag is the sign that it ran to its end.
QCoro::Task<void> cardKeepDone(QCoro::Task<void> task, std::shared_ptr<bool> out) {
    co_await std::move(task);
    *out = true;
}

// Shop 3 selected (unless told otherwise), over a window of the given size; the navigator only
// writes down where the dialog went.
struct SupplierCardFixture {
    // Overrides are gathered before rig.start(), which is why a test hands in its own through the
    // constructor. The replies are scripted before selectShop(), so requests caused by the
    // selection find an answer. A test can script a route again to replace the reply given here.
    explicit SupplierCardFixture(QSize window = {1280, 800}, bool selectShop = true, std::vector<Override> extra = {})
        : screen(window) {
        rig.extraOverrides = {navigatorProvider.overrideWithInstance(nav)};
        rig.extraOverrides.insert(rig.extraOverrides.end(), extra.begin(), extra.end());
        rig.start();
        rig.signIn();
        rig.service.reply("GET", u"api/mobile/shops/{shop}"_s,
                          Reply::json(200, Json{{"data", {{"id", 3}, {"currency_id", 2}}}}));
        rig.service.reply("GET", u"api/mobile/shops/user-shops"_s,
                          Reply::json(200, Json{{"data", {{{"id", 3}, {"name", "Bir"}}}}}));
        rig.service.reply("POST", cardAddRoute, Reply::json(200, Json{{"data", {{"id", 7}, {"name", "Anvar"}}}}));
        rig.service.reply("PUT", cardUpdateRoute, Reply::json(200, Json{{"data", {{"id", 5}, {"name", "Vali"}}}}));
        rig.service.reply("POST", cardUploadRoute, Reply::json(200, Json{{"message", "ok"}}));
        if (selectShop) rig.selectShop(3);
    }
    // The window goes first, and queued events are handled while rig and nav still exist, so a
    // late event finds what it refers to.
    ~SupplierCardFixture() {
        screen.window.reset();
        QCoreApplication::processEvents();
    }

    // QCoro tasks run at once up to their first suspension, here the wait for the dialog's answer,
    // so the dialog is already on top when content() looks for it.
    QWidget* openAdd(AddSupplierOptions options = {}) {
        spawn(cardKeepAdded(showAddSupplierDialog(screen.window.get(), rig.container(), std::move(options)), added));
        return content();
    }
    QWidget* openEdit(SupplierDetail supplier) {
        spawn(cardKeepSaved(showEditSupplierDialog(screen.window.get(), rig.container(), std::move(supplier)), saved));
        return content();
    }
    // Looked up afresh on each call, and null once the dialog is closed. The lookups below
    // dereference it unchecked, so they need an open dialog.
    QWidget* content() const { return screen.host->topDialog() ? screen.host->topDialog()->content() : nullptr; }
    TextField* field(const QString& name) const { return content()->findChild<TextField*>(name); }
    QLineEdit* edit(const QString& name) const { return field(name)->edit(); }
    AppButton* button(const QString& name) const { return content()->findChild<AppButton*>(name); }
    QLabel* formError() const { return content()->findChild<QLabel*>(u"formError"_s); }
    // Selecting first makes the typed keys replace the old text. An empty text presses no key and
    // leaves the old value, so a test has to call clear() to empty a field.
    void typeInto(const QString& fieldName, const QString& text) {
        QLineEdit* e = edit(fieldName);
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // In the address field this submits the form; in the name field it moves the focus on.
    void enterIn(const QString& fieldName) { QTest::keyClick(edit(fieldName), Qt::Key_Return); }
    // A held-back reply keeps its request in flight until the service clock moves, so waiting for
    // zero would not end: with one reply held by after(500), the wait is over when the count falls
    // to 1.
    void settle() {
        testkit::waitFor([this] { return rig.tc->clock().realWorkInFlight() <= rig.service.pendingReplies(); });
        rig.tc->settle();
    }
    int adds() const { return rig.service.count("POST", cardAddRoute); }
    // Gives an empty Json when the route got no request, so a comparison with an expected body
    // fails and shows the difference.
    Json lastBody(QByteArrayView method, const QString& route) const {
        const auto r = rig.service.lastRequest(method, route);
        return r ? r->json() : Json();
    }

    // Declared before rig, whose container is given this instance: members are destroyed in
    // reverse order, so the navigator outlives the container.
    testkit::RecordingNavigator nav;
    supplierstest::Rig rig{false};
    widgettest::HostFixture screen;
    std::shared_ptr<std::optional<std::optional<SupplierListItem>>> added =
        std::make_shared<std::optional<std::optional<SupplierListItem>>>();
    std::shared_ptr<std::optional<bool>> saved = std::make_shared<std::optional<bool>>();
};

}  // namespace

// Covers the add dialog from typing to the recorded move. The language is global state, so
// cleanup() puts Uzbek back after each test, a failed one included; the tests that set no language
// rely on that.
class AddSupplierDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    // A blank name or a phone of 1 to 8 digits shows the required line under its field and sends
    // nothing; the lines follow the language.
    void anIncompleteFormSendsNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("nameError");
        QTest::addColumn<bool>("phoneError");
        // The spaces are trimmed to nothing. The empty phone raises no error, because the phone is
        // optional.
        QTest::newRow("blank name") << u"   "_s << QString() << true << false;
        QTest::newRow("five digits") << u"Anvar"_s << u"90123"_s << false << true;
        // The longest phone that is turned down: the check covers lengths from 1 to below 9.
        QTest::newRow("eight digits") << u"Anvar"_s << u"90123456"_s << false << true;
        // Both lines have to show after one submit, so the check must not stop at the name.
        QTest::newRow("both") << QString() << u"9"_s << true << true;
    }
    void anIncompleteFormSendsNothing() {
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(bool, nameError);
        QFETCH(bool, phoneError);
        SupplierCardFixture f;
        f.openAdd();
        // The initialFocus in the dialog options puts the caret in the name field without a click.
        QCOMPARE(QApplication::focusWidget(), f.edit(u"supplierNameField"_s));
        QTest::keyClicks(f.edit(u"supplierNameField"_s), name);
        QTest::keyClicks(f.edit(u"supplierPhoneField"_s), phone);
        f.enterIn(u"supplierAddressField"_s);
        f.settle();
        QCOMPARE(f.adds(), 0);
        const QString required = u"Bu maydon to'ldirilishi shart."_s;
        QCOMPARE(f.field(u"supplierNameField"_s)->error(), nameError ? required : QString());
        QCOMPARE(f.field(u"supplierPhoneField"_s)->error(), phoneError ? required : QString());
        // The dialog is still open with its errors showing, and the switch has to rewrite them in
        // place. Pending events are run so that the dialog has taken in the change before the
        // texts are read.
        l10n::setLanguage(u"ru");
        QCoreApplication::processEvents();
        if (nameError) QCOMPARE(f.field(u"supplierNameField"_s)->error(), u"Это поле является обязательным."_s);
        if (phoneError) QCOMPARE(f.field(u"supplierPhoneField"_s)->error(), u"Это поле является обязательным."_s);
        // Neither slot is filled, since a submit that was turned down leaves the dialog open.
        QVERIFY(!f.saved->has_value() && !f.added->has_value());
    }

    // Opened with a stored number, the field shows its local part; Enter in the address adds once
    // even when pressed again while the answer is on its way; then the toast, the created
    // supplier as the answer, and its profile opened with its name.
    void addsOnceAndOpensTheProfile() {
        l10n::setLanguage(u"ru");
        SupplierCardFixture f;
        // Held until the service clock has moved on by 500, which leaves room to look at the busy
        // form and press Enter again.
        f.rig.service.reply("POST", cardAddRoute,
                            Reply::json(200, Json{{"data", {{"id", 7}, {"name", "Anvar aka"}}}}).after(500));
        f.openAdd({.initialName = u"Anvar aka"_s, .initialPhone = u"998901234567"_s});
        QCOMPARE(f.edit(u"supplierNameField"_s)->text(), u"Anvar aka"_s);
        // The twelve stored digits lose their leading 998 in the field; in the body checked below
        // the same number is back as "+998901234567".
        QCOMPARE(f.edit(u"supplierPhoneField"_s)->text(), u"90 123 45 67"_s);
        QCOMPARE(f.edit(u"supplierNameField"_s)->placeholderText(), u"Введите имя поставщика"_s);
        f.edit(u"supplierAddressField"_s)->setFocus();
        QTest::keyClicks(f.edit(u"supplierAddressField"_s), u"  Chilonzor 5  "_s);
        f.enterIn(u"supplierAddressField"_s);
        // submit() sets the busy state before the request is awaited, so it can be checked without
        // a settle() in between.
        QVERIFY(f.button(u"submitButton"_s)->isBusy());
        QVERIFY(!f.button(u"cancelButton"_s)->isEnabled() && !f.button(u"submitButton"_s)->isEnabled());
        // The address field stays enabled while the form is busy, so this Enter reaches submit()
        // and is stopped there by busy_.
        f.enterIn(u"supplierAddressField"_s);
        f.settle();
        // The settle() before this brings the request to the service with its reply still held;
        // the step of 500 releases the reply, and the next settle() lets the dialog act on it.
        f.rig.serviceClock.advance(500);
        f.settle();
        QCOMPARE(f.adds(), 1);
        // The spaces typed around the address must be trimmed off.
        QCOMPARE(cardJson(f.lastBody("POST", cardAddRoute)),
                 cardJson(Json{{"name", "Anvar aka"}, {"phone_number", "+998901234567"}, {"address", "Chilonzor 5"}}));
        QVERIFY(f.screen.host->dialogs().isEmpty());
        QVERIFY(f.added->has_value() && f.added->value().has_value());
        QCOMPARE(f.added->value()->id, 7);
        QCOMPARE(overlaytest::toastTexts(*f.screen.host), QStringList{u"Поставщик успешно добавлен"_s});
        QCOMPARE(f.nav.moves(), QStringList{u"push /suppliers/7"_s});
        QCOMPARE(f.nav.calls.back().extra.toMap().value(u"name"_s).toString(), u"Anvar aka"_s);
    }

    // No digits: created with an empty phone and no address; an answer without an id closes
    // the dialog and shows the toast but opens nothing.
    void noPhoneAndNoId() {
        SupplierCardFixture f;
        f.rig.service.reply("POST", cardAddRoute, Reply::json(200, Json{{"data", {{"name", "Vali"}}}}));
        f.openAdd();
        QTest::keyClicks(f.edit(u"supplierNameField"_s), u"Vali"_s);
        // Tab has to go from name to phone to address, the order in which the form shows them.
        QTest::keyClick(f.edit(u"supplierNameField"_s), Qt::Key_Tab);
        QTest::keyClick(f.edit(u"supplierPhoneField"_s), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.edit(u"supplierAddressField"_s));
        f.enterIn(u"supplierAddressField"_s);
        f.settle();
        // The two blanks differ in the body: the phone goes out as an empty string, while the
        // address key is left out.
        QCOMPARE(cardJson(f.lastBody("POST", cardAddRoute)), cardJson(Json{{"name", "Vali"}, {"phone_number", ""}}));
        QVERIFY(f.screen.host->dialogs().isEmpty());
        QVERIFY(f.added->has_value() && f.added->value().has_value());
        // An answer without an id is read as 0, which fails the item.id > 0 check in front of the
        // push to the profile.
        QCOMPARE(f.added->value()->id, 0);
        QCOMPARE(overlaytest::toastTexts(*f.screen.host), QStringList{u"Yetkazib beruvchi muvaffaqiyatli qo'shildi"_s});
        QVERIFY(f.nav.calls.empty());
    }

    void withoutAShopNothingIsSent() {
        // With no shop selected the shop id reads 0. The name is filled in to get past the field
        // checks, which come before the shop check.
        SupplierCardFixture f({1280, 800}, false);
        f.openAdd({.initialName = u"Vali"_s});
        QTest::mouseClick(f.button(u"submitButton"_s), Qt::LeftButton);
        f.settle();
        QCOMPARE(f.adds(), 0);
        QCOMPARE(f.formError()->text(), u"Do'konni tanlang"_s);
        QVERIFY(f.formError()->isVisible());
        // The error sits in the form line and not under a field, and the form's noShop_ flag lets
        // it change language there.
        l10n::setLanguage(u"ru");
        QCoreApplication::processEvents();
        QCOMPARE(f.formError()->text(), u"Выберите магазин"_s);
    }

    // A refusal shows the service's message and keeps every field as typed; cancelling then
    // answers nothing.
    void aRefusalKeepsEveryField() {
        SupplierCardFixture f;
        f.rig.service.reply("POST", cardAddRoute, Reply::json(422, Json{{"message", "Telefon band"}}));
        f.openAdd();
        QTest::keyClicks(f.edit(u"supplierNameField"_s), u"Anvar"_s);
        QTest::keyClicks(f.edit(u"supplierPhoneField"_s), u"901234567"_s);
        QTest::keyClicks(f.edit(u"supplierAddressField"_s), u"Bozor"_s);
        f.enterIn(u"supplierAddressField"_s);
        f.settle();
        QCOMPARE(f.formError()->text(), u"Telefon band"_s);
        QVERIFY(f.formError()->isVisible());
        QCOMPARE(f.edit(u"supplierNameField"_s)->text(), u"Anvar"_s);
        QCOMPARE(f.edit(u"supplierPhoneField"_s)->text(), u"90 123 45 67"_s);
        QCOMPARE(f.edit(u"supplierAddressField"_s)->text(), u"Bozor"_s);
        // The busy state has to end on a failure too, or the user could neither try again nor
        // press Cancel.
        QVERIFY(f.button(u"submitButton"_s)->isEnabled() && f.button(u"cancelButton"_s)->isEnabled());
        QCOMPARE(f.screen.host->dialogs().size(), 1);
        QVERIFY(overlaytest::toastTexts(*f.screen.host).isEmpty());
        QTest::mouseClick(f.button(u"cancelButton"_s), Qt::LeftButton);
        f.settle();
        // The outer optional is filled because the dialog has answered; the inner one is empty
        // because it was cancelled.
        QVERIFY(f.added->has_value() && !f.added->value().has_value());
        QVERIFY(f.nav.calls.empty());
    }

    // Closed while the answer is on its way: nothing is shown or opened when it lands.
    void closedWhileAdding() {
        SupplierCardFixture f;
        f.rig.service.reply("POST", cardAddRoute, Reply::json(200, Json{{"data", {{"id", 7}}}}).after(500));
        f.openAdd({.initialName = u"Vali"_s});
        f.enterIn(u"supplierAddressField"_s);
        f.settle();
        // Escape closes the dialog even while the busy state keeps the Cancel button disabled.
        QTest::keyClick(f.content(), Qt::Key_Escape);
        f.settle();
        // The reply that lands now is a success with an id. save() finds its dialog finished and
        // leaves before the toast, the push and the filling of the slot.
        f.rig.serviceClock.advance(500);
        f.settle();
        QVERIFY(f.added->has_value() && !f.added->value().has_value());
        QVERIFY(overlaytest::toastTexts(*f.screen.host).isEmpty());
        QVERIFY(f.nav.calls.empty());
    }
};

// Covers the edit dialog, which starts from a SupplierDetail passed in, so the tests need no
// request to fill the form; members left out of the initialiser keep their defaults.
class EditSupplierDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    // A supplier that is a shop of the service keeps its number: the field is off, says why,
    // and what is sent is the stored number whatever the field shows.
    void aServiceUsersPhoneIsKept() {
        l10n::setLanguage(u"ru");
        SupplierCardFixture f;
        // The spaces and dashes tell the two sources apart: the field shows "90 111 22 33", while
        // the body below must carry the stored text unchanged.
        f.openEdit(SupplierDetail{.id = 5,
                                  .name = u"Vali"_s,
                                  .phoneNumber = u"+998 90 111-22-33"_s,
                                  .address = u"Yunusobod"_s,
                                  .isBexloraUser = true});
        QCOMPARE(f.edit(u"supplierPhoneField"_s)->text(), u"90 111 22 33"_s);
        QVERIFY(!f.edit(u"supplierPhoneField"_s)->isEnabled());
        QVERIFY(overlaytest::labelTexts(f.field(u"supplierPhoneField"_s))
                    .contains(u"Номер пользователя Bexlora изменить нельзя"_s));
        QCOMPARE(QApplication::focusWidget(), f.edit(u"supplierNameField"_s));
        // The caret stands at the end of the preset text, so the keys append to the name and do
        // not replace it.
        QTest::keyClicks(f.edit(u"supplierNameField"_s), u" 2"_s);
        QTest::keyClick(f.edit(u"supplierAddressField"_s), Qt::Key_Return);
        f.settle();
        const Json body = f.lastBody("PUT", cardUpdateRoute);
        QCOMPARE(cardJson(body["name"]), cardJson(Json("Vali 2")));
        QCOMPARE(cardJson(body["phone_number"]), cardJson(Json("+998 90 111-22-33")));
        QCOMPARE(cardJson(body["address"]), cardJson(Json("Yunusobod")));
        // Saving the card sends name, phone and address; these other settings must stay out of the
        // body.
        QVERIFY(!body.contains("preferred_currency_id") && !body.contains("show_multi_balance"));
        QCOMPARE(*f.saved, std::optional<bool>(true));
        QCOMPARE(overlaytest::toastTexts(*f.screen.host), QStringList{u"Запрос выполнен успешно."_s});
    }

    // A blank name is the dialog's error line and sends nothing; five digits are sent as typed
    // (no length check here); a refusal shows its message.
    void nameRequiredPhoneUnchecked() {
        SupplierCardFixture f;
        // isBexloraUser is left unset and counts as false, so the phone can be edited.
        f.openEdit(SupplierDetail{.id = 5, .name = u"Vali"_s});
        QVERIFY(f.edit(u"supplierPhoneField"_s)->isEnabled());
        QCOMPARE(f.edit(u"supplierPhoneField"_s)->text(), QString());
        // typeInto() replaces the name with two spaces, which trim to nothing.
        f.typeInto(u"supplierNameField"_s, u"  "_s);
        f.enterIn(u"supplierAddressField"_s);
        f.settle();
        QCOMPARE(f.rig.service.count("PUT", cardUpdateRoute), 0);
        QCOMPARE(f.formError()->text(), u"Bu maydon to'ldirilishi shart."_s);

        f.rig.service.reply("PUT", cardUpdateRoute, Reply::json(422, Json{{"message", "Xato"}}));
        f.typeInto(u"supplierNameField"_s, u"Vali"_s);
        QTest::keyClicks(f.edit(u"supplierPhoneField"_s), u"90123"_s);
        QTest::mouseClick(f.button(u"submitButton"_s), Qt::LeftButton);
        f.settle();
        const Json body = f.lastBody("PUT", cardUpdateRoute);
        // Too short for a full number, the digits go out without +998; the add dialog would have
        // stopped them.
        QCOMPARE(cardJson(body["phone_number"]), cardJson(Json("90123")));
        QVERIFY(!body.contains("address"));
        QCOMPARE(f.formError()->text(), u"Xato"_s);
        // A refusal leaves the dialog open and unanswered, so the next attempt runs in the same
        // form.
        QVERIFY(!f.saved->has_value());

        // Scripting the route again replaces the refusal. With the phone cleared, the same form
        // then sends an empty string for it.
        f.rig.service.reply("PUT", cardUpdateRoute, Reply::json(200, Json{{"data", {{"id", 5}}}}));
        f.edit(u"supplierPhoneField"_s)->clear();
        QTest::mouseClick(f.button(u"submitButton"_s), Qt::LeftButton);
        f.settle();
        QCOMPARE(cardJson(f.lastBody("PUT", cardUpdateRoute)["phone_number"]), cardJson(Json("")));
        QCOMPARE(*f.saved, std::optional<bool>(true));
        QCOMPARE(overlaytest::toastTexts(*f.screen.host), QStringList{u"So'rov muvofaqqiyatli bajarildi."_s});
    }

    void cancelAnswersFalse() {
        SupplierCardFixture f;
        f.openEdit(SupplierDetail{.id = 5, .name = u"Vali"_s});
        QTest::mouseClick(f.button(u"cancelButton"_s), Qt::LeftButton);
        f.settle();
        // The slot holds false and is not empty: cancelling ends the coroutine with an answer.
        QCOMPARE(*f.saved, std::optional<bool>(false));
        QCOMPARE(f.rig.service.count("PUT", cardUpdateRoute), 0);
    }
};

// Runs uploadSupplierImage() with a picker that answers from a fixed path, so no file dialog
// opens.
class SupplierPhotoUploadTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // A cancelled picker asks nothing and shows nothing; a picked image goes up under the
    // loader and says so; an unreadable file or a refusal is an error toast.
    void uploads_data() {
        QTest::addColumn<QString>("file");  // "" cancelled, "missing" a file that is not there
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("uploads");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("error");
        // "uploads" is the number of requests that reach the service; where it is 0, the status
        // plays no part.
        QTest::newRow("cancelled") << QString() << 200 << 0 << QString() << false;
        QTest::newRow("uploaded") << u"rasm.png"_s << 200 << 1 << u"Rasm yangilandi"_s << false;
        QTest::newRow("refused") << u"rasm.png"_s << 422 << 1 << u"Katta fayl"_s << true;
        // The empty toast means here that the text is not compared; that exactly one error toast
        // shows is still checked.
        QTest::newRow("unreadable") << u"missing"_s << 200 << 0 << QString() << true;
    }
    void uploads() {
        QFETCH(QString, file);
        QFETCH(int, status);
        QFETCH(int, uploads);
        QFETCH(QString, toast);
        QFETCH(bool, error);
        // Declared before the fixture, so the directory and its file outlive it and are there for
        // the whole upload.
        QTemporaryDir dir;
        QString path;
        if (file == u"rasm.png") {
            path = dir.filePath(file);
            // This QFile is closed at the end of the block, so its bytes are written out before
            // the upload opens the file.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("\x89PNG\r\n\x1a\n");
        } else if (file == u"missing") {
            // Nothing is written to this path: the picker succeeds, but reading the file fails
            // before a request is made.
            path = dir.filePath(u"yoq.png"_s);
        }
        // The captured path lives in the lambda object and not in the coroutine, so that object
        // has to last until the task ends; uploadSupplierImage() keeps its own copy of the picker
        // through the await.
        const SupplierImagePicker picker{[path](QWidget*) -> QCoro::Task<QStringList> {
            co_return path.isEmpty() ? QStringList() : QStringList{path};
        }};
        SupplierCardFixture f({1280, 800}, true, {supplierImagePickerProvider.overrideWithValue(picker)});
        // The same body serves both statuses: at 422 its message becomes the toast, at 200 the
        // toast is the app's own text.
        f.rig.service.reply("POST", cardUploadRoute, Reply::json(status, Json{{"message", "Katta fayl"}}));
        auto done = std::make_shared<bool>(false);
        spawn(cardKeepDone(uploadSupplierImage(f.screen.window.get(), f.rig.container(), 5), done));
        f.settle();
        QVERIFY(*done);
        QCOMPARE(f.rig.service.count("POST", cardUploadRoute), uploads);
        if (uploads) QCOMPARE(f.rig.service.lastRequest("POST", cardUploadRoute)->params.value(u"id"_s), u"5"_s);
        QVERIFY(f.screen.host->dialogs().isEmpty());  // the loader is gone
        const QList<Toast*> toasts = overlaytest::visibleToasts(*f.screen.host);
        if (file.isEmpty()) {
            QVERIFY(toasts.isEmpty());
            return;
        }
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first()->kind(), error ? ToastKind::Error : ToastKind::Success);
        if (!toast.isEmpty()) QCOMPARE(toasts.first()->text(), toast);
    }
};

class SupplierCardDialogsLookTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // Both dialogs with long values and their error lines, at the smallest window and a wide
    // one in both languages: nothing is cut off (build/screenshots/supplier_add_*.png, _edit_*).
    void noTextIsCutOff_data() { testkit::addWindowRows({u"add"_s, u"edit"_s}); }
    void noTextIsCutOff() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        QFETCH(QString, view);
        l10n::setLanguage(language);
        // Runs on leaving by a failed check too, so a failing row cannot pass its language on to
        // the next; this class has no cleanup() to do it.
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        SupplierCardFixture f(window);
        f.rig.service.reply("POST", cardAddRoute,
                            Reply::json(422, Json{{"message",
                                                   "Bu telefon raqami bilan ta'minotchi allaqachon mavjud, "
                                                   "boshqa raqam kiriting"}}));
        if (view == u"add") {
            f.openAdd({.initialName = u"Abdurahmonov Abdulaziz Abdurashidovich (Chilonzor bozori)"_s,
                       .initialPhone = u"90123"_s});
            // The five digits are turned down in the form without a request. Once the phone is
            // cleared it counts as left out, so the second Enter does send, and the long refusal
            // fills the form error line.
            f.enterIn(u"supplierAddressField"_s);
            f.settle();
            f.edit(u"supplierPhoneField"_s)->clear();
            f.enterIn(u"supplierAddressField"_s);
        } else {
            f.openEdit(SupplierDetail{.id = 5,
                                      .name = u"Abdurahmonov Abdulaziz Abdurashidovich (Chilonzor bozori)"_s,
                                      .phoneNumber = u"+998901112233"_s,
                                      .address = u"Toshkent sh., Chilonzor tumani, 9-kvartal, 12-uy"_s,
                                      .isBexloraUser = true});
            // The single space replaces the name and trims to nothing, so the error line shows
            // together with the help line of the locked phone.
            f.typeInto(u"supplierNameField"_s, u" "_s);
            f.enterIn(u"supplierAddressField"_s);
        }
        f.settle();
        QWidget* frame = f.screen.host->topDialog()->frame();
        QVERIFY(f.screen.window->rect().contains(frame->geometry()));
        // Collected before the screenshot but checked after it, so the picture is saved even when
        // text is cut off.
        const QStringList problems = testkit::textFitProblems(frame);
        QVERIFY(!testkit::saveScreenshot(
                     f.screen.window.get(),
                     u"supplier_%1_%2x%3_%4"_s.arg(view).arg(window.width()).arg(window.height()).arg(language))
                     .isEmpty());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

// Registration needs the complete classes above. As they use Q_OBJECT inside a .cpp, their moc
// output is included at the very end, after the definitions it refers to.
BEXLORA_TEST(AddSupplierDialogTest)
BEXLORA_TEST(EditSupplierDialogTest)
BEXLORA_TEST(SupplierPhotoUploadTest)
BEXLORA_TEST(SupplierCardDialogsLookTest)
#include "supplier_dialogs_test.moc"
