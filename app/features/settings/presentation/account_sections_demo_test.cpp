// The devices, password, sidebar and support sections on the demo service, as a new user walks
// them: another device signed out, the password changed and used to sign in, two sidebar
// entries hidden and all shown again, the support links opened. Pictures of the four sections
// at two window sizes in both languages are saved under build/screenshots/account_*.png.
#include "core/state/container.h"
#include "devserver/demo/auth.h"
#include "devserver/demo/world.h"
#include "features/auth/data/auth_repository.h"
#include "features/settings/presentation/devices_section.h"
#include "features/settings/presentation/security_section.h"
#include "features/settings/presentation/settings_pages_test_support.h"
#include "features/settings/presentation/sidebar_section.h"
#include "features/settings/presentation/support_section.h"
#include "features/shell/nav_prefs.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/text_field.h"
#include "testkit/pump.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "theme/app_theme.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;
using namespace settingstest;
using namespace settings;

namespace {

// Drives real widgets by mouse and keyboard against the demo service, and checks both what the
// sections show and what was stored. AccountDemoUi signs in the demo user and picks the shop,
// section() opens a page and finds its widget, and confirmDialog() and shot() cover the steps the
// tests share. Tests build their own AccountDemoUi, so they start from a fresh rig. Theme and
// language are set outside it, so they are chosen before it is built and put back in cleanup().
struct AccountDemoUi : UiRig {
    explicit AccountDemoUi(QSize size = {1280, 860}) : UiRig("OWNER", u"OWNER"_s, 1, true, size) {
        rig.signIn(devserver::demoUserId);
        rig.selectShop(devserver::demoOwnedShopId);
    }
    // The clock is moved on and the page settled first, so that what waits on that clock is over
    // before the picture is taken. An empty result from saveScreenshot counts as a failure.
    // QVERIFY returns from this helper only: the test is marked failed, but its caller goes on.
    void shot(const QString& name) {
        host.clock.advance(10'000);
        settle();
        QVERIFY(!testkit::saveScreenshot(host.window.get(), name).isEmpty());
    }
    // The search goes through all descendants of the open page and gives null when there is no S.
    // The widget belongs to the page, so callers must not delete it.
    template <class S>
    S* section(SettingsSection which) {
        open(which);
        return page->findChild<S*>();
    }
    // Call it after the click that asks for confirmation. The dialog may appear a little later, so
    // it is waited for before its button is looked up by object name.
    void confirmDialog() {
        QVERIFY(testkit::waitFor([&] { return dialog() != nullptr; }));
        QTest::mouseClick(overlaytest::button(dialog(), u"confirmButton"_s), Qt::LeftButton);
        settle();
    }
};

}  // namespace

class AccountSectionsDemoTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Qt Test runs this after each test function and each data row, even a failed one, so a dark
    // or Russian run does not leak into the next.
    void cleanup() {
        AppTheme::apply(Brightness::Light);
        l10n::setLanguage(u"uz");
    }

    void anotherDeviceSignedOut() {
        AccountDemoUi ui;
        auto* devices = ui.section<DevicesSection>(SettingsSection::devices);
        QVERIFY(ui.runUntil([&] { return devices->tiles().size() == 3; }));
        // The pill marks the device in use as the first tile, so tile 1 below is another device
        // and deleting it does not end this session.
        QVERIFY(devices->tiles().at(0)->findChild<QWidget*>(u"deviceCurrentPill"_s));
        QTest::mouseClick(devices->tiles().at(1)->findChild<QToolButton*>(u"deviceDelete"_s), Qt::LeftButton);
        ui.confirmDialog();
        QCOMPARE(ui.toasts(), QStringList{u"So'rov muvofaqqiyatli bajarildi."_s});
        // The list shrinks from 3 to 2 only once the service's answer is in, hence the wait.
        QVERIFY(ui.runUntil([&] { return devices->tiles().size() == 2; }));
        // isVisibleTo asks whether the button would show if the section did, so the check does not
        // depend on the window being on screen.
        QVERIFY(devices->logoutAllButton()->isVisibleTo(devices));
        QTest::mouseClick(devices->logoutAllButton(), Qt::LeftButton);
        ui.confirmDialog();
        QVERIFY(ui.runUntil([&] { return devices->tiles().size() == 1; }));
        // With only the current device left there is nothing more to sign out, and the button goes
        // away.
        QVERIFY(!devices->logoutAllButton()->isVisibleTo(devices));
    }

