// The preference sections on the demo service, as a new user walks them: the language, theme
// and text size followed by the whole page, the printer section, and a reminder time and a tab
// switch kept on the service across a reopening. Pictures of each step are saved under
// build/screenshots/preferences_*.png.
#include "core/settings/app_settings.h"
#include "core/state/container.h"
#include "devserver/demo/world.h"
#include "features/settings/presentation/appearance_section.h"
#include "features/settings/presentation/notification_settings_section.h"
#include "features/settings/presentation/printer_section.h"
#include "features/settings/presentation/settings_pages_test_support.h"
#include "features/settings/settings_controller.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/switch_row.h"
#include "testkit/pump.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "theme/app_theme.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTimeEdit>

using namespace Qt::StringLiterals;
using namespace settingstest;
using namespace settings;

namespace {

// A rig for the settings page, signed in as the demo user with the demo shop selected. Its
// listeners carry changed settings on to the global language, theme and text size; without them a
// click on a card would change the setting but neither the look of the page nor the pictures.
struct PreferencesUi : UiRig {
    PreferencesUi() : UiRig("OWNER", u"OWNER"_s, 1, true, {1280, 860}) {
        rig.signIn(devserver::demoUserId);
        rig.selectShop(devserver::demoOwnedShopId);
        // What the root view does with the appearance settings and the text size.
        follow += container().listen(
            appSettingsProvider,
            [](const AppSettings& s) {
                // Language and theme come in one settings object, so a change to either applies
                // both again.
                l10n::setLanguage(s.locale);
                AppTheme::apply(s.themeMode == ThemeMode::dark ? Brightness::Dark : Brightness::Light);
            },
            {.fireImmediately = true});
        // The text size has its own provider. Firing at once applies the current factor before a
        // page is opened.
        follow += container().listen(textScalerProvider, [](const TextScaler& s) { AppTheme::setTextScale(s.factor); },
                                     {.fireImmediately = true});
    }
    // Ends the listeners while the base rig, which gives access to the container they listen on,
    // is still whole.
    ~PreferencesUi() { follow.clear(); }
    // Moves the rig's clock on and settles before the picture is taken. A failed QVERIFY here
    // marks the test as failed but returns only from shot(), so the calling test goes on.
    void shot(const QString& name) {
        host.clock.advance(10'000);
        settle();
        QVERIFY(!testkit::saveScreenshot(host.window.get(), name).isEmpty());
    }
    // Settling after the click lets the new setting pass through the listeners before the caller
    // compares anything.
    void choose(AppearanceSection* s, const QString& card) {
        QTest::mouseClick(s->card(card), Qt::LeftButton);
        settle();
    }
    Subscriptions follow;
};

}  // namespace

class PreferencesDemoTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Theme, text size and language are global and outlive each rig, so they are put back for the
    // next test.
    void cleanup() {
        AppTheme::setTextScale(1.0);
        AppTheme::apply(Brightness::Light);
        l10n::setLanguage(u"uz");
    }

    void languageThemeAndTextSize() {
        PreferencesUi ui;
        ui.open(SettingsSection::appearance);
        auto* section = ui.page->findChild<AppearanceSection*>();
        QVERIFY(section);
        ui.shot(u"preferences_appearance_uz_light"_s);

        ui.choose(section, u"languageCard_ru"_s);
        ui.choose(section, u"themeCard_dark"_s);
        QCOMPARE(AppTheme::brightness(), Brightness::Dark);
        ui.shot(u"preferences_appearance_ru_dark"_s);

        auto* heading = ui.page->findChild<QLabel*>(u"settingsHeading"_s);
        // Measured at the regular size instead of written as a number, so the test holds if the
        // heading's font changes. At 20 pixels, for example, the extra large step would be
        // expected to give 26.
        const int before = heading->font().pixelSize();
        ui.choose(section, u"fontScaleCard_extraLarge"_s);
        QCOMPARE(heading->font().pixelSize(), int(std::lround(before * 1.3)));
        // The preview keeps its own size under the new sheet.
        QCOMPARE(section->previewPixelSize(), 18);
        ui.shot(u"preferences_appearance_ru_dark_extra_large"_s);
        ui.choose(section, u"themeCard_light"_s);
        ui.shot(u"preferences_appearance_ru_light_extra_large"_s);
        ui.choose(section, u"fontScaleCard_regular"_s);
        QCOMPARE(heading->font().pixelSize(), before);
    }

