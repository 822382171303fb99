/*
 * Exercises both clocks through the public timer calls. Most cases step a ManualClock to just
 * before a due time and then onto it, so they take no real time. The last one runs a RealClock
 * against the event loop.
 */
#include "core/time/clock.h"
#include "testkit/pump.h"
#include "testkit/test_registry.h"

#include <qcoro/qcorotask.h>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class ClockTest : public QObject {
    Q_OBJECT
private slots:
    // From 1000 the timers are due at 1300, 1100 and 1100. Advancing by 99 stops at 1099 with
    // nothing fired; one more millisecond fires the two at 1100, in the order they were made.
    void manualTimersFireInDueOrderOneAtATime() {
        ManualClock clock(1000);
        QStringList fired;
        Timer late = clock.after(300, [&] { fired << u"late"_s; });
        Timer early = clock.after(100, [&] { fired << QString::number(clock.nowMs()); });
        Timer same = clock.after(100, [&] { fired << u"same"_s; });
        clock.advance(99);
        QVERIFY(fired.isEmpty());
        clock.advance(1);
        QCOMPARE(fired, (QStringList{u"1100"_s, u"same"_s}));
        clock.advance(1000);
        QCOMPARE(fired.last(), u"late"_s);
        QCOMPARE(clock.nowMs(), 2100);
    }

    void cancelledAndDestroyedHandlesNeverFire() {
        ManualClock clock;
        int count = 0;
        {
            // The handle dies at the end of this block, which must cancel as cancel() does.
            Timer t = clock.after(10, [&] { ++count; });
        }
        Timer kept = clock.after(10, [&] { ++count; });
        kept.cancel();
        QVERIFY(!kept.active());
        clock.advance(100);
        QCOMPARE(count, 0);
        QCOMPARE(clock.pendingCount(), 0);
    }

    void everyRepeatsUntilCancelledEvenFromItsOwnCallback() {
        ManualClock clock;
        int count = 0;
        // Declared before the assignment so that the callback can capture the handle it cancels.
        Timer t;
        t = clock.every(60'000, [&] {
            if (++count == 3) t.cancel();
        });
        // Ten periods pass, but the third call cancels, so the count stays at 3.
        clock.advance(10 * 60'000);
        QCOMPARE(count, 3);
    }

    void contextGuardDropsCallback() {
        ManualClock clock;
        int count = 0;
        auto* ctx = new QObject();
        Timer t = clock.after(5, ctx, [&] { ++count; });
        delete ctx;
        clock.advance(10);
        QCOMPARE(count, 0);
    }

    void sleepResumesACoroutineOnTheManualClock() {
        ManualClock clock;
        bool done = false;
        // The lambda captures nothing and takes its references as parameters, because the lambda
        // object is gone after this statement while the coroutine is still suspended.
        auto task = [](ManualClock& c, bool& d) -> QCoro::Task<void> {
            co_await c.sleep(400);
            co_await c.sleep(1000);
            d = true;
        }(clock, done);
        // The second sleep starts at 400, when the first ends, and so is due at 1400 even though
        // both fall within a single advance.
        clock.advance(1399);
        QVERIFY(!done);
        clock.advance(1);
        QVERIFY(done);
    }

    void jitterIsInjectable() {
        ManualClock clock;
        QCOMPARE(clock.jitter(500), 0);
        clock.jitterSource = [](int bound) { return bound + 7; };
        QCOMPARE(clock.jitter(500), 499);  // clamped into range
        RealClock real;
        const int j = real.jitter(500);
        QVERIFY(j >= 0 && j < 500);
    }

    void realClockFiresAfterItsDelay() {
        RealClock clock;
        bool fired = false;
        Timer t = clock.after(20, [&] { fired = true; });
        QVERIFY(t.active());
        QVERIFY(testkit::waitFor([&] { return fired; }, 2000));
        // A one-shot leaves the clock's table when it fires, so its handle turns inactive without
        // a cancel.
        QVERIFY(!t.active());
    }
};

BEXLORA_TEST(ClockTest)
#include "clock_test.moc"