    void thePasswordChangedAndUsed() {
        AccountDemoUi ui;
        auto* security = ui.section<SecuritySection>(SettingsSection::security);
        // Keys are typed into whatever the field already holds; nothing is cleared first.
        auto type = [](TextField* f, const QString& text) {
            f->edit()->setFocus();
            QTest::keyClicks(f->edit(), text);
        };
        // The service's own rule speaks for a short one.
        type(security->oldField(), QString::fromLatin1(devserver::DemoAuth::demoPassword));
        // "yangi" has 5 characters, one short of the 6 the message below asks for.
        type(security->newField(), u"yangi"_s);
        type(security->confirmField(), u"yangi"_s);
        QTest::keyClick(security->confirmField()->edit(), Qt::Key_Return);
        ui.settle();
        QCOMPARE(ui.toasts(), QStringList{u"Parol kamida 6 ta belgidan iborat bo'lishi kerak"_s});
        // A refused change leaves the typed text in place, and the next step builds on that.
        QCOMPARE(security->newField()->text(), u"yangi"_s);

        // The new text is added to what was kept: "yangi" and "1234" give "yangi1234", 9
        // characters. The old password is not typed again, because its field was kept too.
        type(security->newField(), u"1234"_s);
        type(security->confirmField(), u"1234"_s);
        QTest::keyClick(security->confirmField()->edit(), Qt::Key_Return);
        ui.settle();
        QCOMPARE(ui.toasts(), QStringList{u"So'rov muvofaqqiyatli bajarildi."_s});
        QVERIFY(security->oldField()->text().isEmpty() && security->newField()->text().isEmpty());

        AuthRepository& auth = ui.container().read(authRepositoryProvider);
        const QString phone = QString::fromLatin1(devserver::DemoAuth::demoPhone);
        QVERIFY(ui.rig.run(auth.login(phone, u"yangi1234"_s))->isSuccess());
        // The old password must now be refused. The successful login above would not by itself
        // show that it was replaced.
        QVERIFY(ui.rig.run(auth.login(phone, QString::fromLatin1(devserver::DemoAuth::demoPassword)))->isFailure());
    }

    void twoSidebarEntriesHiddenAndAllShown() {
        AccountDemoUi ui;
        auto* sidebar = ui.section<SidebarSection>(SettingsSection::sidebar);
        // All entries start out shown, so one click on a row hides it.
        for (const QString& path : {u"/todo"_s, u"/voice-mailings"_s}) {
            QTest::mouseClick(sidebar->row(path), Qt::LeftButton);
            ui.settle();
        }
        // The stored set holds the hidden paths, not the shown ones. Sets are compared, so the
        // order of the clicks does not matter.
        QCOMPARE(ui.container().read(hiddenNavItemsProvider), (QSet<QString>{u"/todo"_s, u"/voice-mailings"_s}));
        QVERIFY(sidebar->showAllButton()->isVisibleTo(sidebar));
        ui.shot(u"account_sidebar_two_hidden"_s);
        QTest::mouseClick(sidebar->showAllButton(), Qt::LeftButton);
        ui.settle();
        QVERIFY(ui.container().read(hiddenNavItemsProvider).isEmpty());
        // The store being empty is not enough: each switch must also have gone back to on.
        for (const QString& path : sidebar->paths()) QVERIFY(sidebar->row(path)->value());
    }

