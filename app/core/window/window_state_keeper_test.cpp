/*
 * Runs the keeper on real widgets over three simulated displays, with a manual clock and a store
 * on disk in a temporary directory. init() gives every test an empty store, a window at known
 * start-up bounds and a keeper; tests then write a state and restore it, or change the window and
 * read back what was saved. A restart is played by reopenStore() followed by newWindow(), in that
 * order, since the new keeper binds to the new store. Time passes only through the manual clock,
 * which makes the save delay exact.
 */
#include "core/window/window_state_keeper.h"

#include "core/config/env.h"
#include "core/storage/local_storage.h"
#include "core/storage/sealing.h"
#include "core/storage/storage_test_support.h"
#include "testkit/pump.h"
#include "testkit/screens.h"
#include "testkit/test_registry.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

// A wide main display, a smaller one to its right and a display too small for the window below.
BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}, {"side", 1920, 0, 1280, 1024}, {"small", 0, 1080, 800, 600}})

Q_DECLARE_METATYPE(std::optional<QRect>)

namespace {
// These repeat the declared screens in the same order; platformHasTheDeclaredDisplays() checks
// that the two agree.
const QRect mainArea(0, 0, 1920, 1080);
const QRect sideArea(1920, 0, 1280, 1024);
const QRect smallArea(0, 1080, 800, 600);
// The start-up bounds the main window has before the keeper runs: 1280 x 800, centred.
const QRect startBounds(320, 140, 1280, 800);

QString key() { return QString::fromLatin1(WindowStateKeeper::storeKey); }
}  // namespace

// The keeper holds references to the store and the clock and watches the window, so it is declared
// last and, here and in cleanup(), destroyed first.
class WindowStateKeeperTest : public QObject {
    Q_OBJECT

    ManualClock clock_;
    Env env_{EnvUrls{QString(), QString(), u"http://127.0.0.1:8765/"_s}};
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<LocalStorage> store_;
    std::unique_ptr<QWidget> window_;
    std::unique_ptr<WindowStateKeeper> keeper_;

    // A store as the next process finds it.
    void reopenStore() {
        // The keeper refers to the store, so it goes before it. The directory stays, which is how
        // saved data and the key file carry over to the reopened store.
        keeper_.reset();
        store_.reset();
        auto keys = std::make_shared<SealingKeySource>(
            nullptr, std::make_unique<FileKeyKeeper>(dir_->filePath(u"store.key"_s)), clock_);
        store_ = std::make_unique<LocalStorage>(dir_->path(), env_, std::move(keys));
        // init() is asynchronous; finish runs it to its end with the manual clock.
        QVERIFY(storagetest::finish(store_->init(), clock_));
    }

    // A fresh main window as start-up leaves it, with its keeper.
    void newWindow() {
        // The old keeper goes before its window is replaced, so it cannot react to the old window
        // being torn down.
        keeper_.reset();
        window_ = std::make_unique<QWidget>();
        window_->setMinimumSize(WindowStateKeeper::minWidth, WindowStateKeeper::minHeight);
        window_->setGeometry(startBounds);
        keeper_ = std::make_unique<WindowStateKeeper>(window_.get(), *store_, clock_);
    }

    // Replaces the whole stored state; the inner bool, dereferenced here, says whether the write
    // succeeded.
    void store(const Json& state) { QVERIFY(*storagetest::finish(store_->write<Json>(key(), state), clock_)); }
    // An absent key gives a null Json, for which empty() is true.
    Json stored() const { return store_->read<Json>(key()).value_or(Json()); }

    void saveNow() { QVERIFY(storagetest::finish(keeper_->saveNow(), clock_)); }