    void thePrinterSection() {
        PreferencesUi ui;
        ui.open(SettingsSection::printer);
        auto* section = ui.page->findChild<PrinterSection*>();
        QVERIFY(section);
        // The rows come from a fetch and are named by their index, so the first one appearing
        // means that the list has arrived.
        QVERIFY(ui.runUntil([&] { return section->findChild<QWidget*>(u"supportedPrinter_0"_s) != nullptr; }));
        ui.shot(u"preferences_printer_uz_light"_s);
        QTest::mouseClick(ui.page->tile(SettingsSection::appearance), Qt::LeftButton);
        ui.settle();
        ui.choose(ui.page->findChild<AppearanceSection*>(), u"languageCard_ru"_s);
        ui.choose(ui.page->findChild<AppearanceSection*>(), u"themeCard_dark"_s);
        QTest::mouseClick(ui.page->tile(SettingsSection::printer), Qt::LeftButton);
        ui.settle();
        // Searched from the page, not from the earlier section pointer, so it doesn't matter
        // whether the section was built anew in between.
        QVERIFY(ui.runUntil([&] { return ui.page->findChild<QWidget*>(u"supportedPrinter_0"_s) != nullptr; }));
        ui.shot(u"preferences_printer_ru_dark"_s);
    }

    // The reminder at 21:30 and the kassa tab off are still so when the section opens again.
    void notificationsAreKept() {
        PreferencesUi ui;
        ui.open(SettingsSection::notifications);
        auto* section = ui.page->findChild<NotificationSettingsSection*>();
        // The card's presence is taken as the sign that the settings have loaded; the rows and
        // switches are used only after it.
        QVERIFY(ui.runUntil([&] { return section->findChild<QWidget*>(u"pushCard"_s) != nullptr; }));
        ui.shot(u"preferences_notifications_uz_light"_s);
        QTest::mouseClick(section->findChild<QAbstractButton*>(u"eveningRow"_s), Qt::LeftButton);
        QVERIFY(testkit::waitFor([&] { return ui.dialog() != nullptr; }));
        ui.shot(u"preferences_notifications_time_picker"_s);
        ui.dialog()->findChild<QTimeEdit*>(u"timePickerEdit"_s)->setTime(QTime(21, 30));
        QTest::mouseClick(ui.dialog()->findChild<QAbstractButton*>(u"timePickerOk"_s), Qt::LeftButton);
        ui.settle();
        auto* kassa = section->findChild<SwitchRow*>(u"kassaTabSwitch"_s);
        // The click below flips the switch, so it has to start on for the later check to mean that
        // off was kept.
        QVERIFY(kassa->value());
        QTest::mouseClick(kassa, Qt::LeftButton);
        ui.settle();
        // Neither change may have raised a message.
        QVERIFY(ui.toasts().isEmpty());

        ui.open(SettingsSection::profile);
        ui.open(SettingsSection::notifications);
        // Looked up again after the detour through the profile, since the old pointer may belong
        // to a section that is gone.
        section = ui.page->findChild<NotificationSettingsSection*>();
        QVERIFY(ui.runUntil([&] { return section->findChild<QWidget*>(u"pushCard"_s) != nullptr; }));
        QCOMPARE(section->findChild<QLabel*>(u"eveningTime"_s)->text(), u"21:30"_s);
        QVERIFY(!section->findChild<SwitchRow*>(u"kassaTabSwitch"_s)->value());
        // Set directly, not through the cards: only the picture needs them, and the stored
        // appearance settings stay untouched.
        l10n::setLanguage(u"ru");
        AppTheme::apply(Brightness::Dark);
        ui.shot(u"preferences_notifications_ru_dark"_s);
    }
};

BEXLORA_TEST(PreferencesDemoTest)
#include "preferences_demo_test.moc"
