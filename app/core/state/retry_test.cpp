// The retry policy of failed async builds, on the manual clock.
#include "core/state/container.h"
#include "core/state/notifier.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

using IntTask = QCoro::Task<ApiResult<int>>;
using Offsets = QList<qint64>;

// Attempt times for 10 retries: waits of 200, 400, ... 6400, then 6400 four more times.
const Offsets kAllAttempts{0, 200, 600, 1400, 3000, 6200, 12600, 19000, 25400, 31800, 38200};

// A synchronous input for a loader to watch: each increment changes its value, which makes the
// loader build again.
class RetryCounter : public Notifier<int> {
public:
    void increment() { setState(state() + 1); }

protected:
    int build(Ref) override { return 0; }
};

// A build that records when it ran and answers from a script (true: success).
struct Flaky {
    explicit Flaky(std::function<bool(int attempt)> succeeds) : succeeds(std::move(succeeds)) {}
    std::function<bool(int)> succeeds;
    Offsets at;
    // Below zero until the first run, which becomes the zero point, so the recorded offsets do not
    // depend on where the clock starts.
    qint64 start = -1;

    IntTask run(Ref ref) {
        const qint64 now = ref.read(clockProvider).nowMs();
        if (start < 0) start = now;
        at << now - start;
        // Counted after the append, so the first run is attempt 1. A success returns this number,
        // which lets a test tell which attempt produced the value.
        const int attempt = static_cast<int>(at.size());
        if (succeeds(attempt)) co_return attempt;
        co_return ApiFailure::networkFailure();
    }
};

class FlakyList : public AsyncNotifier<int> {
public:
    // The provider gets no instance from the test, so the script reaches the notifier through this
    // static. It must be set before the first build and outlive the last one.
    static inline Flaky* script = nullptr;

protected:
    IntTask build(Ref ref) override { return script->run(ref); }
};

}  // namespace

class RetryPolicyTest : public QObject {
    Q_OBJECT
private slots:
    void failedBuildsAreRetriedWithDoublingWaits_data() {
        QTest::addColumn<int>("failures");
        QTest::addColumn<Offsets>("attempts");
        QTest::addColumn<bool>("loaded");
        // n failures need n + 1 attempts, so one failure takes the first two offsets, 0 and 200.
        QTest::newRow("one failure") << 1 << kAllAttempts.mid(0, 2) << true;
        QTest::newRow("three failures") << 3 << kAllAttempts.mid(0, 4) << true;
        // Seven failures wait 200, 400, 800, 1600, 3200, 6400 and 6400, which puts the eighth
        // attempt at 19000; a wait doubled once more would put it at 25400.
        QTest::newRow("waits stop doubling at 6.4 s") << 7 << kAllAttempts.mid(0, 8) << true;
        QTest::newRow("the tenth retry succeeds") << 10 << kAllAttempts << true;
        // 1000 failures are more than the eleven attempts allowed, so the script never succeeds.
        QTest::newRow("ten retries, then it gives up") << 1000 << kAllAttempts << false;
    }
    void failedBuildsAreRetriedWithDoublingWaits() {
        QFETCH(int, failures);
        QFETCH(Offsets, attempts);
        QFETCH(bool, loaded);
        Flaky flaky([failures](int attempt) { return attempt > failures; });
        const FutureProvider<int> loader([&](Ref ref) { return flaky.run(ref); });
        testkit::TestContainer tc;

        tc->read(loader);  // nobody listens: retries run all the same
        // Ten minutes go far past the last offset, 38200, so an eleventh retry would be recorded
        // and break the comparison.
        tc.advance(10 * 60 * 1000);
        QCOMPARE(flaky.at, attempts);
        const AsyncValue<int> v = tc->read(loader);
        QCOMPARE(v.hasError(), !loaded);
        // The value is the number of the successful attempt: after three failures it is 4.
        if (loaded) QCOMPARE(v.value(), failures + 1);
        // Neither a success nor giving up may leave a timer behind.
        QCOMPARE(tc.clock().pendingCount(), 0);
    }

    void readersSeeTheErrorAtOnceWhileRetriesRun() {
        // Each build adds its own gate, so the index is the order of the builds and the size is
        // their count.
        std::vector<testkit::Gate<ApiResult<int>>> answers;
        const FutureProvider<int> loader([&](Ref) -> IntTask {
            testkit::Gate<ApiResult<int>> gate;
            answers.push_back(gate);
            co_return co_await gate.wait();
        });
        testkit::TestContainer tc;
        auto log = tc.record(loader);
        answers.at(0).open(1);
        tc->invalidate(loader);  // the user's reload: loading, the value kept
        QCOMPARE(log->count(), 2);
        QVERIFY(log->last().isReloading());

        answers.at(1).open(ApiFailure::networkFailure());
        QCOMPARE(log->count(), 3);  // the error at once, with the last value
        QVERIFY(log->last().hasError() && !log->last().isLoading());
        QCOMPARE(log->last().value(), 1);

        // The first wait after the failed reload is 200, and the build it starts is the third
        // gate.
        tc.advance(200);
        QCOMPARE(int(answers.size()), 3);  // retrying does not flip the value back to loading
        QCOMPARE(log->count(), 3);
        answers.at(2).open(ApiFailure::networkFailure());
        QCOMPARE(log->count(), 3);  // the same error: nobody is told
        // That retry failed too, so the next wait is 400 and the fourth gate belongs to the second
        // retry.
        tc.advance(400);
        answers.at(3).open(4);
        QCOMPARE(log->count(), 4);
        QVERIFY(!log->last().hasError());
        QCOMPARE(log->last().value(), 4);
    }

