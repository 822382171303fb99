#include "core/desktop/background_mode.h"

#include "core/config/env.h"
#include "core/desktop/desktop_notifications.h"
#include "core/desktop/desktop_test_support.h"
#include "core/storage/local_storage.h"
#include "core/storage/sealing.h"
#include "core/storage/storage_test_support.h"
#include "core/window/window_state_keeper.h"
#include "testkit/pump.h"
#include "testkit/test_registry.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using desktoptest::FakeBackend;
using desktoptest::FakeTray;

namespace {
QString key(const char* k) { return QString::fromLatin1(k); }
}  // namespace

class BackgroundModeTest : public QObject {
    Q_OBJECT

    ManualClock clock_;
    Env env_{EnvUrls{QString(), QString(), u"http://127.0.0.1:8765/"_s}};
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<LocalStorage> store_;
    std::unique_ptr<QWidget> window_;
    std::unique_ptr<WindowStateKeeper> keeper_;
    // Shared with the fake tray that build() creates, so the test can read it, and it survives
    // when mode_ and its tray are destroyed.
    std::shared_ptr<FakeTray::State> tray_;
    std::shared_ptr<FakeBackend::State> backend_;
    std::unique_ptr<DesktopNotifications> notifications_;
    std::unique_ptr<BackgroundMode> mode_;
    // Holds the argument of each sync in call order: init() adds one, and each setAutostart() adds
    // another.
    QList<bool> autostartSyncs_;
    autostart::Result autostartAnswer_;
    int quits_ = 0;
    bool stateSavedBeforeQuit_ = false;

    void openStore() {
        // The key file lies in the same temporary folder as the store, so a second openStore() on
        // that folder can read what the first one wrote.
        auto keys = std::make_shared<SealingKeySource>(
            nullptr, std::make_unique<FileKeyKeeper>(dir_->filePath(u"store.key"_s)), clock_);
        store_ = std::make_unique<LocalStorage>(dir_->path(), env_, std::move(keys));
        QVERIFY(storagetest::finish(store_->init(), clock_));
    }

    // What main() builds, on the fakes.
    void build() {
        window_ = std::make_unique<QWidget>();
        window_->setMinimumSize(1024, 640);
        window_->setGeometry(100, 80, 1280, 800);
        keeper_ = std::make_unique<WindowStateKeeper>(window_.get(), *store_, clock_);
        mode_ = std::make_unique<BackgroundMode>(window_.get(), *keeper_, *store_, std::make_unique<FakeTray>(tray_));
        mode_->setToolTip(u"Bexlora 1.4.23"_s);
        mode_->setAutostartSync([this](bool enabled) {
            autostartSyncs_ << enabled;
            return autostartAnswer_;
        });
        mode_->setQuitHandler([this] {
            ++quits_;
            // Looked up inside the handler, because only here does it show that the save came
            // before the quit; a check after settle() could not tell the order.
            stateSavedBeforeQuit_ = windowState().contains("x");
        });
        notifications_ = std::make_unique<DesktopNotifications>(std::make_unique<FakeBackend>(backend_));
        QVERIFY(storagetest::finish(notifications_->init(), clock_));
        mode_->setNotifications(notifications_.get());
    }

    // With nothing saved this is an empty object, so value("x", -1) gives -1 and contains("x") is
    // false.
    Json windowState() const { return store_->read<Json>(key(WindowStateKeeper::storeKey)).value_or(Json::object()); }
    bool hintFlag() const { return store_->read<bool>(key(BackgroundMode::hintShownKey)).value_or(false); }

    void showWindow() {
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        testkit::settle();
    }

    // The close button: the window refuses to close, the mode takes over.
    void close() {
        // QWidget::close() returns false only when the close event was ignored, which shows that
        // the event filter took it over.
        QVERIFY(!window_->close());
        testkit::settle();
    }

