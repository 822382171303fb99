// The profile's road on the demo service, as a new user walks it: a new name, a new phone with
// the demo's code, a photo, the bot connected, a package bought with the referral balance and
// 1500 SMS through Click, leaving "Ulgurji Savdo" as its seller for "Demo Do'kon", and the
// second demo account deleted. The owner's and the seller's profile, the code dialog and the
// packages are saved as pictures (build/screenshots/profile_*.png, sms_*.png).
#include "core/session/session.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "devserver/demo/accounts.h"
#include "devserver/demo/auth.h"
#include "devserver/demo/world.h"
#include "features/settings/presentation/phone_verify_dialog.h"
#include "features/settings/presentation/profile_section.h"
#include "features/settings/presentation/settings_pages_test_support.h"
#include "features/settings/presentation/sms_tariff_section.h"
#include "features/subscriptions/presentation/payment_method_dialog.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/network_picture.h"
#include "shared/widgets/text_field.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "theme/app_theme.h"

#include <QtCore/QBuffer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace settingstest;
using namespace settings;

namespace profiledemotest {

// The account the demo adds after its own, with the second shop.
constexpr qint64 secondDemoUserId = 100;

// A rig signed in to the demo service as a chosen account with a chosen shop, plus the steps the
// roads share.
struct ProfileDemoUi : UiRig {
    // The base is built as an owner whatever is passed in; the account, its type and the shop are
    // put in place by the two calls in the body. Both run before a test opens a page, so the
    // sections load for the right user from the start. A seller is made by passing "seller" as the
    // type, which goes to signIn alone.
    explicit ProfileDemoUi(qint64 user = devserver::demoUserId, qint64 shop = devserver::demoOwnedShopId,
                           QSize size = {1280, 800}, QString type = u"OWNER"_s)
        : UiRig("OWNER", u"OWNER"_s, 1, true, size) {
        rig.signIn(user, type);
        rig.selectShop(shop);
    }
    // The QVERIFY here leaves only this helper: when saving fails the test is marked as failed,
    // yet its remaining steps still run.
    void shot(const QString& name) {
        host.clock.advance(10'000);  // the toasts of earlier steps are gone
        settle();
        QVERIFY(!testkit::saveScreenshot(host.window.get(), name).isEmpty());
    }
    // Goes through key events, so the field's own input handling runs as it does for a user. An
    // empty text leaves the field emptied.
    void retype(TextField* field, const QString& text) {
        field->edit()->selectAll();
        QTest::keyClick(field->edit(), Qt::Key_Backspace);
        QTest::keyClicks(field->edit(), text);
    }
    // Null while another section is shown, which is why the waits test it before asking for the
    // form.
    ProfileSection* profile() { return qobject_cast<ProfileSection*>(page->sectionView()); }
    LocalStorage& store() { return container().read(localStorageProvider); }
    // Stands in for the user on the payment page: posts an empty body to the link and looks for
    // the page's confirmation text, not at the HTTP status. The wait goes through runUntil because
    // the reply needs a running event loop. The manager is declared first, so it outlives the
    // reply.
    bool pay(const QString& link) {
        QNetworkAccessManager net;
        std::unique_ptr<QNetworkReply> paid(net.post(QNetworkRequest(QUrl(link)), QByteArray()));
        return runUntil([&] { return paid->isFinished(); }) && paid->readAll().contains("qabul qilindi");
    }
    // Null both when no dialog is open and when the open one holds something else.
    subscriptions::PaymentMethodDialog* payment() {
        return dialog() ? qobject_cast<subscriptions::PaymentMethodDialog*>(dialog()->content()) : nullptr;
    }
};

}  // namespace profiledemotest

using namespace profiledemotest;

class ProfileDemoTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Theme and language are shared by the whole process, and several roads end in Russian.
    void cleanup() {
        AppTheme::apply(Brightness::Light);
        l10n::setLanguage(u"uz");
    }

