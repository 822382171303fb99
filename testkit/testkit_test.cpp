#include "core/storage/local_storage_provider.h"
#include "core/storage/storage_test_support.h"
#include "testkit/pump.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

BEXLORA_TEST_SCREENS({{"left", 0, 0, 1920, 1080}, {"right", 1920, 0, 1280, 1024}})

class TestKitTest : public QObject {
    Q_OBJECT
private slots:
    void declaredScreensReachThePlatform() {
        const auto screens = QGuiApplication::screens();
        QCOMPARE(screens.size(), 2);
        QCOMPARE(screens[0]->geometry(), QRect(0, 0, 1920, 1080));
        QCOMPARE(screens[1]->geometry(), QRect(1920, 0, 1280, 1024));
    }

    void homeIsATemporaryFolder() { QVERIFY(qEnvironmentVariable("HOME").startsWith(QDir::tempPath())); }

    void screenshotIsWrittenUnderTheBuildFolder() {
        QLabel label(QStringLiteral("screenshot"));
        label.resize(120, 40);
        const QString path = testkit::saveScreenshot(&label, QStringLiteral("testkit_label"));
        QVERIFY(!path.isEmpty());
        QVERIFY(QFileInfo(path).size() > 0);
    }

    void runUntilWaitsForQueuedWorkBeforeMovingTheClock() {
        ManualClock clock(0);
        QStringList order;
        Timer t = clock.after(30'000, [&] { order << QStringLiteral("timeout"); });
        // Real work still queued must run before virtual time moves on.
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                QMetaObject::invokeMethod(
                    qApp, [&] { order << QStringLiteral("work"); }, Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
        QVERIFY(testkit::runUntil(clock, [&] { return order.size() == 2; }));
        QCOMPARE(order, (QStringList{QStringLiteral("work"), QStringLiteral("timeout")}));
        QCOMPARE(clock.nowMs(), 30'000);
    }

    // Work on another thread (a request on the wire) is slower than the idle wait on a busy
    // machine, and a loaded one can leave that thread waiting for longer than any idle period;
    // while it is marked, virtual time waits for it, in runUntil and in advance.
    void realWorkFinishesBeforeTheClockMoves_data() {
        QTest::addColumn<bool>("advancing");
        QTest::addColumn<int>("workMs");
        QTest::newRow("runUntil") << false << 120;
        QTest::newRow("advance") << true << 120;
        QTest::newRow("runUntil, a thread left waiting") << false << 700;
        QTest::newRow("advance, a thread left waiting") << true << 700;
    }
    void realWorkFinishesBeforeTheClockMoves() {
        QFETCH(bool, advancing);
        QFETCH(int, workMs);
        ManualClock clock(0);
        QStringList order;
        Timer t = clock.after(1'000, [&] { order << QStringLiteral("timeout"); });
        auto work = std::make_shared<Clock::RealWork>(clock.realWork());
        QCOMPARE(clock.realWorkInFlight(), 1);
        std::thread slow([&order, work, workMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(workMs));
            QMetaObject::invokeMethod(
                qApp,
                [&order, work] {
                    order << QStringLiteral("answer");
                    work->release();
                },
                Qt::QueuedConnection);
        });
        if (advancing)
            testkit::advance(clock, 1'000);
        else
            QVERIFY(testkit::runUntil(clock, [&] { return order.size() == 2; }));
        slow.join();
        testkit::settle();
        QCOMPARE(order, (QStringList{QStringLiteral("answer"), QStringLiteral("timeout")}));
        QCOMPARE(clock.realWorkInFlight(), 0);
    }

    // A value read while a request is still on the wire (a list not loaded yet) is not the
    // settled one: runUntil lets the work end before it asks, even when pred holds at once.
    void runUntilAsksOnceRealWorkEnded() {
        ManualClock clock(0);
        bool answered = false;
        auto work = std::make_shared<Clock::RealWork>(clock.realWork());
        std::thread slow([&answered, work] {
            std::this_thread::sleep_for(std::chrono::milliseconds(120));
            QMetaObject::invokeMethod(
                qApp,
                [&answered, work] {
                    answered = true;
                    work->release();
                },
                Qt::QueuedConnection);
        });
        bool answeredWhenAsked = false;
        QVERIFY(testkit::runUntil(clock, [&] {
            answeredWhenAsked = answered;
            return true;
        }));
        slow.join();
        testkit::settle();
        QVERIFY(answeredWhenAsked);
    }

    // Work that never ends does not hold the clock for ever.
    void unendingRealWorkLetsTimersFire() {
        ManualClock clock(0);
        int fired = 0;
        Timer t = clock.every(1'000, [&] { ++fired; });
        Clock::RealWork stuck = clock.realWork();
        const testkit::HeldWork held([] { return 1; });
        QVERIFY(testkit::runUntil(clock, [&] { return fired == 3; }));
    }

    // Work a peer holds on purpose is given up on once the loop is quiet; work nobody holds
    // only after the longest wait, since it may still end by itself.
    void stuckRealWorkIsWaitedForUnlessHeld_data() {
        QTest::addColumn<int>("held");
        QTest::addColumn<bool>("waitsLongest");
        QTest::newRow("held by nobody") << 0 << true;
        QTest::newRow("held") << 1 << false;
        QTest::newRow("all held") << testkit::HeldWork::all << false;
        QTest::newRow("held, with more on the wire") << 1 << true;
    }
    void stuckRealWorkIsWaitedForUnlessHeld() {
        QFETCH(int, held);
        QFETCH(bool, waitsLongest);
        ManualClock clock(0);
        Clock::RealWork stuck = clock.realWork();
        std::optional<Clock::RealWork> more;
        if (held == 1 && waitsLongest) more = clock.realWork();
        const testkit::HeldWork holding([held] { return held; });
        // Something happened since any earlier wait ran out, so this one is not skipped.
        QMetaObject::invokeMethod(
            qApp, [] {}, Qt::QueuedConnection);
        testkit::settle();
        QElapsedTimer real;
        real.start();
        testkit::awaitRealWork(clock, 50, 1'000);
        QCOMPARE(real.elapsed() >= 1'000, waitsLongest);
    }

    // A screen test's settle sees every answer not held back, and what the answers start at
    // once, but does not wait out the real-time limit for the answer a peer holds.
    void settleAnswersSkipsOnlyHeldWork() {
        testkit::TestContainer tc;
        ManualClock& clock = tc.clock();
        Clock::RealWork held = clock.realWork();
        const testkit::HeldWork holding([] { return 1; });
        bool answered = false, followed = false;
        Timer follow;
        auto work = std::make_shared<Clock::RealWork>(clock.realWork());
        std::thread slow([&, work] {
            std::this_thread::sleep_for(std::chrono::milliseconds(120));
            QMetaObject::invokeMethod(
                qApp,
                [&, work] {
                    answered = true;
                    work->release();
                    follow = clock.after(0, [&] { followed = true; });
                },
                Qt::QueuedConnection);
        });
        QElapsedTimer real;
        real.start();
        tc.settleAnswers();
        const qint64 took = real.elapsed();
        slow.join();
        testkit::settle();
        QVERIFY(answered);
        QVERIFY(followed);
        QVERIFY2(took < 10'000, qPrintable(QString::number(took)));
        QCOMPARE(clock.realWorkInFlight(), 1);
    }

    // The credential store is one for every test running at once: a test's store keeps its
    // sealing key in its own folder, so no other test can replace it.
    void aTestStoreKeepsItsKeyInItsOwnFolder() {
        QTemporaryDir dir;
        testkit::TestContainer tc({storeDirectoryProvider.overrideWithValue(dir.path())});
        LocalStorage& store = tc->read(localStorageProvider);
        QVERIFY(storagetest::finish(store.init(), tc.clock()));
        QVERIFY(storagetest::finish(store.setToken(QStringLiteral("t")), tc.clock()));
        QVERIFY(QFile::exists(dir.filePath(SealingKeySource::keyFileName())));
    }

    void runUntilGivesUpAtTheVirtualLimit() {
        ManualClock clock(0);
        bool fired = false;
        Timer t = clock.after(10'000, [&] { fired = true; });
        QVERIFY(!testkit::runUntil(
            clock, [&] { return fired; }, 5'000, 2'000));
        QVERIFY(!fired);
    }
};

// The fit check finds a wrapped label held shorter than its text and one laid over another,
// and passes the same label given room.
class TextFitTest : public QObject {
    Q_OBJECT
private slots:
    void cutTextIsFound_data() {
        QTest::addColumn<int>("boxHeight");  // 0: as the layout wants
        QTest::addColumn<bool>("overlap");
        QTest::addColumn<QString>("problem");
        QTest::newRow("room") << 0 << false << QString();
        QTest::newRow("held short") << 30 << false << QStringLiteral("its text needs");
        QTest::newRow("laid over") << 0 << true << QStringLiteral("overlap");
    }
    void cutTextIsFound() {
        QFETCH(int, boxHeight);
        QFETCH(bool, overlap);
        QFETCH(QString, problem);
        QWidget box;
        auto* column = new QVBoxLayout(&box);
        auto* label = new QLabel(QStringLiteral("several words that cannot fit on one line of this box "), &box);
        label->setText(label->text().repeated(4));
        label->setWordWrap(true);
        column->addWidget(label);
        auto* other = new QLabel(QStringLiteral("below"), &box);
        column->addWidget(other);
        box.resize(200, 400);
        if (boxHeight) box.setFixedHeight(boxHeight);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        if (overlap) other->move(label->pos());
        const QStringList problems = testkit::textFitProblems(&box);
        if (problem.isEmpty())
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        else
            QVERIFY2(problems.join(u'\n').contains(problem), qPrintable(problems.join(u'\n')));
    }

    // A button narrower than its text, or pushed below its window's edge, is found; below the
    // edge of a scroll area it is only scrolled away.
    void aCutOrHiddenButtonIsFound_data() {
        QTest::addColumn<int>("buttonWidth");  // 0: as the layout wants
        QTest::addColumn<bool>("below");
        QTest::addColumn<bool>("scrolled");
        QTest::addColumn<QString>("problem");
        QTest::newRow("room") << 0 << false << false << QString();
        QTest::newRow("narrow") << 30 << false << false << QStringLiteral("\"Saqlash va yopish\": 30 px wide");
        QTest::newRow("below the edge") << 0 << true << false
                                        << QStringLiteral("\"Saqlash va yopish\": reaches outside");
        QTest::newRow("scrolled away") << 0 << true << true << QString();
    }
    void aCutOrHiddenButtonIsFound() {
        QFETCH(int, buttonWidth);
        QFETCH(bool, below);
        QFETCH(bool, scrolled);
        QFETCH(QString, problem);
        QWidget window;
        auto* outer = new QVBoxLayout(&window);
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        auto* button = new QPushButton(QStringLiteral("Saqlash va yopish"));
        if (buttonWidth) button->setFixedWidth(buttonWidth);
        column->addWidget(button);
        if (scrolled) {
            auto* area = new QScrollArea;
            area->setWidget(body);
            outer->addWidget(area);
        } else {
            outer->addWidget(body);
        }
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (below) {
            if (scrolled) body->setMinimumHeight(1000);
            button->move(button->x(), scrolled ? 900 : 400);
        }
        const QStringList problems = testkit::textFitProblems(&window);
        if (problem.isEmpty())
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        else
            QVERIFY2(problems.join(u'\n').contains(problem), qPrintable(problems.join(u'\n')));
    }
};

BEXLORA_TEST(TextFitTest)
BEXLORA_TEST(TestKitTest)
#include "testkit_test.moc"