    void theSupportLinks() {
        AccountDemoUi ui;
        auto* support = ui.section<SupportSection>(SettingsSection::support);
        // The version text is completed after the section opens, so the test waits for its ending.
        QVERIFY(ui.runUntil([&] { return support->versionLabel()->text().endsWith(u" · API 2.3"_s); }));
        QVERIFY(!support->updateNotice());
        // Both ends are included, so entries 3 to 7 give five clicks and, below, five opened
        // links.
        for (int n = 3; n <= 7; ++n)
            QTest::mouseClick(support->findChild<QAbstractButton*>(u"supportEntry_"_s + QString::number(n)),
                              Qt::LeftButton);
        QCOMPARE(ui.opened.size(), 5);
        ui.settle();
        // Settling first gives a late message time to appear, so an empty list means that opening
        // the links raised none.
        QVERIFY(ui.toasts().isEmpty());
    }

    void darkPictures() {
        // The theme is set before the window is built, so the widgets are created dark.
        AppTheme::apply(Brightness::Dark);
        AccountDemoUi ui({1024, 640});
        auto* devices = ui.section<DevicesSection>(SettingsSection::devices);
        QVERIFY(ui.runUntil([&] { return !devices->tiles().isEmpty(); }));
        ui.shot(u"account_devices_dark"_s);
        ui.section<SecuritySection>(SettingsSection::security);
        ui.shot(u"account_security_dark"_s);
        auto* sidebar = ui.section<SidebarSection>(SettingsSection::sidebar);
        // One entry is switched off so that the picture shows both states of a row.
        QTest::mouseClick(sidebar->row(u"/suppliers"_s), Qt::LeftButton);
        ui.shot(u"account_sidebar_dark"_s);
        ui.section<SupportSection>(SettingsSection::support);
        ui.shot(u"account_support_dark"_s);
    }

    void pictures_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("language");
        // Two sizes and two languages give four rows, such as "1024x640 uz". With four pictures in
        // each, a full run saves 16 files.
        for (const QSize s : {QSize(1024, 640), QSize(1600, 900)})
            for (const QString lang : {u"uz"_s, u"ru"_s})
                QTest::newRow(qPrintable(u"%1x%2 %3"_s.arg(s.width()).arg(s.height()).arg(lang))) << s << lang;
    }
    void pictures() {
        QFETCH(QSize, size);
        QFETCH(QString, language);
        // Set before the window is built, so the sections are created with their texts in this
        // language.
        l10n::setLanguage(language);
        AccountDemoUi ui(size);
        // The tail keeps the rows from overwriting each other's pictures: Uzbek at 1024 by 640
        // gives "_uz_1024x640".
        const QString tail = u"_%1_%2x%3"_s.arg(language).arg(size.width()).arg(size.height());
        auto* devices = ui.section<DevicesSection>(SettingsSection::devices);
        QVERIFY(ui.runUntil([&] { return !devices->tiles().isEmpty(); }));
        ui.shot(u"account_devices"_s + tail);
        auto* security = ui.section<SecuritySection>(SettingsSection::security);
        // Save is pressed with nothing typed, so the picture shows how the form answers empty
        // fields.
        QTest::mouseClick(security->saveButton(), Qt::LeftButton);
        ui.shot(u"account_security"_s + tail);
        ui.section<SidebarSection>(SettingsSection::sidebar);
        ui.shot(u"account_sidebar"_s + tail);
        auto* support = ui.section<SupportSection>(SettingsSection::support);
        // Only the "API" part is awaited, since the picture needs a filled label and not a certain
        // version.
        QVERIFY(ui.runUntil([&] { return support->versionLabel()->text().contains(u"API"_s); }));
        ui.shot(u"account_support"_s + tail);
    }
};

BEXLORA_TEST(AccountSectionsDemoTest)
#include "account_sections_demo_test.moc"
