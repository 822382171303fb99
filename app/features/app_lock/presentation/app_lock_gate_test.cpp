/*
 * Runs the lock gate inside a test window and checks when it locks, what the PIN page does with
 * input, and what unlocking gives back. A test builds a GateRig, which prepares the session and
 * the PIN before the gate exists, then acts through clicks, keys or the controller. Time passes on
 * the program's clock by advance(), so idle minutes, the pause after wrong PINs and typing speed
 * are chosen in numbers. After an action the rig is settled before the widgets are looked at,
 * because the lock layer comes and goes with the lock state. Expected texts are Uzbek unless a
 * test switches the language.
 */
#include "features/app_lock/presentation/app_lock_gate.h"

#include "features/app_lock/app_lock_test_support.h"
#include "features/app_lock/presentation/enter_pin_code_page.h"
#include "features/app_lock/presentation/pin_pad.h"
#include "features/linked_accounts/data/account_vault.h"
#include "shared/widgets/overlay_testing.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtGui/QShortcut>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

// The program's window: its content (a field with a page shortcut) inside the gate.
struct GateRig {
    // The session and the PIN are set before the gate is built, so its first frame already finds
    // the lock in force, and settle() lets that locking happen. An empty idleMinutes sets no PIN
    // at all, while 0 sets one that locks only at start. The shortcut's lambda keeps this, so a
    // rig must stay where it was made.
    explicit GateRig(bool signedIn = true, std::optional<int> idleMinutes = 5,
                     const QString& name = u"Aziz Karimov"_s) {
        if (signedIn) rig.signIn(7, name);
        if (idleMinutes) rig.setPin(u"2580"_s, *idleMinutes);
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        field = new QLineEdit(content);
        layout->addWidget(field);
        auto* shortcut = new QShortcut(QKeySequence(u"Ctrl+K"_s), content);
        QObject::connect(shortcut, &QShortcut::activated, [this] { ++shortcutFired; });
        gate = window.setContent(new AppLockGate(rig.container(), content));
        rig.settle();
    }

    // Null while unlocked. It has to be asked for again after a new locking, since each locking
    // brings its own page. click() uses the result unchecked and so needs the gate to be locked.
    EnterPinCodePage* page() const { return gate->lockLayer() ? gate->lockLayer()->page() : nullptr; }
    void click(const QString& digits) {
        for (QChar d : digits) page()->pad()->key(QString(d))->click();
        rig.settle();
    }
    // Keys typed on the keyboard, gapMs apart on the program's clock.
    void type(const QList<int>& keys, qint64 gapMs) {
        // The target is looked up anew for each key, because a key may move the focus. The pad is
        // the fallback when nothing has the focus, which works only while locked.
        for (int k : keys) {
            QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : page()->pad();
            QTest::keyClick(to, Qt::Key(k));
            // The clock moves after the key, so the gap lies between this key and the next one.
            // The tests use 150 ms for a person's pace and 10 ms for a scanner.
            rig.advance(gapMs);
        }
    }

    // Declared before window, so it is destroyed after it: the gate holds references to the
    // container and the clock and must not outlive them.
    pintest::LockRig rig;
    widgettest::HostFixture window;
    AppLockGate* gate = nullptr;
    QLineEdit* field = nullptr;
    int shortcutFired = 0;
};

// Adds the digit's value to Qt::Key_0, so "25" gives Key_2 and Key_5. The text must hold digits
// alone: digitValue() is -1 for other characters, which would give the key before Key_0.
QList<int> digitKeys(const QString& digits) {
    QList<int> out;
    for (QChar d : digits) out << (Qt::Key_0 + d.digitValue());
    return out;
}

}  // namespace

class AppLockGateTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Qt Test runs this after each test function and data row, also after a failed one, so a test
    // that stopped in Russian does not spoil the Uzbek texts expected by the next.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // Both conditions are needed: each of the last two rows takes one of them away and expects no
    // lock.
    void theStartLocksOnlyASignedInUserWithTheLockOn_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("pin");
        QTest::addColumn<bool>("locks");
        QTest::newRow("signed in, lock on") << true << true << true;
        QTest::newRow("signed out, lock on") << false << true << false;
        QTest::newRow("signed in, lock off") << true << false << false;
    }
    void theStartLocksOnlyASignedInUserWithTheLockOn() {
        QFETCH(bool, signedIn);
        QFETCH(bool, pin);
        QFETCH(bool, locks);
        GateRig g(signedIn, pin ? std::optional<int>(5) : std::nullopt);
        QCOMPARE(g.rig.locked(), locks);
        QCOMPARE(g.gate->lockLayer() != nullptr, locks);
        // Without a lock there is no layer and page() is null, so the checks below would have
        // nothing to read.
        if (!locks) return;
        // The number in the name is the gate's count of lockings, so 1 means that the start locked
        // once and not twice.
        QCOMPARE(g.gate->lockLayer()->objectName(), u"app-lock-1"_s);
        QCOMPARE(g.window.host->lockWidget(), g.gate->lockLayer());
        QCOMPARE(g.page()->titleLabel()->text(), u"Pin-kodni kiriting"_s);
        QVERIFY(overlaytest::labelTexts(g.page()).contains(u"Aziz Karimov"_s));
    }

    // Nothing under the lock can be used: the page is disabled, its shortcut silent, and it
    // comes back as it was.
    void everythingUnderTheLockIsDisabled() {
        GateRig g;
        QVERIFY(g.rig.locked());
        QVERIFY(!g.field->isEnabled());
        // Sent to the window itself, where Ctrl+K would reach the content's shortcut if the
        // content were still enabled.
        QTest::keyClick(g.window.window.get(), Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(g.shortcutFired, 0);
        QVERIFY(g.page()->pad()->hasFocus());

        g.click(u"2580"_s);
        QVERIFY(!g.rig.locked());
        g.rig.settle();
        QVERIFY(!g.gate->lockLayer());
        QVERIFY(g.field->isEnabled());
        g.field->setFocus();
        QTest::keyClick(g.field, Qt::Key_K, Qt::ControlModifier);
        // Exactly one: the press made under the lock was lost and not kept for later.
        QCOMPARE(g.shortcutFired, 1);
    }

    void idleTimeLocksWithinOneCheck() {
        GateRig g(true, 1);
        // Unlocks through the controller and not the page, so no key or pointer event takes part
        // in the idle count.
        QVERIFY(g.rig.lock().tryUnlock(u"2580"_s));
        g.rig.settle();
        // Activity 30 s later moves the deadline to 90 s.
        g.rig.advance(30'000);
        // Shift alone changes no text, which shows that a bare key press is enough to count as
        // activity.
        QTest::keyClick(g.field, Qt::Key_Shift);
        // 30 s + 59 s = 89 s, one second short of the deadline. The next 10 s bring the clock to
        // 99 s and contain one idle check, which locks.
        g.rig.advance(59'000);
        QVERIFY(!g.rig.locked());
        g.rig.advance(10'000);
        QVERIFY(g.rig.locked());
        // The start was locking 1, so the idle lock is number 2.
        QCOMPARE(g.gate->lockLayer()->objectName(), u"app-lock-2"_s);
    }

    void noIdleLockWithZeroMinutesOrSignedOut_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("minutes");
        QTest::newRow("only at start") << true << 0;
        QTest::newRow("signed out") << false << 1;
    }
    void noIdleLockWithZeroMinutesOrSignedOut() {
        QFETCH(bool, signedIn);
        QFETCH(int, minutes);
        GateRig g(signedIn, minutes);
        // The signed-in row begins locked, as 0 minutes still locks at start. Without this the
        // check after ten minutes would see that first lock.
        g.rig.lock().unlock();
        // Ten minutes cover about sixty idle checks and are far beyond the one minute of the
        // signed-out row.
        g.rig.advance(10 * 60'000);
        QVERIFY(!g.rig.locked());
        // The lock by hand still works for a signed-in user.
        g.rig.lock().lockIfEnabled();
        // The PIN is set in both rows, so the session alone decides here.
        QCOMPARE(g.rig.locked(), signedIn);
    }

    void signingOutUnlocks() {
        GateRig g;
        QVERIFY(g.gate->lockLayer());
        // The gate is still locked at this point. No PIN is entered, so the unlocking below can
        // come only from the end of the session.
        g.rig.run(g.rig.container().notifier(sessionProvider).logout());
        g.rig.settle();
        QVERIFY(!g.rig.locked());
        QVERIFY(!g.gate->lockLayer());
        QVERIFY(g.field->isEnabled());
    }

    // Five wrong PINs count 1/5 to 4/5; the fifth goes straight to the 30 s pause.
    void wrongPinsCountAndThenPause() {
        GateRig g;
        // One pointer serves for the whole test because the layer and its page stay the same until
        // the unlock at the end.
        EnterPinCodePage* page = g.page();
        for (int n = 1; n <= 4; ++n) {
            g.click(u"1111"_s);
            QCOMPARE(page->messageLabel()->text(), u"PIN kod noto'g'ri. Qaytadan urinib ko'ring. (%1/5)"_s.arg(n));
            QVERIFY(page->dots()->isError());
            // The digits are dropped after a wrong try, so the next round starts from an empty
            // entry and needs no backspace.
            QCOMPARE(page->entered(), QString());
        }
        // The fifth try shows the countdown in place of "(5/5)", and the count is back at 0 for
        // the time after the pause.
        g.click(u"1111"_s);
        QCOMPARE(page->titleLabel()->text(), u"Biroz kuting"_s);
        QCOMPARE(page->messageLabel()->text(), u"30 soniyadan so'ng qayta urinib ko'ring"_s);
        QVERIFY(!page->pad()->isPadEnabled());
        QVERIFY(!page->pad()->key(u"1"_s)->isEnabled());
        QCOMPARE(page->wrongTries(), 0);

        l10n::setLanguage(u"ru");
        // The first tick takes the countdown from 30 to 29 and writes the text in the language now
        // set.
        g.rig.advance(1000);
        QCOMPARE(page->messageLabel()->text(), u"Повторите через 29 сек."_s);
        QCOMPARE(page->titleLabel()->text(), u"Подождите"_s);
        l10n::setLanguage(u"uz");

        // Typed digits are ignored meanwhile.
        g.type(digitKeys(u"2580"_s), 150);
        QVERIFY(g.rig.locked());
        // Four keys at 150 ms took 600 ms, so this step ends 1 s + 28 s = 29 s into the pause,
        // with one second left. The next 1000 ms end it.
        g.rig.advance(28'000 - 600);
        QCOMPARE(page->messageLabel()->text(), u"1 soniyadan so'ng qayta urinib ko'ring"_s);
        g.rig.advance(1000);
        QCOMPARE(page->messageLabel()->text(), QString());
        QCOMPARE(page->titleLabel()->text(), u"Pin-kodni kiriting"_s);
        QVERIFY(page->pad()->isPadEnabled());

        // Had the digits typed during the pause been kept, these four would not be read as the
        // PIN.
        g.click(u"2580"_s);
        QVERIFY(!g.rig.locked());
    }

    // Every locking starts afresh: no count, no message.
    void aNewLockingShowsAFreshPage() {
        GateRig g;
        g.click(u"1111"_s);
        QCOMPARE(g.page()->wrongTries(), 1);
        g.click(u"2580"_s);
        // Locks by hand, so the second page appears without any idle time passing.
        g.rig.lock().lockIfEnabled();
        g.rig.settle();
        QCOMPARE(g.gate->lockLayer()->objectName(), u"app-lock-2"_s);
        QCOMPARE(g.page()->wrongTries(), 0);
        QCOMPARE(g.page()->messageLabel()->text(), QString());
    }

    void aPinTypedOnTheKeyboardUnlocks() {
        GateRig g;
        g.type(digitKeys(u"259"_s), 150);
        QCOMPARE(g.page()->entered(), u"259"_s);
        // Backspace and Delete do the same thing here: 259 becomes 25, then 2, and 580 completes
        // the PIN 2580.
        g.type({Qt::Key_Backspace}, 150);
        g.type({Qt::Key_Delete}, 150);
        QCOMPARE(g.page()->entered(), u"2"_s);
        g.type(digitKeys(u"580"_s), 150);
        QVERIFY(!g.rig.locked());
    }

    // A scanner types a whole code in one quick burst: neither a try nor an unlock.
    void aScannerBurstIsDroppedWithoutATry_data() {
        // The second row is the harder case: the digits are right, and their speed alone must keep
        // the lock closed.
        QTest::addColumn<QString>("code");
        QTest::newRow("thirteen digits and Enter") << u"4780012345678"_s;
        QTest::newRow("the PIN itself and Enter") << u"2580"_s;
    }
    void aScannerBurstIsDroppedWithoutATry() {
        QFETCH(QString, code);
        GateRig g;
        QList<int> keys = digitKeys(code);
        keys << Qt::Key_Return;
        g.type(keys, 10);
        // Waits half a second beyond the last key, so that a try or an unlock that came late would
        // be seen as well.
        g.rig.advance(500);
        QVERIFY(g.rig.locked());
        QCOMPARE(g.page()->wrongTries(), 0);
        QCOMPARE(g.page()->entered(), QString());
        QCOMPARE(g.page()->messageLabel()->text(), QString());
        // Typed at a person's pace afterwards, the PIN is tested.
        g.type(digitKeys(u"2580"_s), 150);
        // The burst left nothing behind: a single leftover digit would shift the entry and make
        // this PIN wrong.
        QVERIFY(!g.rig.locked());
    }

    // "Forgot PIN" must not open the way into the saved accounts: they go with the PIN, on
    // every server, and this server's tokens are signed out.
    void forgotPinRemovesEverySavedAccountAndSignsOut() {
        GateRig g;
        AccountVault& vault = g.rig.container().read(accountVaultProvider);
        LocalStorage& store = g.rig.store();
        // A second account, number 8 beside the signed-in 7, with a token and a box of its own on
        // the test server.
        SavedAccount waiting;
        waiting.userId = 8;
        waiting.name = u"Ikkinchi"_s;
        waiting.baseUrl = g.rig.service.baseUrl();
        g.rig.run(vault.upsert(waiting));
        g.rig.run(vault.saveToken(8, u"token-waiting"_s));
        g.rig.run(store.write<Json>(vault.boxKey(8), Json{{"shop_id", 3}}));
        // Written straight to the store and not through the vault, to stand for an account saved
        // on another server.
        g.rig.run(store.write<QString>(u"linked_accounts.token.12345.9"_s, u"token-elsewhere"_s));
        g.rig.run(store.write<Json>(u"linked_accounts.box.12345.9"_s, Json::object()));
        // Remembered to show that the clearing is selective: the install id has to survive it.
        const QString installId = vault.installId();
        g.rig.settle();

        g.page()->forgotButton()->click();
        g.rig.settle();
        OverlayDialog* dialog = overlaytest::topDialog(*g.gate->lockLayer()->host());
        QVERIFY(dialog);
        QVERIFY(overlaytest::labelTexts(dialog).contains(
            u"PIN kodni tiklash uchun hisobdan chiqib, qaytadan kirishingiz kerak. PIN kod o'chiriladi. Bu qurilmada "
            "saqlangan barcha hisoblar ham o'chiriladi."_s));
        overlaytest::button(dialog, u"confirmButton"_s)->click();
        // The confirmation starts a chain of asynchronous steps, so the test waits for both ends
        // of it, the closed session and the logout request, before it looks at the store.
        g.rig.tc->runUntil([&] {
            return !g.rig.container().read(sessionProvider).isLoggedIn &&
                   g.rig.service.count("GET", u"api/mobile/logout"_s) > 0;
        });
        g.rig.settle();

        QVERIFY(!g.rig.locked());
        QVERIFY(!AppLockStorage(store).hasPin());
        QVERIFY(vault.accounts().isEmpty());
        // Goes through the stored keys by prefix and not by account, so the records of the other
        // server are covered too.
        for (const QString& key : store.keys())
            QVERIFY2(!key.startsWith(u"linked_accounts.token.") && !key.startsWith(u"linked_accounts.box."),
                     qPrintable(key));
        QVERIFY(!store.contains(u"linked_accounts.saved_v1"_s));
        QCOMPARE(vault.installId(), installId);
        const QList<testkit::Request> logouts = g.rig.service.requests("GET", u"api/mobile/logout"_s);
        // One request, carrying the waiting account's token: token-elsewhere must not be sent to
        // this server.
        QCOMPARE(logouts.size(), 1);
        QCOMPARE(logouts[0].header("Authorization"), QByteArray("Bearer token-waiting"));
    }

    void theForgotConfirmationSaysSoInRussian() {
        GateRig g;
        // Set after the page was built, so the dialog's texts have to be chosen when it opens.
        l10n::setLanguage(u"ru");
        g.page()->forgotButton()->click();
        g.rig.settle();
        OverlayDialog* dialog = overlaytest::topDialog(*g.gate->lockLayer()->host());
        QVERIFY(dialog);
        const QStringList texts = overlaytest::labelTexts(dialog);
        QVERIFY(texts.contains(u"Забыли PIN-код?"_s));
        QVERIFY(
            texts.contains(u"Чтобы сбросить PIN-код, выйдите из аккаунта и войдите снова. PIN-код будет удалён. "
                           "Все аккаунты, сохранённые на этом устройстве, тоже будут удалены."_s));
        QCOMPARE(overlaytest::button(dialog, u"confirmButton"_s)->text(), u"Выйти"_s);
        overlaytest::button(dialog, u"cancelButton"_s)->click();
        g.rig.settle();
        // Cancelling leaves the lock as it was; the question itself gives no way in.
        QVERIFY(g.rig.locked());
    }

    // The lock screen with a long name, a wrong entry's message and the forgotten-PIN question,
    // at the smallest and a wide window: nothing is cut off.
    void lockScreenOnScreen_data() { testkit::addWindowRows(); }
    void lockScreenOnScreen() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        l10n::setLanguage(language);
        GateRig g(true, 5, u"Abdurashidxo'jayev Nurmuhammad Saidakbar o'g'li"_s);
        g.window.window->resize(window);
        const QString tag = u"_%1_%2"_s.arg(window.width()).arg(language);
        // Lets the layout come to rest, then looks for cut-off text in the whole window and saves
        // a picture named after the state, size and language. QVERIFY returns only from the
        // lambda, so after a failure the later states are still gone through.
        const auto expectWhole = [&](const QString& name) {
            g.rig.settle();
            testkit::settle(50);
            const QStringList problems = testkit::textFitProblems(g.window.window.get());
            QVERIFY2(problems.isEmpty(), qPrintable(name + u":\n"_s + problems.join(u'\n')));
            QVERIFY(!testkit::saveScreenshot(g.window.window.get(), name + tag).isEmpty());
        };
        g.click(u"1111"_s);
        // Waits 20 ms past the dots' animation, so the picture shows its end and not a frame from
        // the middle.
        g.rig.advance(PinDots::animationMs + 20);
        expectWhole(u"pin_lock_screen"_s);
        // Two digits leave the entry unfinished and clear the error message, which gives the plain
        // typing state.
        g.click(u"25"_s);
        g.rig.advance(PinDots::animationMs + 20);
        expectWhole(u"pin_lock_screen_typing"_s);
        g.page()->forgotButton()->click();
        QVERIFY(overlaytest::topDialog(*g.gate->lockLayer()->host()));
        expectWhole(u"pin_lock_forgot"_s);
    }
};

BEXLORA_TEST(AppLockGateTest)
#include "app_lock_gate_test.moc"