    // One account goes through all the steps, so each finds what the previous ones left. The texts
    // compared are Uzbek, so the switch to Russian has to stay at the end, just before the last
    // picture.
    void theProfileRoad() {
        ProfileDemoUi ui;
        ui.open(SettingsSection::profile);
        ProfileSection* s = ui.profile();
        QVERIFY(s);
        QVERIFY(ui.runUntil([&] { return s->form() != nullptr; }));
        QVERIFY(s->inviterTile());
        ui.shot(u"profile_owner"_s);

        // A new name.
        ui.retype(s->form()->nameField(), u"Aziz Karimov"_s);
        QTest::mouseClick(s->form()->saveButton(), Qt::LeftButton);
        QVERIFY(ui.runUntil([&] { return s->accountCard()->nameLabel()->text() == u"Aziz Karimov"_s; }));
        QCOMPARE(ui.container().read(sessionProvider).name, u"Aziz Karimov"_s);

        // A new phone, confirmed with the demo's code.
        ui.retype(s->form()->phoneField(), u"935550011"_s);
        QTest::mouseClick(s->form()->saveButton(), Qt::LeftButton);
        ui.settle();
        auto* dialog = ui.dialog() ? qobject_cast<PhoneVerifyDialog*>(ui.dialog()->content()) : nullptr;
        QVERIFY(dialog);
        ui.shot(u"profile_code_dialog"_s);
        // A wrong code first, which holds only as long as demoOtp is something other than 0000.
        // The dialog must stay open with an error, so the same pointer serves for the second try.
        QTest::keyClicks(dialog->codeField()->edit(), u"0000"_s);
        QTest::keyClick(dialog->codeField()->edit(), Qt::Key_Return);
        ui.settle();
        QVERIFY(!dialog->codeField()->error().isEmpty());
        // Typing adds to what is there, so the refused digits have to go before the right code is
        // entered.
        dialog->codeField()->edit()->clear();
        QTest::keyClicks(dialog->codeField()->edit(), QString::fromLatin1(devserver::DemoAuth::demoOtp));
        QTest::keyClick(dialog->codeField()->edit(), Qt::Key_Return);
        // The card is waited for first; by then the local storage and the session must both hold
        // the new number.
        QVERIFY(ui.runUntil([&] { return s->accountCard()->phoneLabel()->text() == u"+998 93 555 00 11"_s; }));
        QCOMPARE(ui.store().getPhoneNumber(), u"+998935550011"_s);
        QCOMPARE(ui.container().read(sessionProvider).phone, u"+998935550011"_s);

        // A photo: kept by the service and shown from it.
        QTemporaryDir dir;
        // A real picture, encoded as PNG by its file ending, because the avatar has to load it
        // again from the service. The path goes straight to save(), past any file chooser, and the
        // temporary directory lives until the end of the test, so the file is there for the
        // upload.
        QImage picture(64, 64, QImage::Format_RGB32);
        picture.fill(QColor(0xFF2E90FA));
        const QString path = dir.filePath(u"men.png"_s);
        QVERIFY(picture.save(path));
        s->form()->save(path);
        QVERIFY(ui.runUntil([&] {
            NetworkPicture* photo = s->accountCard()->avatar()->photo();
            return photo && photo->isLoaded();
        }));

        // The bot: a link opened, then the service reports it connected.
        QTest::mouseClick(s->linkedCard()->botButton(), Qt::LeftButton);
        QVERIFY(ui.runUntil([&] { return s->linkedCard()->botButton()->text() == u"Ochish"_s; }));
        // value(0) gives an empty string when nothing was opened, so a missing link fails the
        // check instead of reading past the list.
        QVERIFY(ui.opened.value(0).contains(u"bexlora_demo_bot"_s));
        // Back to the top, so the pictures before and after show the same part of the page.
        if (auto* scroll = s->findChild<QScrollArea*>()) scroll->verticalScrollBar()->setValue(0);
        ui.shot(u"profile_owner_after"_s);
        l10n::setLanguage(u"ru");
        ui.settle();
        ui.shot(u"profile_owner_ru"_s);
    }

    void thePackagesRoad() {
        ProfileDemoUi ui;
        ui.open(SettingsSection::smsTariff);
        auto* s = qobject_cast<SmsTariffSection*>(ui.page->sectionView());
        QVERIFY(s);
        QVERIFY(ui.runUntil([&] { return s->tiles().size() == 3; }));
        QCOMPARE(s->tiles().front()->tariff().smsCount, 100);
        ui.shot(u"sms_packages"_s);

        // The smallest package, from the referral balance: settled at once.
        QTest::mouseClick(s->tiles().front(), Qt::LeftButton);
        QTest::mouseClick(s->buyButton(), Qt::LeftButton);
        ui.settle();
        QVERIFY(ui.payment());
        ui.shot(u"sms_payment_dialog"_s);
        ui.payment()->choose(u"referal_balance"_s);
        // Checked before the click, since a click on a disabled button does nothing and the
        // failure would surface only further down.
        QVERIFY(ui.payment()->buyButton()->isEnabled());
        QTest::mouseClick(ui.payment()->buyButton(), Qt::LeftButton);
        ui.settle();
        // The cleared selection marks the purchase as done. That no link was opened matters twice:
        // the balance needs no payment page, and the Click step below waits for the list to stop
        // being empty.
        QCOMPARE(s->selectedPackage(), std::nullopt);
        QVERIFY(ui.opened.isEmpty());

        // 1500 SMS through Click, paid on the demo's page.
        QTest::keyClicks(s->countField()->edit(), u"1500"_s);
        // The field groups the thousands while typing, so 1500 reads back as "1 500".
        QCOMPARE(s->countField()->text(), u"1 500"_s);
        ui.shot(u"sms_packages_count"_s);
        QTest::mouseClick(s->buyButton(), Qt::LeftButton);
        ui.settle();
        QVERIFY(ui.payment());
        ui.payment()->choose(u"click"_s);
        QTest::mouseClick(ui.payment()->buyButton(), Qt::LeftButton);
        QVERIFY(ui.runUntil([&] { return !ui.opened.isEmpty(); }));
        // After the payment nothing more is clicked: the section has to learn of it by itself, and
        // emptying the count field is the sign that it did.
        QVERIFY(ui.pay(ui.opened.front()));
        QVERIFY(ui.runUntil([&] { return s->countField()->text().isEmpty(); }));
        l10n::setLanguage(u"ru");
        ui.settle();
        ui.shot(u"sms_packages_ru"_s);
    }

