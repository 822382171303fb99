/*
 * Drives the on-screen keyboard as a user would, with mouse events sent to fields, keys and title
 * bar buttons, and checks the resulting text, geometry and stored settings. KeyboardFixture puts a
 * VirtualKeyboardHost over a small form, with the provider container holding the switch and the
 * settings that host and tests share. Most steps end in testkit::settle() before the result is
 * read, because showing, hiding and rebuilding the panel is checked only after pending work has
 * run. Key timing runs on the fixture's clock, which the tests advance by hand. A panel can be
 * replaced along the way, so its pointers hold only while that panel is on screen.
 */
#include "shared/virtual_keyboard/virtual_keyboard.h"

#include "core/state/container.h"
#include "core/storage/local_storage_provider.h"
#include "shared/virtual_keyboard/vk_settings_panel.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/pump.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTextEdit>

#include <memory>

using namespace Qt::StringLiterals;

// One screen at the origin, large enough for the biggest window used here, 1280 × 1000.
BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {
// A window with a small form, the keyboard host on its layer and a container of its own.
struct KeyboardFixture {
    // Declared before the container, which takes its path on construction. Members are destroyed
    // in reverse order, so the directory also outlasts the container and the window.
    QTemporaryDir dir;
    testkit::TestContainer tc{{storeDirectoryProvider.overrideWithValue(dir.path())}};
    widgettest::HostFixture f;
    QLineEdit* name = nullptr;
    QLineEdit* readOnly = nullptr;
    QTextEdit* notes = nullptr;
    VirtualKeyboardHost* host = nullptr;

    explicit KeyboardFixture(QSize size = {1280, 800}) : f(size) {
        auto* form = f.setContent(new QWidget());
        auto* column = new QVBoxLayout(form);
        // The margin leaves bare form around the fields, which the tests tap to hit no field.
        column->setContentsMargins(40, 40, 40, 40);
        auto* title = new QLabel(u"Yangi mijoz"_s, form);
        title->setProperty("role", u"title"_s);
        name = new QLineEdit(form);
        name->setPlaceholderText(u"Mijoz ismi"_s);
        readOnly = new QLineEdit(u"+998 90 123 45 67"_s, form);
        readOnly->setReadOnly(true);
        notes = new QTextEdit(form);
        notes->setPlaceholderText(u"Izoh"_s);
        column->addWidget(title);
        column->addWidget(name);
        column->addWidget(readOnly);
        column->addWidget(notes, 1);
        host = new VirtualKeyboardHost(tc, f.host);
        testkit::settle();
    }
    // The destructor body runs before the members are destroyed, so the host goes while the
    // container it refers to and the overlay still exist.
    ~KeyboardFixture() { delete host; }

    VirtualKeyboardPanel* panel() const { return host->panel(); }
    VkSettingsController& settings() { return tc->notifier(vkSettingsProvider); }
    void switchOn() {
        // Toggles only from off to on, so a second call can't switch the keyboard off again.
        if (!tc->read(vkOpenProvider)) tc->notifier(vkOpenProvider).toggle();
        testkit::settle();
    }
    // A tap at a point of the window, as the user does it.
    void tap(QPoint at) {
        // A synthetic click goes straight to the widget it is given, so the widget under the point
        // is looked up first and the point mapped into its coordinates. childAt() returns null
        // where no child lies, and then the window itself gets the click.
        QWidget* w = f.window->childAt(at);
        if (!w) w = f.window.get();
        QTest::mouseClick(w, Qt::LeftButton, {}, w->mapFrom(f.window.get(), at));
        testkit::settle();
    }
    void tapKey(VkKeyButton* key) {
        // A failed check returns from this helper only; the calling test goes on. It doesn't
        // settle either, so callers do that themselves after a key that rebuilds the panel.
        QVERIFY(key);
        QTest::mouseClick(key, Qt::LeftButton);
    }
};
}  // namespace

