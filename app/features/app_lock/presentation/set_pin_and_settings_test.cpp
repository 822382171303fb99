/*
 * Drives the set-PIN dialog and the lock's settings section through their real widgets, then
 * compares what is on screen with what AppLockStorage holds. PageRig joins a signed-in rig, which
 * supplies the container, the store and the clock, with a window that hosts the dialogs. A test
 * opens the dialog, clicks keys on its pad and waits for the answer in a shared optional. Work
 * that ends later, such as saving, is awaited with runUntil, and animations are passed by
 * advancing the clock.
 */
#include "features/app_lock/presentation/app_lock_settings_section.h"
#include "features/app_lock/presentation/set_pin_code_page.h"

#include "core/state/spawn.h"
#include "features/app_lock/app_lock_test_support.h"
#include "features/app_lock/presentation/pin_pad.h"
#include "shared/widgets/overlay_testing.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

struct PageRig {
    PageRig() { rig.signIn(); }

    // Looks the page up anew on each call and gives null when no dialog is open. The click helper
    // below does not test for that, so a dialog has to be open before it is used.
    SetPinCodePage* dialogPage() {
        OverlayDialog* d = overlaytest::topDialog(*window.host);
        return d ? d->findChild<SetPinCodePage*>() : nullptr;
    }
    // Opens the dialog; result holds its answer once it closed.
    std::shared_ptr<std::optional<bool>> open() {
        // Three states matter here: empty while the dialog is open, false when it closed without
        // saving, true after a save. The callback shares ownership, so the value outlives this
        // function.
        auto result = std::make_shared<std::optional<bool>>();
        spawn(showSetPinCodeDialog(window.page, rig.container()), nullptr, [result](bool saved) { *result = saved; });
        rig.settle();
        return result;
    }
    // A "<" in the string stands for the backspace key. These are clicks and not typed keys, so
    // the pad's 80 ms burst wait does not apply and a long string is not rejected.
    void click(const QString& keys) {
        for (QChar k : keys) dialogPage()->pad()->key(k == u'<' ? u"⌫"_s : QString(k))->click();
        rig.settle();
    }

    // Declared before the window so that it is destroyed after it: the widgets hold references
    // into the rig's container.
    pintest::LockRig rig;
    widgettest::HostFixture window;
};

}  // namespace

class SetPinCodeTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Runs after each test of this class, so a row of setPinDialogOnScreen that ran in another
    // language does not change the texts the next test expects.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // Follows one dialog through a mismatch, a step back from the confirmation, and a save,
    // checking the page's state after each.
    void twoDifferentEntriesStartAgain() {
        PageRig p;
        auto result = p.open();
        SetPinCodePage* page = p.dialogPage();
        QVERIFY(page);
        QCOMPARE(page->titleLabel()->text(), u"Pin-kod o'rnatildi"_s);
        QCOMPARE(page->confirmOpacity(), 0.25);
        p.click(u"1111"_s);
        QVERIFY(page->isConfirming());
        QCOMPARE(page->titleLabel()->text(), u"Pin-kodni qayta kiriting"_s);
        QCOMPARE(page->subtitleLabel()->text(), u"Tasdiqlash uchun PIN kodni qaytadan kiriting"_s);
        // The fade moves in 16 ms ticks, so the extra 20 ms leaves room for the tick that reaches
        // full opacity.
        p.rig.advance(SetPinCodePage::fadeMs + 20);
        QCOMPARE(page->confirmOpacity(), 1.0);

        p.click(u"2222"_s);
        QVERIFY(!page->isConfirming());
        QCOMPARE(page->messageLabel()->text(), u"PIN kodlar bir xil emas, qaytadan urinib ko'ring"_s);
        QCOMPARE(page->first(), QString());
        QCOMPARE(page->confirmation(), QString());
        QCOMPARE(page->firstDots()->filled(), 0);

        // Backspace on an empty confirmation goes back to the first entry.
        p.click(u"1234<"_s);
        QVERIFY(!page->isConfirming());
        // The same backspace also removes a digit: 1234 was complete, so stepping back leaves 123.
        QCOMPARE(page->first(), u"123"_s);
        // The mismatch message went away with the first digit typed after it.
        QCOMPARE(page->messageLabel()->text(), QString());

        // The 4 completes 1234 again and moves on to the confirmation, which the next click fills
        // with the same digits.
        p.click(u"4"_s);
        p.click(u"1234"_s);
        QVERIFY(p.rig.runUntil([&] { return result->has_value(); }));
        QCOMPARE(**result, true);
        // Checks the stored PIN apart from the provider's state below, since either could be
        // updated without the other.
        AppLockStorage storage(p.rig.store());
        QVERIFY(storage.isEnabled());
        QVERIFY(storage.verify(u"1234"_s));
        QVERIFY(p.rig.container().read(appLockSettingsProvider).enabled);
    }

    void closingKeepsThePreviousPin_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("cross") << u"cross"_s;
        QTest::newRow("outside") << u"outside"_s;
        QTest::newRow("escape") << u"escape"_s;
    }
    // A PIN of 9999 exists and 1234 is entered only once, so the dialog closes while it waits for
    // the confirmation. It must answer false, and 9999 must still verify.
    void closingKeepsThePreviousPin() {
        QFETCH(QString, how);
        PageRig p;
        p.rig.setPin(u"9999"_s);
        auto result = p.open();
        p.click(u"1234"_s);
        OverlayDialog* dialog = overlaytest::topDialog(*p.window.host);
        // Escape is sent to the focused widget, as a real key press would be. PinPad takes only
        // digits, backspace and Enter, so the key is free to travel on to the dialog.
        if (how == u"cross")
            overlaytest::button(dialog, u"closeButton"_s)->click();
        else if (how == u"outside")
            overlaytest::clickOutside(dialog);
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(p.rig.runUntil([&] { return result->has_value(); }));
        QCOMPARE(**result, false);
        QVERIFY(AppLockStorage(p.rig.store()).verify(u"9999"_s));
    }

    // The dialog as it opens, half typed and after two entries that differ, at the smallest and
    // a wide window: nothing is cut off.
    void setPinDialogOnScreen_data() { testkit::addWindowRows(); }
    void setPinDialogOnScreen() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        l10n::setLanguage(language);
        PageRig p;
        p.window.window->resize(window);
        auto result = p.open();
        // The size and language go into the file name, so the rows do not overwrite each other's
        // screenshots.
        const QString tag = u"_%1_%2"_s.arg(window.width()).arg(language);
        const auto expectWhole = [&](const QString& name) {
            // Waits out the dot animation, so the picture shows the dots in their final state.
            p.rig.advance(PinDots::animationMs + 20);
            testkit::settle(50);
            const QStringList problems = testkit::textFitProblems(p.window.window.get());
            QVERIFY2(problems.isEmpty(), qPrintable(name + u":\n"_s + problems.join(u'\n')));
            QVERIFY(!testkit::saveScreenshot(p.window.window.get(), name + tag).isEmpty());
        };
        p.click(u"12"_s);
        expectWhole(u"pin_set_dialog"_s);
        // 34 completes 1234 and 1111 is the confirmation that differs, which brings up the
        // message, the longer text to fit.
        p.click(u"341111"_s);
        QVERIFY(!p.dialogPage()->messageLabel()->text().isEmpty());
        expectWhole(u"pin_set_dialog_mismatch"_s);
    }
};

class AppLockSettingsSectionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // The stored idle time is 7 minutes, which the list does not offer, so the choice falls back
    // to 5.
    void anIdleTimeNotOnTheListShowsFive() {
        PageRig p;
        p.rig.setPin(u"1234"_s, 7);
        auto* section = p.window.setContent(new AppLockSettingsSection(p.rig.container()));
        QVERIFY(section->lockSwitch()->isOn());
        QVERIFY(section->extraRows()->isVisible());
        QCOMPARE(section->idleChoice()->currentData().toInt(), 5);
        QCOMPARE(section->idleChoice()->count(), 6);
        QCOMPARE(section->idleChoice()->itemText(0), u"Faqat ilova ochilganda"_s);
        QCOMPARE(section->idleChoice()->itemText(3), u"15 daqiqa harakatsizlikdan keyin"_s);
        // The section is already built, so this checks that the list entries are translated in
        // place.
        l10n::setLanguage(u"ru");
        QCOMPARE(section->idleChoice()->itemText(3), u"Через 15 мин. бездействия"_s);
        l10n::setLanguage(u"uz");

        section->idleChoice()->setCurrentIndex(4);
        // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex,
        // so the test emits it itself to have the choice stored.
        emit section->idleChoice()->activated(4);
        p.rig.settle();
        QCOMPARE(AppLockStorage(p.rig.store()).idleMinutes(), 30);
    }

    // Clicking the switch only opens the dialog; it may show as on only after a PIN was saved. The
    // first attempt is cancelled, the second completed.
    void switchingOnNeedsASavedPin() {
        PageRig p;
        auto* section = p.window.setContent(new AppLockSettingsSection(p.rig.container()));
        QVERIFY(!section->lockSwitch()->isOn());
        QVERIFY(!section->extraRows()->isVisible());

        // Closed without saving: still off, no toast.
        section->lockSwitch()->click();
        p.rig.settle();
        overlaytest::button(overlaytest::topDialog(*p.window.host), u"closeButton"_s)->click();
        p.rig.settle();
        QVERIFY(!section->lockSwitch()->isOn());
        QVERIFY(overlaytest::toastTexts(*p.window.host).isEmpty());

        section->lockSwitch()->click();
        p.rig.settle();
        // Eight digits are both entries at once: 2580, then 2580 again.
        p.click(u"25802580"_s);
        // The toast is the sign that saving has finished, so it is awaited before the switch and
        // the rows are checked.
        QVERIFY(p.rig.runUntil([&] { return !overlaytest::toastTexts(*p.window.host).isEmpty(); }));
        QCOMPARE(overlaytest::toastTexts(*p.window.host), QStringList{u"PIN kodingiz muvaffaqiyatli o'rnatildi"_s});
        QVERIFY(section->lockSwitch()->isOn());
        QVERIFY(section->extraRows()->isVisible());

        // "Lock now" covers the program at once.
        QTest::mouseClick(section->lockNowRow(), Qt::LeftButton);
        QVERIFY(p.rig.locked());
        p.rig.lock().unlock();
        QVERIFY(!testkit::saveScreenshot(section, u"pin_lock_settings"_s).isEmpty());
    }

    // Cancelling the question leaves the lock on; confirming it turns the lock off.
    void switchingOffAsksFirst() {
        PageRig p;
        p.rig.setPin(u"1234"_s);
        auto* section = p.window.setContent(new AppLockSettingsSection(p.rig.container()));
        section->lockSwitch()->click();
        p.rig.settle();
        OverlayDialog* dialog = overlaytest::topDialog(*p.window.host);
        QVERIFY(overlaytest::labelTexts(dialog).contains(u"PIN kodni o'chirasizmi?"_s));
        overlaytest::button(dialog, u"cancelButton"_s)->click();
        p.rig.settle();
        QVERIFY(section->lockSwitch()->isOn());

        section->lockSwitch()->click();
        p.rig.settle();
        overlaytest::button(overlaytest::topDialog(*p.window.host), u"confirmButton"_s)->click();
        QVERIFY(p.rig.runUntil([&] { return !section->lockSwitch()->isOn(); }));
        // Switching off removes the PIN itself and not just the enabled flag.
        QVERIFY(!AppLockStorage(p.rig.store()).hasPin());
        QVERIFY(!section->extraRows()->isVisible());
    }
};

// Both test classes carry Q_OBJECT inside a .cpp file, so the generated .moc has to be included
// after them.
BEXLORA_TEST(SetPinCodeTest)
BEXLORA_TEST(AppLockSettingsSectionTest)
#include "set_pin_and_settings_test.moc"