    // The demo account sells in "Ulgurji Savdo"; leaving it lands in "Demo Do'kon".
    void leavingTheServedShop() {
        ProfileDemoUi ui(devserver::demoUserId, devserver::demoServedShopId);
        ui.open(SettingsSection::profile);
        QVERIFY(ui.runUntil([&] { return ui.profile() && ui.profile()->form(); }));
        QVERIFY(ui.page->leaveBusinessTile());
        ui.shot(u"profile_seller"_s);
        QTest::mouseClick(ui.page->leaveBusinessTile(), Qt::LeftButton);
        ui.settle();
        QAbstractButton* yes = overlaytest::button(ui.dialog(), u"confirmButton"_s);
        QVERIFY(yes);
        yes->click();
        // Leaving has to move the selection to the owned shop without a further choice by the
        // user.
        QVERIFY(ui.runUntil([&] {
            return selectedShopId(ui.container().read(selectedShopProvider)) ==
                   std::optional<qint64>(devserver::demoOwnedShopId);
        }));
        QVERIFY(ui.toasts().contains(u"Siz Ulgurji Savdo biznesidan chiqdingiz"_s));
        // The list of shops is read anew and must shrink to one. While it reloads there may be no
        // value, so hasValue() is asked before the size.
        QVERIFY(ui.runUntil([&] {
            const auto shops = ui.container().read(userShopsProvider);
            return shops.hasValue() && shops.value().data.size() == 1;
        }));
    }

    void deletingTheSecondAccount() {
        ProfileDemoUi ui(secondDemoUserId);
        ui.open(SettingsSection::profile);
        QVERIFY(ui.runUntil([&] { return ui.profile() && ui.profile()->form(); }));
        // Makes sure the right account is open before it is deleted.
        QCOMPARE(ui.profile()->form()->nameField()->text(), QString::fromUtf8(devserver::DemoAccounts::secondName));
        QTest::mouseClick(ui.page->deleteAccountTile(), Qt::LeftButton);
        ui.settle();
        overlaytest::button(ui.dialog(), u"confirmButton"_s)->click();
        // The end of the session is the sign that the deletion went through.
        QVERIFY(ui.runUntil([&] { return !ui.container().read(sessionProvider).isLoggedIn; }));
        QVERIFY(ui.toasts().contains(u"Akkaunt o'chirish tugallandi"_s));
    }

    // Both languages at the smallest and a wide window.
    void sizes_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("lang");
        // Two sizes by two languages make four rows, named like "1024x640 uz".
        for (const QSize size : {QSize(1024, 640), QSize(1600, 900)})
            for (const QString lang : {u"uz"_s, u"ru"_s})
                QTest::newRow(qPrintable(u"%1x%2 %3"_s.arg(size.width()).arg(size.height()).arg(lang))) << size << lang;
    }
    // Nothing about the look is compared: the test asks that the content arrives and saves a
    // picture for each row, such as profile_owner_1024x640_uz.
    void sizes() {
        QFETCH(QSize, size);
        QFETCH(QString, lang);
        l10n::setLanguage(lang);
        ProfileDemoUi ui(devserver::demoUserId, devserver::demoOwnedShopId, size);
        const QString tag = u"%1x%2_%3"_s.arg(size.width()).arg(size.height()).arg(lang);
        ui.open(SettingsSection::profile);
        QVERIFY(ui.runUntil([&] { return ui.profile() && ui.profile()->form(); }));
        ui.shot(u"profile_owner_"_s + tag);
        ui.page->openSection(SettingsSection::smsTariff);
        // The section is fetched again on each pass, because the view changes while the page
        // switches over.
        QVERIFY(ui.runUntil([&] {
            auto* s = qobject_cast<SmsTariffSection*>(ui.page->sectionView());
            return s && !s->tiles().isEmpty();
        }));
        ui.shot(u"sms_packages_"_s + tag);
    }

    // A seller of the owned shop: the owner's balance on the strip, no bot row.
    void theSellersProfile_data() { sizes_data(); }
    // Runs over the same four rows as sizes().
    void theSellersProfile() {
        QFETCH(QSize, size);
        QFETCH(QString, lang);
        l10n::setLanguage(lang);
        ProfileDemoUi ui(devserver::demoStatisticsSellerId, devserver::demoOwnedShopId, size, u"seller"_s);
        ui.open(SettingsSection::profile);
        QVERIFY(ui.runUntil([&] { return ui.profile() && ui.profile()->form(); }));
        QVERIFY(!ui.profile()->linkedCard()->botButton());
        ui.shot(u"profile_seller_%1x%2_%3"_s.arg(size.width()).arg(size.height()).arg(lang));
    }
};

// The test class is declared in this .cpp, so its moc output has to be included below.
BEXLORA_TEST(ProfileDemoTest)
#include "profile_demo_test.moc"
