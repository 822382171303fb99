/*
 * Fills in the profile form and clicks through its section while a scripted service answers, then
 * checks three sides of it: what was sent, what the local storage and the session hold, and what
 * the user sees. FormRig brings the storage, the session and the first user info into agreement
 * before the section is built, so a later difference comes from the step under test. Reloads are
 * proved by counting requests from a baseline taken just before that step. The first class covers
 * the form and its code dialog, the second the states, cards and reloads around it.
 */
#include "core/session/session.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "devserver/demo/sheet_reader.h"
#include "features/settings/presentation/phone_verify_dialog.h"
#include "features/settings/presentation/profile_section.h"
#include "features/settings/presentation/settings_common.h"
#include "features/settings/presentation/settings_pages_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/text_field.h"
#include "testkit/test_registry.h"
#include "theme/icons.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace settings;

namespace profileformtest {

// These patterns are the keys for scripting an answer and for counting requests alike; {id} stands
// in the place of the user's id.
const QString infoRoute = u"api/mobile/users/info"_s;
const QString updateRoute = u"api/mobile/users/{id}"_s;
const QString codeRoute = u"api/mobile/users/{id}/verify-phone"_s;

// A verified user with the given fields laid over it. A null override removes the field, so
// {"is_verified_phone", null} gives an answer without that key; "image" is the exception and is
// sent as null.
Json userData(const Json& overrides = Json::object()) {
    Json d{{"id", 1}, {"name", "Aziz"}, {"phone_number", "+998901234567"}, {"is_verified_phone", true}};
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        if (it.value().is_null() && it.key() != "image")
            d.erase(it.key());
        else
            d[it.key()] = it.value();
    }
    return d;
}

// The section with its user info loaded, its storage filled and the helpers to type, save and look
// at what went out.
struct FormRig {
    settingstest::UiRig ui;
    ProfileSection* section = nullptr;

    // The order matters. The answer is registered before the section asks for it, and the stored
    // name and phone are written before the session is invalidated, so that its next read finds
    // them. Only then is the section built. The type goes into the rig and the service's answer,
    // while the account goes to the rig alone.
    explicit FormRig(const Json& data = userData(), const char* type = "OWNER", QString account = u"OWNER"_s)
        : ui(type, account) {
        answerInfo(data, type);
        nettest::finish(store().setUserName(u"Aziz"_s), ui.rig.tc->clock());
        nettest::finish(store().setPhoneNumber(u"+998901234567"_s), ui.rig.tc->clock());
        ui.container().invalidate(sessionProvider);
        section = ui.host.setContent(new ProfileSection(ui.container(), {}));
        ui.settle();
    }
    // Sets the answer for the next load but starts none; a test that wants it shown calls
    // refresh() afterwards.
    void answerInfo(const Json& data, const char* type = "OWNER") {
        ui.rig.service.reply("GET", infoRoute, devserver::Reply::json(200, Json{{"user_type", type}, {"data", data}}));
    }
    LocalStorage& store() { return ui.container().read(localStorageProvider); }
    // Asked for anew each time, since a reload can replace the form.
    ProfileForm* form() { return section->form(); }
    // Sends key events, so the field's own input handling and the form's reactions run. An empty
    // text just empties the field.
    void retype(TextField* field, const QString& text) {
        field->edit()->selectAll();
        QTest::keyClick(field->edit(), Qt::Key_Backspace);
        QTest::keyClicks(field->edit(), text);
    }
    void clickSave() {
        QTest::mouseClick(form()->saveButton(), Qt::LeftButton);
        ui.settle();
    }
    // Counts POST because the update travels as one, with "_method=PUT" among its parts.
    int updates() const { return ui.rig.service.count("POST", updateRoute); }
    // The last update as "name=value" strings in the order sent, so a plain list comparison also
    // shows missing or extra parts. A file appears as "file:" and its name, not its content.
    // Without a request the list is empty.
    QStringList parts() const {
        QStringList out;
        const auto sent = ui.rig.service.lastRequest("POST", updateRoute);
        if (!sent) return out;
        // The Content-Type header is needed along with the body, as it carries the boundary
        // between the parts.
        for (const devserver::DemoFormPart& p : devserver::demoFormParts(sent->header("Content-Type"), sent->body))
            out << p.name + u'=' + (p.fileName.isEmpty() ? QString::fromUtf8(p.data) : u"file:"_s + p.fileName);
        return out;
    }
};

}  // namespace profileformtest