// Every test builds its own window and container, so settings and keyboard state start fresh. Only
// the language and the program's theme are shared between tests.
class VirtualKeyboardTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Runs after each test and each data row, and puts back the process-wide language and theme,
    // also when a test stopped early at a failed check.
    void cleanup() {
        l10n::setLanguage(u"uz");
        AppTheme::apply(Brightness::Light);
    }

    void tapsIntoAFieldShowItAndTapsElsewhereHideIt() {
        KeyboardFixture k;
        k.name->setFocus();
        QVERIFY(!k.panel());
        // Switched on while a field has the focus: it shows at once.
        k.switchOn();
        QVERIFY(k.panel());
        // In window coordinates, as tap() expects them.
        const QRect field(k.name->mapTo(k.f.window.get(), QPoint(0, 0)), k.name->size());

        // Just inside the slop around the field's edge still counts as the field.
        k.tap(QPoint(field.left() - 5, field.center().y()));
        // 5 pixels out is within tapSlop, which is 6. The next tap, 20 pixels out, is past it but
        // still inside the form's margin of 40.
        QVERIFY(k.panel());
        k.tap(QPoint(field.left() - 20, field.center().y()));
        QVERIFY(!k.panel());
        k.tap(field.center());
        QVERIFY(k.panel());
        // A read-only field is no target.
        k.tap(QRect(k.readOnly->mapTo(k.f.window.get(), QPoint(0, 0)), k.readOnly->size()).center());
        QVERIFY(!k.panel());
        k.tap(field.center());
        QVERIFY(k.panel());
        // A scan ends the editing; so does the hide button, while the keyboard stays switched on.
        k.host->hideForScan();
        QVERIFY(!k.panel());
        k.tap(field.center());
        QTest::mouseClick(k.panel()->hideButton(), Qt::LeftButton);
        testkit::settle();
        QVERIFY(!k.panel());
        // Hiding only removes the panel. The switch stays on, which is why a tap into a field can
        // bring the keyboard back.
        QVERIFY(k.tc->read(vkOpenProvider));
        // Switched off, taps into fields show nothing.
        k.tc->notifier(vkOpenProvider).toggle();
        k.tap(field.center());
        QVERIFY(!k.panel());
    }

    void dockedItHandsThePagesTheRestOfTheWindow() {
        // Taller than the fixture's default, so that the window doesn't limit the keys at scale
        // 1.0. By the sum further down, 800 would allow only (800 × 0.34 − 34) / 5 = 47.6, less
        // than the 50 expected here.
        KeyboardFixture k({1280, 1000});
        k.name->setFocus();
        k.switchOn();
        VirtualKeyboardPanel* panel = k.panel();
        QVERIFY(panel && !panel->isFloating());
        const int height = vksize::panelHeight(50);
        QCOMPARE(panel->geometry(), QRect(0, 1000 - height, 1280, height));
        QCOMPARE(k.f.page->height(), 1000 - height);
        // A dialog opened now lies above the keyboard, not under it.
        OverlayDialog* d = k.f.host->open(new QLineEdit());
        testkit::settle();
        QVERIFY(k.panel());
        QCOMPARE(d->geometry(), QRect(0, 0, 1280, 1000 - height));
        d->dismiss();
        // Taller keys, up to what the window allows: (1000 × 0.34 − 34) / 5 = 61.2.
        k.settings().update(k.settings().state().copyWith({.heightScale = 1.6}));
        testkit::settle();
        QCOMPARE(k.panel()->height(), vksize::panelHeight(61.2));
        QCOMPARE(k.f.page->height(), 1000 - vksize::panelHeight(61.2));
        k.settings().update(k.settings().state().copyWith({.heightScale = 1.0}));
        k.name->setFocus();
        // Includes characters outside the basic plane, the last two forming one flag, so that the
        // screenshot shows how the field draws them.
        k.name->setText(u"Olma do'koni \U0001F34E\U0001F1FA\U0001F1FF"_s);
        testkit::settle();
        QVERIFY(!testkit::saveScreenshot(k.f.window.get(), u"vk_docked"_s).isEmpty());
        // copyWith() changes just the named fields; the others keep their current values.
        k.settings().update(k.settings().state().copyWith({.language = u"ru"_s, .theme = u"dark"_s}));
        testkit::settle();
        QVERIFY(!testkit::saveScreenshot(k.f.window.get(), u"vk_docked_dark_ru"_s).isEmpty());
        // 20 pixels down is still in the form's top margin, above the title, so this counts as a
        // tap elsewhere.
        k.tap(QPoint(640, 20));
        QVERIFY(!k.panel());
        QCOMPARE(k.f.page->height(), 1000);
    }

    void floatingItStaysInsideTheWindowAndRemembersWhereItWasDragged() {
        KeyboardFixture k;
        k.settings().update(k.settings().state().copyWith({.floating = true, .floatX = 5000.0, .floatY = 5000.0}));
        k.notes->setFocus();
        k.switchOn();
        VirtualKeyboardPanel* panel = k.panel();
        QVERIFY(panel && panel->isFloating());
        // Unlike the docked panel, a floating one takes no height from the page.
        QCOMPARE(k.f.page->height(), 800);
        // 1080 wide with the numeric block; a stored place outside the window is pulled back.
        QCOMPARE(panel->width(), 1080);
        // QRect's bottomRight() is the last pixel inside, so the corner of a 1280 × 800 window is
        // (1279, 799).
        QCOMPARE(panel->geometry().bottomRight(), QPoint(1279, 799));

        QWidget* bar = panel->findChild<QWidget*>(u"vkTitleBar"_s);
        const QPoint start = panel->pos();
        const QPoint grab = bar->mapToGlobal(QPoint(300, 10));
        QTest::mousePress(bar, Qt::LeftButton, {}, bar->mapFromGlobal(grab));
        // Each point is fixed on the screen and mapped into the bar just before use, because the
        // bar moves along with the panel. After this step the panel is 50 further left, so the
        // next target maps to x = 250 in the bar instead of 200; using 200 would drag it 50 too
        // far.
        QTest::mouseMove(bar, bar->mapFromGlobal(grab + QPoint(-50, 0)));
        QTest::mouseMove(bar, bar->mapFromGlobal(grab + QPoint(-100, -100)));
        QCOMPARE(panel->pos(), start + QPoint(-100, -100));
        // Nothing is stored while dragging; the place is stored at the end.
        QCOMPARE(k.settings().state().floatX, 5000.0);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->mapFromGlobal(grab + QPoint(-100, -100)));
        testkit::settle();
        // The panel started at 1280 − 1080 = 200 and was dragged 100 to the left.
        QCOMPARE(k.settings().state().floatX, 100.0);
        QCOMPARE(k.settings().state().floatY, double(800 - panel->height() - 100));
        QVERIFY(!testkit::saveScreenshot(k.f.window.get(), u"vk_floating"_s).isEmpty());

        // Narrow windows: the panel is exactly as wide as the window allows.
        QCOMPARE(vksize::floatingWidth(true, 1.0, 700), 684);
        QCOMPARE(vksize::floatingWidth(false, 0.7, 1280), 808);

        // Back to docked: a new panel, docked along the bottom.
        QTest::mouseClick(panel->placementButton(), Qt::LeftButton);
        testkit::settle();
        QVERIFY(k.panel() && !k.panel()->isFloating());
        QVERIFY(!k.settings().state().floating);
    }

    void shiftAndCapsLockChangeWhatCharacterKeysType() {
        KeyboardFixture k;
        k.name->setFocus();
        k.switchOn();
        VirtualKeyboardPanel* p = k.panel();
        VkKeyButton* shift = p->keyOf(VkKeyKind::Shift);
        k.tapKey(shift);
        // charKey() searches by the label in the layout, which stays "a", while label() is the
        // text shown on the key.
        QCOMPARE(p->charKey(u"a"_s)->label(), u"A"_s);
        k.tapKey(p->charKey(u"a"_s));
        k.tapKey(p->charKey(u"b"_s));
        // Shift holds for a single character: the first key types "A" and the next one is lower
        // case again.
        QCOMPARE(k.name->text(), u"Ab"_s);

        // A long press locks the case until shift is pressed again, which clears both.
        QTest::mousePress(shift, Qt::LeftButton);
        testkit::advance(k.f.clock, VkKeyButton::longPressMs);
        // The release after a long press must not count as a normal press too, since a press of
        // shift would clear the lock just set.
        QTest::mouseRelease(shift, Qt::LeftButton);
        QVERIFY(p->capsLock());
        k.tapKey(p->charKey(u"c"_s));
        k.tapKey(p->keyOf(VkKeyKind::Space));
        k.tapKey(p->charKey(u"d"_s));
        QCOMPARE(k.name->text(), u"AbC D"_s);
        k.tapKey(shift);
        QVERIFY(!p->capsLock() && !p->shift());
        k.tapKey(p->charKey(u"e"_s));
        QCOMPARE(k.name->text(), u"AbC De"_s);
        // The focus never left the field.
        QCOMPARE(QApplication::focusWidget(), k.name);

        // An ordinary key dragged off before release types nothing.
        VkKeyButton* f = p->charKey(u"f"_s);
        QTest::mousePress(f, Qt::LeftButton);
        QTest::mouseMove(f, QPoint(f->width() + 20, f->height() / 2));
        QTest::mouseRelease(f, Qt::LeftButton, {}, QPoint(f->width() + 20, f->height() / 2));
        // Nothing typed here also shows that a character key doesn't type on the mouse press, as
        // the press did reach it.
        QCOMPARE(k.name->text(), u"AbC De"_s);

        // Shift is lost with the panel.
        k.tapKey(shift);
        k.host->hideForScan();
        k.tap(QRect(k.name->mapTo(k.f.window.get(), QPoint(0, 0)), k.name->size()).center());
        QVERIFY(k.panel() && !k.panel()->shift());
    }

    // The press deletes one character at once, the delay ends at 420 ms, and repeats follow at
    // 480, 540 and 600 ms. Holding for 600 ms therefore deletes 1 + 3 = 4.
    void backspaceRepeatsWhileHeld_data() {
        QTest::addColumn<qint64>("heldMs");
        QTest::addColumn<int>("deleted");
        QTest::newRow("released at once") << qint64(0) << 1;
        QTest::newRow("released before the delay") << qint64(419) << 1;
        QTest::newRow("first repeat") << qint64(480) << 2;
        QTest::newRow("then every 60 ms") << qint64(600) << 4;
    }
    void backspaceRepeatsWhileHeld() {
        QFETCH(qint64, heldMs);
        QFETCH(int, deleted);
        KeyboardFixture k;
        k.name->setText(u"0123456789"_s);
        k.name->setFocus();
        k.switchOn();
        VkKeyButton* backspace = k.panel()->keyOf(VkKeyKind::Backspace);
        QTest::mousePress(backspace, Qt::LeftButton);
        testkit::advance(k.f.clock, heldMs);
        QTest::mouseRelease(backspace, Qt::LeftButton);
        // Time goes on after the release to show that no repeat timer is left running.
        testkit::advance(k.f.clock, 1000);
        QCOMPARE(k.name->text().size(), 10 - deleted);
    }

    void theLanguageKeyCyclesTheLayouts() {
        KeyboardFixture k;
        k.name->setFocus();
        k.switchOn();
        // Both helpers ask for the current panel on every call, since changing the language
        // rebuilds the keys.
        auto space = [&] { return k.panel()->keyOf(VkKeyKind::Space)->label(); };
        auto letters = [&] {
            QStringList out;
            for (VkKeyButton* b : k.panel()->keys())
                if (b->key().kind == VkKeyKind::Char) out << b->key().label;
            return out;
        };
        const QStringList latin = letters();
        QVERIFY(latin.contains(u"q"_s) && latin.contains(u"'"_s));
        QCOMPARE(space(), u"bo'sh joy"_s);
        QCOMPARE(k.panel()->keyOf(VkKeyKind::Lang)->label(), u"UZ"_s);

        k.tapKey(k.panel()->keyOf(VkKeyKind::Lang));
        testkit::settle();
        QVERIFY(letters().contains(u"й"_s));
        QCOMPARE(space(), u"пробел"_s);
        k.tapKey(k.panel()->charKey(u"ж"_s));

        k.tapKey(k.panel()->keyOf(VkKeyKind::Lang));
        testkit::settle();
        // English has the same character keys as Uzbek, so only the labels of the space and
        // language keys tell the two apart.
        QCOMPARE(letters(), latin);
        QCOMPARE(space(), u"space"_s);
        QCOMPARE(k.panel()->keyOf(VkKeyKind::Lang)->label(), u"EN"_s);

        k.tapKey(k.panel()->keyOf(VkKeyKind::Lang));
        testkit::settle();
        QCOMPARE(k.settings().state().language, u"uz"_s);
        // The letter typed in the Russian layout is still there, so switching layouts neither
        // types nor clears anything.
        QCOMPARE(k.name->text(), u"ж"_s);
    }

    void theSettingsPanelChangesOneFieldAndResetsAll() {
        QTemporaryDir dir;
        testkit::TestContainer tc({storeDirectoryProvider.overrideWithValue(dir.path())});
        widgettest::HostFixture f;
        auto* panel = f.setContent(new VirtualKeyboardSettingsPanel(tc));
        auto& controller = tc->notifier(vkSettingsProvider);
        // A stored place set beforehand shows that the controls below leave fields they don't own
        // alone: 40 and 50 must still be there at the end.
        controller.update(controller.state().copyWith({.floatX = 40.0, .floatY = 50.0}));

        panel->languageGroup()->button(1)->click();
        panel->placementGroup()->button(1)->click();
        panel->themeGroup()->button(2)->click();
        panel->fontSlider()->setValue(26);
        panel->heightSlider()->setValue(25);
        panel->numpadSwitch()->click();
        const VkSettings changed = controller.state();
        // The values are positional and follow the field order of VkSettings. Slider position 25
        // stands for a height scale of 1.25, and the click on the numeric block switch turns it
        // off, as it is on by default.
        QVERIFY(changed == (VkSettings{26.0, 1.25, u"ru"_s, u"dark"_s, false, true, 40.0, 50.0}));
        QVERIFY(overlaytest::labelTexts(panel).contains(u"Klaviatura balandligi: 125%"_s));
        QVERIFY(!testkit::saveScreenshot(f.window.get(), u"vk_settings_panel"_s).isEmpty());

        panel->resetButton()->click();
        QVERIFY(controller.state() == VkSettings{});
        // The controls must follow the reset too, not just the stored state.
        QCOMPARE(panel->fontSlider()->value(), 20);
        QVERIFY(panel->numpadSwitch()->isChecked());
    }

    void theSettingsButtonOpensTheDialogBelowTheKeyboard() {
        KeyboardFixture k;
        k.name->setFocus();
        k.switchOn();
        QTest::mouseClick(k.panel()->settingsButton(), Qt::LeftButton);
        testkit::settle();
        OverlayDialog* d = k.f.host->topDialog();
        QVERIFY(d);
        QCOMPARE(d->objectName(), u"vkSettingsDialog"_s);
        QVERIFY(!testkit::saveScreenshot(k.f.window.get(), u"vk_settings_dialog"_s).isEmpty());
        QTest::mouseClick(overlaytest::button(d, u"vkSettingsDone"_s), Qt::LeftButton);
        testkit::settle();
        QVERIFY(!k.f.host->topDialog());
    }

    void theTopBarButtonSwitchesTheKeyboard() {
        KeyboardFixture k;
        // Owned by the page, so it goes with the window, before the container it was given.
        auto* button = new VirtualKeyboardButton(k.tc, k.f.page);
        button->show();
        QCOMPARE(button->toolTip(), u"Ekran klaviaturasi"_s);
        button->click();
        QVERIFY(k.tc->read(vkOpenProvider));
        // Read straight after the click, without settling; the language change below is read after
        // settling.
        QCOMPARE(button->toolTip(), u"Ekran klaviaturasini yopish"_s);
        l10n::setLanguage(u"ru");
        testkit::settle();
        QCOMPARE(button->toolTip(), u"Закрыть экранную клавиатуру"_s);
    }
};

// The moc include has to come after the class, because a Q_OBJECT class defined in a .cpp file
// needs its generated code in the same file.
BEXLORA_TEST(VirtualKeyboardTest)
#include "virtual_keyboard_test.moc"