    void retriesStop_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<Offsets>("attempts");
        // Three failures (0, 200, 600), then the action at 700: a user's retry or a new input
        // starts the waits afresh (700, 900, 1300, ...); a disposed loader stops.
        const Offsets restarted{0, 200, 600, 700, 900, 1300, 2100};
        QTest::newRow("invalidate") << u"invalidate"_s << restarted;
        QTest::newRow("dependency changed") << u"dependency"_s << restarted;
        QTest::newRow("disposed") << u"dispose"_s << Offsets{0, 200, 600};
    }
    void retriesStop() {
        QFETCH(QString, action);
        QFETCH(Offsets, attempts);
        Flaky flaky([](int) { return false; });
        const NotifierProvider<RetryCounter> input;
        int cleanups = 0;
        const FutureProvider<int> loader(AutoDispose, [&](Ref ref) {
            ref.watch(input);
            // Runs when a build is replaced by a retry or a rebuild, and also when the loader
            // itself is disposed.
            ref.onDispose([&] { ++cleanups; });
            return flaky.run(ref);
        });
        testkit::TestContainer tc;
        Subscription sub = tc->listen(loader, [] {});
        // The third attempt failed at 600 and its retry is due at 1400, so the action at 700 falls
        // inside a pending wait.
        tc.advance(700);
        QCOMPARE(flaky.at.size(), 3);

        if (action == u"invalidate"_s) {
            tc->invalidate(loader);
        } else if (action == u"dependency"_s) {
            tc->notifier(input).increment();
        } else {
            // This was the only listener of an AutoDispose provider; settling lets the disposal
            // happen before the check below.
            sub.close();
            tc.settle();
            QVERIFY(!tc->exists(loader));
        }
        // Ends at 2100, exactly on the last expected offset. It also passes 1400, so a retry left
        // over from before the action would show up as an extra attempt.
        tc.advance(1400);
        QCOMPARE(flaky.at, attempts);
        // A living loader still holds its last build, so seven attempts make six cleanups; a
        // disposed one has cleaned up all three.
        QCOMPARE(cleanups, attempts.size() - (action == u"dispose"_s ? 0 : 1));
    }

    void aSuccessStartsTheCountOver() {
        // Fails, succeeds on the retry; later reloads fail again.
        Flaky flaky([](int attempt) { return attempt == 2; });
        const FutureProvider<int> loader([&](Ref ref) { return flaky.run(ref); });
        testkit::TestContainer tc;
        auto keep = tc->listen(loader, [] {});
        tc.advance(1000);
        QCOMPARE(flaky.at, (Offsets{0, 200}));
        tc->invalidate(loader);
        tc.advance(700);
        // The failure at 1000 is followed by waits of 200 and 400. Had the earlier failure still
        // counted, the next attempt would come at 1400. The clock stops at 1700, before the retry
        // due at 2400.
        QCOMPARE(flaky.at, (Offsets{0, 200, 1000, 1200, 1600}));
        QCOMPARE(tc->read(loader).value(), 2);  // the last loaded value stays
    }

    void faultsOfTheProgramAreNotRetried_data() {
        QTest::addColumn<bool>("afterAwait");
        QTest::newRow("before the first await") << false;
        QTest::newRow("after an await") << true;
    }
    void faultsOfTheProgramAreNotRetried() {
        QFETCH(bool, afterAwait);
        int attempts = 0;
        const FutureProvider<int> broken([&](Ref ref) -> IntTask {
            ++attempts;
            // With the sleep, the exception leaves a coroutine resumed by the clock instead of one
            // still in its first run; both ways must end alike.
            if (afterAwait) co_await ref.read(clockProvider).sleep(10);
            throw std::runtime_error("index out of range");
        });
        testkit::TestContainer tc;
        // Set up before listening, because without an await the build can throw as soon as it
        // starts.
        QTest::ignoreMessage(QtDebugMsg, "Provider build failed: index out of range");
        auto keep = tc->listen(broken, [] {});
        // Longer than the 38200 that ten retries take, so a single attempt shows that none was
        // scheduled.
        tc.advance(60'000);
        const AsyncValue<int> v = tc->read(broken);
        QVERIFY(v.hasError());
        QCOMPARE(v.error().kind, ApiFailureKind::unknown);
        // The exception's own text goes to the log line only; readers get the generic message.
        QCOMPARE(v.error().message, ApiFailure::genericMessage());
        QCOMPARE(attempts, 1);
    }

    void asyncNotifierBuildsAreRetriedToo() {
        // Two failures, then success: the waits of 200 and 400 give the offsets below, the same as
        // for a FutureProvider.
        Flaky flaky([](int attempt) { return attempt == 3; });
        FlakyList::script = &flaky;
        const AsyncNotifierProvider<FlakyList> list;
        testkit::TestContainer tc;
        auto log = tc.record(list);
        tc.advance(60'000);
        QCOMPARE(flaky.at, (Offsets{0, 200, 600}));
        QCOMPARE(log->last().value(), 3);
        FlakyList::script = nullptr;
    }
};

BEXLORA_TEST(RetryPolicyTest)
#include "retry_test.moc"
