/*
 * Runs the debouncer on a ManualClock, where time passes only through advance(), so the end of a
 * wait can be checked to the millisecond.
 */
#include "shared/widgets/debouncer.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

class DebouncerTest : public QObject {
    Q_OBJECT
private slots:
    // A burst runs its last action once, a full wait after the last call.
    void aBurstRunsTheLastActionOnce() {
        ManualClock clock;
        Debouncer debouncer(clock, 350);
        QStringList ran;
        debouncer.run([&] { ran << QStringLiteral("a"); });
        clock.advance(200);
        debouncer.run([&] { ran << QStringLiteral("ab"); });
        // The second call came at 200, so its wait ends at 550. This stops at 549, well past 350,
        // when the first action would have run.
        clock.advance(349);
        QVERIFY(ran.isEmpty());
        QVERIFY(debouncer.isActive());
        clock.advance(1);
        QCOMPARE(ran, QStringList{QStringLiteral("ab")});
        QVERIFY(!debouncer.isActive());
        clock.advance(1000);
        QCOMPARE(ran.size(), 1);
    }

    void disposeAndDestructionCancel() {
        ManualClock clock;
        int runs = 0;
        {
            Debouncer debouncer(clock, 350);
            debouncer.run([&] { ++runs; });
            debouncer.dispose();
            QVERIFY(!debouncer.isActive());
            clock.advance(400);
            // dispose() is not final: a later run() starts a new wait, which the end of this scope
            // must cancel.
            debouncer.run([&] { ++runs; });
        }
        clock.advance(400);
        QCOMPARE(runs, 0);
        QCOMPARE(clock.pendingCount(), 0);
    }
};

BEXLORA_TEST(DebouncerTest)
#include "debouncer_test.moc"