    // The cast holds because build() always gives mode_ a FakeTray. Tests emit the tray's signals
    // through it, as a user's click would.
    FakeTray& tray() { return static_cast<FakeTray&>(mode_->tray()); }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        // Fresh states must exist before build(), which passes them on to the fakes.
        tray_ = std::make_shared<FakeTray::State>();
        backend_ = std::make_shared<FakeBackend::State>();
        autostartSyncs_.clear();
        autostartAnswer_ = {};
        quits_ = 0;
        stateSavedBeforeQuit_ = false;
        openStore();
        build();
    }
    void cleanup() {
        // Users go before what they use: the controller refers to the keeper, window and store,
        // the keeper to the window and store, and the store keeps its files in the folder.
        mode_.reset();
        notifications_.reset();
        keeper_.reset();
        window_.reset();
        store_.reset();
        dir_.reset();
    }

    void initPutsUpTheTrayAndWritesAutostartOnAFreshProfile() {
        QVERIFY(!mode_->handleClose());  // not handled before init
        mode_->init();
        QVERIFY(mode_->hasTray());
        QVERIFY(!tray_->icon.isNull());
        QCOMPARE(tray_->toolTip, u"Bexlora 1.4.23"_s);
        // These are the labels the controller starts with; the language-dependent ones come only
        // with updateTrayMenu().
        QCOMPARE(tray_->menu, (QList<TrayMenuEntry>{{u"open"_s, u"Bexlora"_s}, {}, {u"quit"_s, u"Chiqish"_s}}));
        // A fresh profile has no stored setting, which reads as true, so init() syncs exactly once
        // with true.
        QCOMPARE(autostartSyncs_, QList<bool>{true});
        QVERIFY(mode_->autostart());
        QVERIFY(mode_->closeToTray());
    }

    void trayLabelsFollowTheLanguage_data() {
        QTest::addColumn<bool>("russian");
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("quit");
        QTest::newRow("ru") << true << u"Открыть Bexlora"_s << u"Выход"_s;
        QTest::newRow("uz") << false << u"Bexlora'ni ochish"_s << u"Chiqish"_s;
    }
    void trayLabelsFollowTheLanguage() {
        QFETCH(bool, russian);
        QFETCH(QString, open);
        QFETCH(QString, quit);
        mode_->init();
        mode_->updateTrayMenu(russian);
        QCOMPARE(tray_->menu, (QList<TrayMenuEntry>{{u"open"_s, open}, {}, {u"quit"_s, quit}}));
        const int built = tray_->menusSet;
        mode_->updateTrayMenu(russian);  // same labels: the menu is left alone
        QCOMPARE(tray_->menusSet, built);
        // The other language changes both labels at once, yet the menu is set only one more time.
        mode_->updateTrayMenu(!russian);
        QCOMPARE(tray_->menusSet, built + 1);
    }

    void closeHidesToTrayAndHintsOnlyOnce_data() {
        QTest::addColumn<bool>("russian");
        QTest::addColumn<QString>("body");
        QTest::newRow("ru")
            << true << u"Bexlora работает в фоне и присылает уведомления. Полностью закрыть — через значок в трее."_s;
        QTest::newRow("uz")
            << false << u"Bexlora fonda ishlab, bildirishnomalarni yuboradi. To'liq yopish — tray'dagi belgi orqali."_s;
    }
    void closeHidesToTrayAndHintsOnlyOnce() {
        QFETCH(bool, russian);
        QFETCH(QString, body);
        mode_->init();
        mode_->updateTrayMenu(russian);
        showWindow();
        window_->setGeometry(150, 90, 1300, 810);
        testkit::settle();
        // Read back instead of reusing the numbers above, since the window system may place or
        // size the window differently from what was asked.
        const QRect bounds = window_->geometry();

        close();
        QVERIFY(!window_->isVisible());
        QCOMPARE(windowState().value("x", -1), bounds.x());  // saved before hiding
        QCOMPARE(windowState().value("w", -1), bounds.width());
        QVERIFY(hintFlag());
        QCOMPARE(backend_->shown.size(), 1);
        QCOMPARE(backend_->shown[0].title, u"Bexlora"_s);
        QCOMPARE(backend_->shown[0].body, body);
        QCOMPARE(quits_, 0);

        // The second close finds the hint flag already stored, so hideToTray() ends before
        // showHint() and the count stays at 1.
        mode_->showWindow();
        QVERIFY(window_->isVisible());
        close();
        QVERIFY(!window_->isVisible());
        QCOMPARE(backend_->shown.size(), 1);

        // The flag outlives the process.
        mode_.reset();
        notifications_.reset();
        keeper_.reset();
        window_.reset();
        store_.reset();
        // The folder and the fake states are kept while all else is rebuilt, so the flag is read
        // back from disk. The list of shown notifications still holds the first hint, and a size
        // of 1 therefore means that no second one came.
        openStore();
        build();
        mode_->init();
        showWindow();
        close();
        QVERIFY(backend_->shown.size() == 1);
    }

    void clickOnTheHintBringsTheWindowBack() {
        // Starts with a value the click cannot deliver, so the empty payload checked at the end
        // proves that the handler really ran.
        std::optional<QString> payload = u"unset"_s;
        notifications_->setClickHandler([&](const std::optional<QString>& p) { payload = p; });
        mode_->init();
        showWindow();
        close();
        QCOMPARE(backend_->shown.size(), 1);
        // The click reaches showWindow() through the restorer that setNotifications() installed.
        static_cast<FakeBackend&>(notifications_->backend()).click(backend_->shown[0].id);
        QVERIFY(window_->isVisible());
        QCOMPARE(payload, std::optional<QString>());  // the root view opens "/notifications"
    }

    void closeWithCloseToTrayOffQuits() {
        // Works before init() because it only writes to the store; handleClose() reads the setting
        // when a close arrives.
        QVERIFY(storagetest::finish(mode_->setCloseToTray(false), clock_));
        QVERIFY(!mode_->closeToTray());
        mode_->init();
        showWindow();
        close();
        QCOMPARE(quits_, 1);
        QVERIFY(stateSavedBeforeQuit_);
        QCOMPARE(tray_->removed, 1);
        // This close goes straight to quit(), so hideToTray(), the only caller of the hint, never
        // runs.
        QVERIFY(backend_->shown.isEmpty());
    }

    void quitTwiceSavesAndEndsOnce() {
        mode_->init();
        showWindow();
        // No settle() comes before the last of these requests, so they follow each other without a
        // wait. quitting_ is set inside the first call, and the second quit, the close and the
        // menu entry all find it set.
        mode_->quit();
        mode_->quit();
        QVERIFY(mode_->isQuitting());
        QVERIFY(!window_->close());  // nor may a close end the loop before the save is done
        emit tray().menuTriggered(u"quit"_s);
        testkit::settle();
        QCOMPARE(quits_, 1);
        QCOMPARE(tray_->removed, 1);
        QVERIFY(stateSavedBeforeQuit_);
    }

    void minimisedThenQuitKeepsTheBoundsFromBefore() {
        mode_->init();
        showWindow();
        window_->setGeometry(200, 100, 1200, 700);
        testkit::settle();
        const QRect normal = window_->geometry();
        // Saves the normal bounds while the window still has them. The quit saves again with the
        // window minimised, and that save must not replace them with other values.
        QVERIFY(storagetest::finish(keeper_->saveNow(), clock_));
        window_->showMinimized();
        testkit::settle();
        mode_->quit();
        testkit::settle();
        QCOMPARE(quits_, 1);
        QCOMPARE(windowState().value("x", -1), normal.x());
        QCOMPARE(windowState().value("w", -1), normal.width());
    }

    void withoutATrayTheCloseButtonQuits() {
        tray_->failWith = u"no system tray is available"_s;
        // Has to be announced before init() logs it. Qt Test also fails the test if the message
        // never comes, so this line checks the log text as well.
        QTest::ignoreMessage(QtDebugMsg, "Tray init failed: no system tray is available");
        mode_->init();
        QVERIFY(!mode_->hasTray());
        showWindow();
        close();
        QCOMPARE(quits_, 1);
        QVERIFY(stateSavedBeforeQuit_);
        QVERIFY(backend_->shown.isEmpty());
    }

    void qtTrayOnAPlatformWithoutTrayFailsInit() {
        // A second controller on the fixture's window. mode_ is never initialised in this test, so
        // it has no event filter there and does not interfere.
        BackgroundMode mode(window_.get(), *keeper_, *store_, std::make_unique<QtTrayIcon>());
        // Replaces the default sync, which would write a real autostart entry when init() runs.
        mode.setAutostartSync([](bool) { return autostart::Result{}; });
        QTest::ignoreMessage(QtDebugMsg, "Tray init failed: no system tray is available");
        mode.init();
        QVERIFY(!mode.hasTray());
    }

    void trayMenuEntries_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("quits");
        // The window is never shown before the entry is triggered, so being visible afterwards can
        // only come from that entry.
        QTest::newRow("open") << u"open"_s << true << 0;
        QTest::newRow("quit") << u"quit"_s << false << 1;
        QTest::newRow("not in the menu") << u"settings"_s << false << 0;
    }
    void trayMenuEntries() {
        QFETCH(QString, entry);
        QFETCH(bool, shown);
        QFETCH(int, quits);
        mode_->init();
        emit tray().menuTriggered(entry);
        testkit::settle();
        QCOMPARE(window_->isVisible(), shown);
        QCOMPARE(quits_, quits);
    }

    void hiddenStartAppliesTheSavedModeAtTheFirstShow_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("byTrayClick");
        QTest::newRow("full screen, tray click") << u"fullScreen"_s << true;
        QTest::newRow("maximised, tray click") << u"maximized"_s << true;
        QTest::newRow("maximised, shown otherwise") << u"maximized"_s << false;
    }
    void hiddenStartAppliesTheSavedModeAtTheFirstShow() {
        QFETCH(QString, mode);
        QFETCH(bool, byTrayClick);
        Json state{{"x", 100}, {"y", 60}, {"w", 1400}, {"h", 900}};
        // The row's text doubles as the key of the saved flag, as in {"x": 100, ..., "maximized":
        // true}.
        state[mode.toStdString()] = true;
        QVERIFY(*storagetest::finish(store_->write<Json>(key(WindowStateKeeper::storeKey), state), clock_));
        // Plays a start without a visible window: the saved mode is held back until the first
        // show, and the check below confirms that nothing has appeared yet.
        keeper_->restore(true);
        mode_->init();
        testkit::settle();
        QVERIFY(!window_->isVisible());

        // The two ways reach applyDeferred() differently: a tray click goes through showWindow(),
        // while a direct show() is noticed only by the event filter.
        if (byTrayClick)
            emit tray().clicked();
        else
            window_->show();
        testkit::settle();
        QVERIFY(window_->isVisible());
        const Qt::WindowState expected = mode == u"fullScreen"_s ? Qt::WindowFullScreen : Qt::WindowMaximized;
        QVERIFY(window_->windowState().testFlag(expected));
        // Only showWindow() asks for activation, so the direct show is left out. The window system
        // grants it with a delay, hence the repeated check.
        if (byTrayClick) QTRY_COMPARE(QApplication::activeWindow(), window_.get());
    }

    void trayClickRestoresAMinimisedWindow() {
        mode_->init();
        showWindow();
        window_->showMinimized();
        testkit::settle();
        // show() alone would leave the window minimised; showWindow() clears that state first.
        emit tray().clicked();
        testkit::settle();
        QVERIFY(!window_->isMinimized());
        QVERIFY(window_->isVisible());
    }

    void autostartSettingSyncsTheEntry() {
        mode_->init();
        QVERIFY(storagetest::finish(mode_->setAutostart(false), clock_));
        // The true comes from init() on the fresh profile, the false from setAutostart().
        QCOMPARE(autostartSyncs_, (QList<bool>{true, false}));
        QVERIFY(!mode_->autostart());

        // The next start keeps it off; a failure is a log line and nothing more.
        autostartAnswer_ = {false, "cannot open the Run key (error 5)"};
        // The controller goes first because build() replaces the window and keeper it refers to.
        // The store stays open, so the new controller reads the stored false.
        mode_.reset();
        build();
        QTest::ignoreMessage(QtDebugMsg, "Autostart sync failed: cannot open the Run key (error 5)");
        mode_->init();
        QCOMPARE(autostartSyncs_.last(), false);
        QVERIFY(mode_->hasTray());
        // Each ignoreMessage() covers one message, and setAutostart() runs the failing sync once
        // more after its write.
        QTest::ignoreMessage(QtDebugMsg, "Autostart sync failed: cannot open the Run key (error 5)");
        QVERIFY(storagetest::finish(mode_->setAutostart(true), clock_));
        QVERIFY(mode_->autostart());  // the setting is stored all the same
    }
};

BEXLORA_TEST(BackgroundModeTest)
#include "background_mode_test.moc"