using namespace profileformtest;

// The profile form, typed into as the user does.
class ProfileFormTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Runs before each test and each data row; the texts compared below are Russian unless a test
    // switches.
    void init() { l10n::setLanguage(u"ru"); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    void verifiedMarkAndNotice_data() {
        QTest::addColumn<QString>("flag");  // "absent", "true", "false"
        QTest::addColumn<bool>("verified");
        QTest::addColumn<bool>("notice");
        QTest::newRow("absent counts as verified") << u"absent"_s << true << false;
        QTest::newRow("verified") << u"true"_s << true << false;
        QTest::newRow("unverified") << u"false"_s << false << true;
    }
    void verifiedMarkAndNotice() {
        QFETCH(QString, flag);
        QFETCH(bool, verified);
        QFETCH(bool, notice);
        // Null makes userData leave the key out, which is how "absent" differs from false.
        const Json value = flag == u"absent" ? Json(nullptr) : Json(flag == u"true");
        FormRig rig(userData({{"is_verified_phone", value}}));
        QVERIFY(rig.section->accountCard());
        IconWidget* mark = rig.section->accountCard()->phoneMark();
        QVERIFY(mark);
        QCOMPARE(mark->glyph(), verified ? icons::verified : icons::warning);
        QCOMPARE(mark->toolTip(), verified ? u"Телефон подтверждён"_s : u"Телефон не подтверждён"_s);
        // For a verified phone the notice isn't just hidden, it doesn't exist, so its accessor
        // must be checked for null.
        QCOMPARE(rig.form()->verifyNotice() != nullptr, notice);
        QCOMPARE(rig.section->accountCard()->phoneLabel()->text(), u"+998 90 123 45 67"_s);
    }

    // The line under the field and the save label follow the typing, back to the saved number.
    void typingTheSavedNumberBack() {
        // Starts unverified, because the notice exists only then and its hiding is part of what is
        // checked.
        FormRig rig(userData({{"is_verified_phone", false}}));
        TextField* phone = rig.form()->phoneField();
        // The field holds the nine digits after +998.
        QCOMPARE(phone->text(), u"901234567"_s);
        QCOMPARE(rig.form()->saveButton()->text(), u"Сохранить"_s);
        QVERIFY(rig.form()->verifyNotice()->isVisibleTo(rig.form()));
        rig.retype(phone, u"931112233"_s);
        QCOMPARE(rig.form()->changeLine(), u"После сохранения на новый номер придёт SMS-код"_s);
        QCOMPARE(rig.form()->saveButton()->text(), u"Сохранить · Проверить"_s);
        QVERIFY(!rig.form()->verifyNotice()->isVisibleTo(rig.form()));
        // Typing the saved number again must undo everything: the form compares with that number
        // and doesn't merely remember that something was typed.
        rig.retype(phone, u"901234567"_s);
        QCOMPARE(rig.form()->changeLine(), QString());
        QCOMPARE(rig.form()->saveButton()->text(), u"Сохранить"_s);
        QVERIFY(rig.form()->verifyNotice()->isVisibleTo(rig.form()));
    }

    // Nothing goes out for what the form refuses itself.
    void refusedLocally_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("photo");
        QTest::addColumn<QString>("toast");
        const QString fill = u"Заполните имя и телефон"_s;
        QTest::newRow("emptied phone") << u"Aziz"_s << QString() << false << fill;
        QTest::newRow("short phone") << u"Aziz"_s << u"9012"_s << false << fill;
        QTest::newRow("spaces for a name") << u"   "_s << u"901234567"_s << false << fill;
        QTest::newRow("photo without a name") << QString() << u"901234567"_s << true << fill;
        // Nine digits, so the length passes, yet the new number is refused with a message of its
        // own. The same number is accepted in unchangedNumberOfAnotherOperatorSaves, where it is
        // the saved one.
        QTest::newRow("changed to no mobile")
            << u"Aziz"_s << u"661234567"_s << false << u"Введите корректный номер телефона"_s;
    }
    void refusedLocally() {
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(bool, photo);
        QFETCH(QString, toast);
        FormRig rig;
        rig.retype(rig.form()->nameField(), name);
        rig.retype(rig.form()->phoneField(), phone);
        // An emptied field doesn't count as a changed number, so the user gets the message about
        // filling in the fields and not the one about a wrong number.
        if (phone.isEmpty()) QVERIFY(!rig.form()->isPhoneChanged());
        // A photo is saved by handing its path to save() with no button involved. The form has to
        // refuse before anything is sent, so the file need not exist.
        if (photo) {
            rig.form()->save(u"/tmp/yuz.jpg"_s);
            rig.ui.settle();
        } else {
            rig.clickSave();
        }
        QCOMPARE(rig.updates(), 0);
        // Comparing the whole list also makes sure that just one message appears.
        QCOMPARE(rig.ui.toasts(), QStringList{toast});
    }

    void unchangedNumberOfAnotherOperatorSaves() {
        // Saved without a plus, shown as 661234567 and sent as +998661234567. The check for a
        // mobile number applies to a changed number only; otherwise this user couldn't save a new
        // name.
        FormRig rig(userData({{"phone_number", "998661234567"}}));
        QCOMPARE(rig.form()->phoneField()->text(), u"661234567"_s);
        rig.ui.rig.service.reply("POST", updateRoute, devserver::Reply::json(200, Json{{"message", "Saqlandi"}}));
        rig.clickSave();
        QCOMPARE(rig.updates(), 1);
        QVERIFY(rig.parts().contains(u"phone_number=+998661234567"_s));
        QCOMPARE(rig.ui.toasts(), QStringList{u"Saqlandi"_s});
    }

    // Sent trimmed, stored trimmed, and the session follows the changed name.
    void nameIsSentAndStoredTrimmed() {
        FormRig rig;
        rig.ui.rig.service.reply("POST", updateRoute, devserver::Reply::json(200, Json::object()));
        const int infos = rig.ui.rig.service.count("GET", infoRoute);
        rig.retype(rig.form()->nameField(), u"  Ali  "_s);
        rig.clickSave();
        // A name change sends the phone along with it, and the list has no image part when no
        // photo was chosen.
        QCOMPARE(rig.parts(), (QStringList{u"name=Ali"_s, u"phone_number=+998901234567"_s, u"_method=PUT"_s}));
        QCOMPARE(rig.store().getUserName(), u"Ali"_s);
        QCOMPARE(rig.ui.container().read(sessionProvider).name, u"Ali"_s);
        QVERIFY(rig.ui.runUntil([&] { return rig.ui.rig.service.count("GET", infoRoute) > infos; }));
        // The service sent no message, so the app's own text appears; in the test before, the
        // service's "Saqlandi" was shown.
        QCOMPARE(rig.ui.toasts(), QStringList{u"Запрос выполнен успешно."_s});
    }

    void photoGoesWithTheForm() {
        FormRig rig;
        QTemporaryDir dir;
        // The content is no real picture, which is enough here: only the part's name and file name
        // are checked. Closing the file writes it out before the form reads it.
        QFile f(dir.filePath(u"yuz.png"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("png");
        f.close();
        rig.ui.rig.service.reply("POST", updateRoute, devserver::Reply::json(200, Json::object()));
        rig.form()->save(f.fileName());
        rig.ui.settle();
        QCOMPARE(rig.parts(), (QStringList{u"name=Aziz"_s, u"phone_number=+998901234567"_s, u"_method=PUT"_s,
                                           u"image=file:yuz.png"_s}));
    }

    // A cancelled code: the name is kept, the phone is not, the session is not re-read, and the
    // user info reloads.
    void cancelledCodeAfterAPhoneChange() {
        FormRig rig;
        rig.ui.rig.service.reply("POST", updateRoute,
                                 devserver::Reply::json(200, Json{{"requires_verification", true}}));
        // Both fields change in one save, so the test can tell which of them survives the cancel.
        rig.retype(rig.form()->nameField(), u"Ali"_s);
        rig.retype(rig.form()->phoneField(), u"931112233"_s);
        const int infos = rig.ui.rig.service.count("GET", infoRoute);
        rig.clickSave();
        auto* dialog = rig.ui.dialog() ? qobject_cast<PhoneVerifyDialog*>(rig.ui.dialog()->content()) : nullptr;
        QVERIFY(dialog);
        // The new number has already gone to the service and the name is already stored while the
        // dialog is still open; cancelling takes neither back.
        QVERIFY(rig.parts().contains(u"phone_number=+998931112233"_s));
        QCOMPARE(rig.store().getUserName(), u"Ali"_s);
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        rig.ui.settle();
        QCOMPARE(rig.store().getPhoneNumber(), u"+998901234567"_s);
        // The storage says "Ali" by now, but the session still has the old name: after a cancel it
        // isn't read again.
        QCOMPARE(rig.ui.container().read(sessionProvider).name, u"Aziz"_s);
        QVERIFY(rig.ui.runUntil([&] { return rig.ui.rig.service.count("GET", infoRoute) > infos; }));
    }

    // A code accepted: the normalised phone is stored and the session follows.
    void acceptedCodeAfterAPhoneChange() {
        FormRig rig;
        rig.ui.rig.service.reply("POST", updateRoute,
                                 devserver::Reply::json(200, Json{{"requires_verification", true}}));
        // The code is judged by this scripted answer, so the digits typed below could be others.
        rig.ui.rig.service.reply("POST", codeRoute, devserver::Reply::json(200, Json{{"success", true}}));
        rig.retype(rig.form()->phoneField(), u"931112233"_s);
        rig.clickSave();
        auto* dialog = qobject_cast<PhoneVerifyDialog*>(rig.ui.dialog()->content());
        QTest::keyClicks(dialog->codeField()->edit(), u"1234"_s);
        QTest::keyClick(dialog->codeField()->edit(), Qt::Key_Return);
        rig.ui.settle();
        // Stored with the country code, though only nine digits were typed. The phone is written
        // after the code was accepted, unlike the name, which is stored before.
        QCOMPARE(rig.store().getPhoneNumber(), u"+998931112233"_s);
        QCOMPARE(rig.ui.container().read(sessionProvider).phone, u"+998931112233"_s);
    }

    void refusedSaveKeepsTheTyping() {
        FormRig rig;
        // The message sits under the field's name in "errors" and must reach the user as it is.
        rig.ui.rig.service.reply("POST", updateRoute,
                                 devserver::Reply::json(422, Json{{"errors", {{"name", {"Ism juda uzun"}}}}}));
        rig.retype(rig.form()->nameField(), u"Alisher"_s);
        rig.clickSave();
        QCOMPARE(rig.ui.toasts(), QStringList{u"Ism juda uzun"_s});
        QCOMPARE(rig.form()->nameField()->text(), u"Alisher"_s);
        // A refused save leaves the storage alone, and isSaving() has to fall back to false so
        // that the user can correct the name and try again.
        QCOMPARE(rig.store().getUserName(), u"Aziz"_s);
        QVERIFY(!rig.form()->isSaving());
    }

    // The existing number: a code is asked for it, then the dialog.
    void verifyingTheExistingNumber() {
        FormRig rig(userData({{"is_verified_phone", false}}));
        rig.ui.rig.service.reply("POST", updateRoute, devserver::Reply::json(200, Json::object()));
        QTest::mouseClick(rig.form()->verifyButton(), Qt::LeftButton);
        rig.ui.settle();
        // Only the phone goes out, without the name, so a half-typed name isn't saved along the
        // way. The answer doesn't ask for a verification, yet the dialog opens: here the user
        // asked for the code.
        QCOMPARE(rig.parts(), (QStringList{u"phone_number=+998901234567"_s, u"_method=PUT"_s}));
        QVERIFY(rig.ui.dialog() && qobject_cast<PhoneVerifyDialog*>(rig.ui.dialog()->content()));
    }
};

// The section around the form: its states, the cards and the linked services.
class ProfileSectionViewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void init() { l10n::setLanguage(u"ru"); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    void failedLoadRetries() {
        // The plain rig, since FormRig would register a good answer and load it before the test
        // could make the load fail.
        settingstest::UiRig ui;
        ui.rig.service.reply("GET", infoRoute, devserver::Reply::json(500, Json{{"message", "Xato"}}));
        auto* section = ui.host.setContent(new ProfileSection(ui.container(), {}));
        QVERIFY(ui.runUntil([&] { return section->stack()->page() == AsyncStack::Page::Error; }));
        ui.rig.service.reply("GET", infoRoute, devserver::Reply::json(200, Json{{"data", userData()}}));
        // Taken after the failure, so a higher count can come only from the refresh.
        const int asked = ui.rig.service.count("GET", infoRoute);
        QTest::mouseClick(section->refreshButton(), Qt::LeftButton);
        QVERIFY(ui.runUntil([&] { return section->stack()->page() == AsyncStack::Page::Content; }));
        QVERIFY(ui.rig.service.count("GET", infoRoute) > asked);
    }

    void accountCardAndInviter() {
        // The spaces and the small letter test the initial: "  zafar " gives "Z". The inviter's
        // phone comes without the country code and must still be shown with it.
        FormRig rig(userData(
            {{"name", "  zafar "},
             {"inviter",
              {{"id", 7}, {"name", "bobur"}, {"phone_number", "901112233"}, {"businessName", "Bobur Savdo"}}}}));
        AccountCard* card = rig.section->accountCard();
        QCOMPARE(card->avatar()->initial(), u"Z"_s);
        QVERIFY(card->avatar()->hasRing());
        QCOMPARE(card->rolePill() ? card->rolePill()->objectName() : QString(), u"rolePill"_s);
        QVERIFY(rig.section->inviterTile());
        QCOMPARE(rig.section->inviterTile()->initial(), u"B"_s);
        QCOMPARE(rig.section->inviterTile()->detailLabel()->text(), u"+998 90 111 22 33 · Bobur Savdo"_s);

        // A name of spaces has no first letter, so the avatar shows "?". This user is a seller
        // without an inviter: no ring, and no tile at all.
        FormRig blank(userData({{"name", "  "}}), "SELLER", u"seller"_s);
        QCOMPARE(blank.section->accountCard()->avatar()->initial(), u"?"_s);
        QVERIFY(!blank.section->accountCard()->avatar()->hasRing());
        QVERIFY(!blank.section->inviterTile());
    }

    void botRow_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("button");  // empty: no bot row
        QTest::newRow("owner, not connected") << u"OWNER"_s << false << u"Подключить"_s;
        QTest::newRow("owner, connected") << u"OWNER"_s << true << u"Открыть"_s;
        QTest::newRow("seller") << u"seller"_s << false << QString();
    }
    // The account decides two things at once, the type in the service's answer and the rig's own
    // account, so the two agree.
    void botRow() {
        QFETCH(QString, account);
        QFETCH(bool, connected);
        QFETCH(QString, button);
        FormRig rig(userData({{"telegram_connected", connected}}), account == u"OWNER" ? "OWNER" : "SELLER", account);
        AppButton* bot = rig.section->linkedCard()->botButton();
        // A missing button reads as an empty text, so the seller's row with its empty expectation
        // demands that there is none.
        QCOMPARE(bot ? bot->text() : QString(), button);
        QCOMPARE(rig.section->linkedCard()->googleLine()->text(),
                 u"Не привязан. Google-аккаунт можно привязать в мобильном приложении."_s);
    }

    // Connecting opens the bot with a fresh token and reloads the user info once it opened.
    void connectingTheBot() {
        FormRig rig;
        // The answer offers an app link and a web link; the first one opened has to be the app
        // link.
        rig.ui.rig.service.reply(
            "POST", u"api/mobile/owner/telegram-link-token"_s,
            devserver::Reply::json(200, Json{{"deeplink", "tg://resolve?domain=test_owner_bot&start=t1"},
                                             {"web_deeplink", "https://t.me/test_owner_bot?start=t1"}}));
        // The user info is loaded again after the opening, as the connection is made outside the
        // app and only the service knows of it.
        const int infos = rig.ui.rig.service.count("GET", infoRoute);
        QTest::mouseClick(rig.section->linkedCard()->botButton(), Qt::LeftButton);
        rig.ui.settle();
        QCOMPARE(rig.ui.opened.value(0), u"tg://resolve?domain=test_owner_bot&start=t1"_s);
        QVERIFY(rig.ui.runUntil([&] { return rig.ui.rig.service.count("GET", infoRoute) > infos; }));
    }

    void refreshReloadsTheBalancesToo() {
        FormRig rig;
        const QString walletRoute = u"api/mobile/users/wallet-balance-history"_s;
        const QString totalRoute = u"api/mobile/users/balance-summary"_s;
        // Three baselines and one wait for all of them to rise: the refresh button has to reload
        // the user info, the wallet and the balance summary, not just the section's own data.
        const int wallets = rig.ui.rig.service.count("GET", walletRoute);
        const int infos = rig.ui.rig.service.count("GET", infoRoute);
        const int totals = rig.ui.rig.service.count("GET", totalRoute);
        QTest::mouseClick(rig.section->refreshButton(), Qt::LeftButton);
        QVERIFY(rig.ui.runUntil([&] {
            return rig.ui.rig.service.count("GET", walletRoute) > wallets &&
                   rig.ui.rig.service.count("GET", infoRoute) > infos &&
                   rig.ui.rig.service.count("GET", totalRoute) > totals;
        }));
    }

    // A new language keeps what was typed.
    void languageChangeKeepsTheTyping() {
        FormRig rig;
        rig.retype(rig.form()->nameField(), u"Yozilgan"_s);
        rig.retype(rig.form()->phoneField(), u"931112233"_s);
        l10n::setLanguage(u"uz");
        rig.ui.settle();
        QCOMPARE(rig.form()->nameField()->text(), u"Yozilgan"_s);
        // The longer label shows that the pending change of number survived the switch along with
        // the text.
        QCOMPARE(rig.form()->saveButton()->text(), u"Saqlash · Tasdiqlash"_s);
        QCOMPARE(rig.section->accountCard()->rolePill()->label(), u"Yaratuvchi"_s);
    }

    // A reload that changes the phone builds a fresh form; one that changes nothing of it keeps
    // what was typed.
    void formFollowsItsKey() {
        FormRig rig;
        ProfileForm* first = rig.form();
        rig.retype(first->nameField(), u"Yozilgan"_s);
        // The e-mail belongs to the linked services, so a change of it must not touch the form.
        rig.answerInfo(userData({{"google_email", "a@b.uz"}}));
        rig.section->refresh();
        // Waiting for the new e-mail proves that the reload has arrived; without it the unchanged
        // form would prove nothing.
        QVERIFY(rig.ui.runUntil([&] { return rig.section->linkedCard()->googleLine()->text() == u"a@b.uz"; }));
        QCOMPARE(rig.form(), first);
        QCOMPARE(rig.form()->nameField()->text(), u"Yozilgan"_s);
        rig.answerInfo(userData({{"phone_number", "+998931112233"}}));
        rig.section->refresh();
        // The old form may be gone by now, so its pointer is compared and no longer used.
        QVERIFY(rig.ui.runUntil([&] { return rig.form() != first; }));
        // The typed name goes with the old form; the new one starts from the service's data.
        QCOMPARE(rig.form()->nameField()->text(), u"Aziz"_s);
        QCOMPARE(rig.form()->phoneField()->text(), u"931112233"_s);
    }
};

// Both classes are declared in this .cpp, so the moc output included below serves the two of them.
BEXLORA_TEST(ProfileFormTest)
BEXLORA_TEST(ProfileSectionViewTest)
#include "profile_form_test.moc"