    // Waits for the window to be exposed and then lets the remaining events run, so that later
    // geometry readings are stable.
    void showAndSettle() {
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        testkit::settle();
    }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        reopenStore();
        newWindow();
    }
    void cleanup() {
        keeper_.reset();
        window_.reset();
        // The store is closed before its directory is deleted.
        store_.reset();
        dir_.reset();
    }

    void platformHasTheDeclaredDisplays() {
        // Order matters as well, because fitting takes the first display that qualifies.
        QCOMPARE(WindowStateKeeper::displayWorkAreas(), (QList<QRect>{mainArea, sideArea, smallArea}));
    }

    void fitsSavedBoundsToTheDisplays_data() {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<std::optional<QRect>>("expected");
        using R = std::optional<QRect>;
        // Passes both overlap tests and already lies inside the display, so every clamp leaves it
        // alone.
        QTest::newRow("inside stays") << QRect(100, 50, 1280, 800) << R(QRect(100, 50, 1280, 800));
        // Right edge at -1190 + 1280 = 90, which is 10 px short.
        QTest::newRow("90 px of width on the display") << QRect(-1190, 100, 1280, 800) << R();
        // Right edge at exactly 100: the limit itself is accepted, and x is then raised to 0.
        QTest::newRow("100 px of width, moved wholly on")
            << QRect(-1180, 100, 1280, 800) << R(QRect(0, 100, 1280, 800));
        QTest::newRow("top 25 px above: band overlap 15") << QRect(100, -25, 1280, 800) << R();
        QTest::newRow("top 15 px above: band overlap 25") << QRect(100, -15, 1280, 800) << R(QRect(100, 0, 1280, 800));
        // The band from 1060 to 1100 meets the display, which ends at 1080, for exactly 20 px. The
        // window then moves up to 1080 - 800 = 280.
        QTest::newRow("top band 20 px above the bottom")
            << QRect(100, 1060, 1280, 800) << R(QRect(100, 280, 1280, 800));
        QTest::newRow("top band 19 px above the bottom") << QRect(100, 1061, 1280, 800) << R();
        // Width and height shrink to 1920 x 1080, which leaves 0, 0 as the only possible position.
        QTest::newRow("larger than the display") << QRect(-50, -10, 2500, 1500) << R(mainArea);
        QTest::newRow("on the second display") << QRect(2000, 100, 1200, 700) << R(QRect(2000, 100, 1200, 700));
        // 120 px lie on the first display and 1160 px on the second, yet the first wins: the order
        // decides, not the larger share. x becomes 1920 - 1280 = 640.
        QTest::newRow("across both: the first accepted wins")
            << QRect(1800, 0, 1280, 800) << R(QRect(640, 0, 1280, 800));
        QTest::newRow("display no longer attached") << QRect(4000, 100, 1280, 800) << R();
    }
    void fitsSavedBoundsToTheDisplays() {
        QFETCH(QRect, saved);
        QFETCH(std::optional<QRect>, expected);
        QString error;
        // The small display is left out, so each case without a result means that no display
        // qualified, and error stays empty.
        QCOMPARE(WindowStateKeeper::fitToDisplays(saved, {mainArea, sideArea}, &error), expected);
        QVERIFY(error.isEmpty());
    }

    // The saved bounds overlap this area well enough, so the refusal comes from its size: 1000 is
    // below the minimum width of 1024.
    void workAreaBelowTheMinimumSizeFails() {
        QString error;
        QCOMPARE(WindowStateKeeper::fitToDisplays(QRect(0, 0, 1280, 800), {QRect(0, 0, 1000, 700)}, &error),
                 std::optional<QRect>());
        QVERIFY(error.contains(u"1000 x 700"_s));
    }

    void restoresBoundsAndMode_data() {
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<int>("mode");  // Qt::WindowStates
        const int none = Qt::WindowNoState, max = Qt::WindowMaximized, full = Qt::WindowFullScreen;
        QTest::newRow("bounds") << R"({"x":100,"y":60,"w":1400,"h":900})"_ba << QRect(100, 60, 1400, 900) << none;
        // Fractions are rounded to the nearest whole number, so 60.4 becomes 60.
        QTest::newRow("real numbers") << R"({"x":100.0,"y":60.4,"w":1400.0,"h":900.0})"_ba << QRect(100, 60, 1400, 900)
                                      << none;
        // One pixel under the minimum width drops all four bounds, while the mode is read
        // independently of them.
        QTest::newRow("w 1023: no bounds, still maximised")
            << R"({"maximized":true,"x":100,"y":60,"w":1023,"h":900})"_ba << startBounds << max;
        QTest::newRow("bounds as text ignored") << R"({"x":"100","y":60,"w":1400,"h":900})"_ba << startBounds << none;
        QTest::newRow("a bound missing") << R"({"x":100,"y":60,"w":1400})"_ba << startBounds << none;
        QTest::newRow("not a map") << R"([100,60,1400,900])"_ba << startBounds << none;
        // No display reaches x 5000, so the window keeps its present place instead of being moved.
        QTest::newRow("display gone: start bounds kept")
            << R"({"x":5000,"y":60,"w":1400,"h":900})"_ba << startBounds << none;
        // A band from -15 to 25 leaves 25 px on the display, enough to accept it and pull y down
        // to 0.
        QTest::newRow("off the top, pulled down")
            << R"({"x":100,"y":-15,"w":1400,"h":900})"_ba << QRect(100, 0, 1400, 900) << none;
        // Clamped to 10000000, x still lies to the right of every display, so nothing is fitted.
        QTest::newRow("huge numbers clamped") << R"({"x":1e300,"y":0,"w":1e300,"h":1e300})"_ba << startBounds << none;
        // x 2000 to 3100 lies within the second display, which spans 1920 to 3200, so the bounds
        // stay as saved.
        QTest::newRow("maximised with bounds")
            << R"({"maximized":true,"fullScreen":false,"x":2000,"y":10,"w":1100,"h":700})"_ba
            << QRect(2000, 10, 1100, 700) << max;
        QTest::newRow("full screen wins over maximised")
            << R"({"maximized":true,"fullScreen":true,"x":100,"y":60,"w":1400,"h":900})"_ba << QRect(100, 60, 1400, 900)
            << full;
    }
    void restoresBoundsAndMode() {
        QFETCH(QByteArray, state);
        QFETCH(QRect, bounds);
        QFETCH(int, mode);
        store(Json::parse(state.constData()));
        // The window is not shown, so what is compared next is what restore() set on it, not what
        // a window system made of it.
        keeper_->restore(false);
        QCOMPARE(window_->geometry(), bounds);
        QCOMPARE(int(window_->windowState()), mode);
        // A normal start applies the mode at once and leaves nothing waiting.
        QVERIFY(!keeper_->hasDeferred());
    }

    void restoreOntoTooSmallDisplayLogsAndAppliesNothing() {
        // A band from 1100 to 1140 lies below the main display and wholly on the small one, so the
        // 800 x 600 area is the one that is tried.
        store(Json{{"maximized", true}, {"x", 0}, {"y", 1100}, {"w", 1280}, {"h", 800}});
        // Has to be announced before the call; the test also fails if the message never comes.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^Window state restore failed: work area 800 x 600"_s));
        keeper_->restore(false);
        QCOMPARE(window_->geometry(), startBounds);
        // The saved maximised flag is dropped too: this failure skips the mode as well as the
        // bounds.
        QCOMPARE(window_->windowState(), Qt::WindowNoState);
    }

    void minimisedStartDefersTheModeToTheFirstShow() {
        store(Json{{"fullScreen", true}, {"x", 100}, {"y", 60}, {"w", 1400}, {"h", 900}});
        keeper_->restore(true);
        // Bounds are set straight away even for a minimised start; only the mode is held back.
        QCOMPARE(window_->geometry(), QRect(100, 60, 1400, 900));
        QVERIFY(!window_->isVisible());
        QCOMPARE(window_->windowState(), Qt::WindowNoState);
        QVERIFY(keeper_->hasDeferred());

        showAndSettle();
        keeper_->applyDeferred();
        QVERIFY(window_->isFullScreen());
        // Once per start: leaving full screen and showing again keeps it left.
        window_->showNormal();
        keeper_->applyDeferred();
        QVERIFY(!window_->isFullScreen());
    }

    void savesOnce500msAfterTheLastEvent() {
        showAndSettle();
        keeper_->startTracking();
        // Showing the window may have caused events of its own; passing 1000 ms lets any such save
        // finish before the store is emptied.
        testkit::advance(clock_, 1000);  // whatever showing scheduled
        store(Json::object());

        // The moves are 300 ms apart, below the 500 ms delay. Without the restart a save would
        // come 500 ms after the first move, during the second wait.
        for (int x : {200, 260, 320}) {
            window_->move(x, 100);
            testkit::advance(clock_, 300);
            QVERIFY(stored().empty());  // every event restarts the wait
        }
        // 300 ms have passed since the last move, so this makes 499; the single millisecond after
        // it completes the 500.
        testkit::advance(clock_, 199);
        QVERIFY(stored().empty());
        testkit::advance(clock_, 1);
        const Json state = stored();
        // Compared with the window's own geometry, since the platform decides where a move really
        // ends.
        QCOMPARE(state.value("x", 0), window_->geometry().x());
        QCOMPARE(state.value("y", 0), window_->geometry().y());
        QCOMPARE(state.value("w", 0), window_->width());
        // The default is the opposite of the expected value, so a missing key would fail the
        // check.
        QCOMPARE(state.value("maximized", true), false);
        QVERIFY(!keeper_->savePending());
    }

    void saveNowCancelsThePendingSave() {
        showAndSettle();
        keeper_->startTracking();
        window_->move(400, 100);
        testkit::settle();
        // Confirms that the move did schedule a save; otherwise the check after saveNow() would
        // prove nothing.
        QVERIFY(keeper_->savePending());
        saveNow();
        QVERIFY(!keeper_->savePending());
        QCOMPARE(stored().value("x", 0), window_->geometry().x());
    }

    void hiddenOrMinimisedWindowSavesNothing() {
        // Known values to compare with: if either save below wrote anything, they would change.
        store(Json{{"x", 10}, {"y", 20}, {"w", 1300}, {"h", 700}});
        saveNow();  // never shown
        QCOMPARE(stored().value("x", 0), 10);

        showAndSettle();
        // Bounds different from the stored ones, so a save made while minimised would show up as
        // another x or width.
        window_->setGeometry(300, 200, 1200, 700);
        window_->showMinimized();
        testkit::settle();
        saveNow();
        QCOMPARE(stored().value("x", 0), 10);
        QCOMPARE(stored().value("w", 0), 1300);
    }

    void maximisedKeepsTheNormalBoundsForTheNextStart() {
        showAndSettle();
        // The first save records the normal bounds; the second, made while maximised, may change
        // only the mode.
        window_->setGeometry(300, 200, 1200, 700);
        testkit::settle();
        const QRect normal = window_->geometry();
        saveNow();
        window_->showMaximized();
        testkit::settle();
        saveNow();
        Json state = stored();
        QCOMPARE(state.value("maximized", false), true);
        // The default of -1 cannot equal the real position, so the keys must still be present
        // after the second save.
        QCOMPARE(state.value("x", -1), normal.x());
        QCOMPARE(state.value("w", -1), normal.width());

        reopenStore();
        newWindow();
        keeper_->restore(false);
        // The bounds are set on the new window and the maximised mode goes on top, so both come
        // back from the one stored object.
        QCOMPARE(window_->geometry(), normal);
        QVERIFY(window_->windowState().testFlag(Qt::WindowMaximized));
    }

    void boundsDoNotCreepOverRestarts() {
        showAndSettle();
        window_->setGeometry(210, 130, 1300, 820);
        testkit::settle();
        const QRect first = window_->geometry();
        // Three rounds, so that an error of a frame's width at each start would add up. The window
        // is shown in every round, because a hidden one is not saved.
        for (int start = 0; start < 3; ++start) {
            saveNow();
            reopenStore();
            newWindow();
            keeper_->restore(false);
            showAndSettle();
            QCOMPARE(window_->geometry(), first);
        }
    }
};

BEXLORA_TEST(WindowStateKeeperTest)
#include "window_state_keeper_test.moc"
