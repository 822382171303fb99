// spawn: fire-and-forget coroutines with a logged exception and a context-bound callback.
#include "core/state/spawn.h"
#include "core/network/api_result.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

namespace {

// Q_OBJECT gives the class its own meta-object; without it className() would put QObject in the
// log line.
class Owner : public QObject {
    Q_OBJECT
};

// Sets the flag before returning, so a test can see that the coroutine finished even when its
// callback is dropped. The flag must outlive the coroutine.
QCoro::Task<int> answerOf(testkit::Gate<int> gate, bool* finished) {
    const int v = co_await gate.wait();
    *finished = true;
    co_return v;
}

QCoro::Task<void> failing(testkit::Gate<int> gate) {
    co_await gate.wait();
    throw std::runtime_error("store is locked");
}

}  // namespace

class SpawnTest : public QObject {
    Q_OBJECT
private slots:
    void anEscapedExceptionIsOneDebugLine() {
        testkit::Gate<int> gate;
        Owner owner;
        spawn(failing(gate), &owner);
        // Early enough here, since the task throws only once the gate opens. The test fails if the
        // message never comes.
        QTest::ignoreMessage(QtDebugMsg, "Unhandled exception in Owner: store is locked");
        gate.open(1);
    }

    void theCallbackGetsTheValueWhileTheContextLives() {
        testkit::Gate<int> gate;
        bool finished = false;
        int got = 0;
        Owner owner;
        spawn(answerOf(gate, &finished), &owner, [&](int v) { got = v; });
        QCOMPARE(got, 0);
        gate.open(7);
        QCOMPARE(got, 7);
    }

    void theCallbackIsDroppedWhenTheContextDies() {
        testkit::Gate<int> gate;
        bool finished = false;
        bool called = false;
        auto owner = std::make_unique<Owner>();
        // The callback takes no argument although the task yields an int; spawn then calls it
        // without the value.
        spawn(answerOf(gate, &finished), owner.get(), [&] { called = true; });
        // Clears the QPointer held by spawn, while the record that a context was given stays, so
        // the callback is skipped.
        owner.reset();
        gate.open(7);
        QVERIFY(finished);  // the coroutine ran on
        QVERIFY(!called);
    }

    void anExceptionSkipsTheCallback() {
        testkit::Gate<int> gate;
        bool called = false;
        Owner owner;
        spawn(failing(gate), &owner, [&] { called = true; });
        QTest::ignoreMessage(QtDebugMsg, "Unhandled exception in Owner: store is locked");
        gate.open(1);
        // The exception leaves the wrapper at its await, before the line that would call back.
        QVERIFY(!called);
    }
};

BEXLORA_TEST(SpawnTest)
#include "spawn_test.moc"
