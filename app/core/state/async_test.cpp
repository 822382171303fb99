// Async loaders: AsyncValue states, stale builds, a Ref after its build ended, awaiting another
// loader.
#include "core/state/container.h"
#include "core/state/notifier.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

using IntTask = QCoro::Task<ApiResult<int>>;
using Answer = testkit::Gate<ApiResult<int>>;

class AsyncCounter : public Notifier<int> {
public:
    void increment() { setState(state() + 1); }

protected:
    int build(Ref) override { return 0; }
};

// A loader whose every build waits for the answer the test gives it.
struct Answers {
    std::vector<Answer> gates;
    // The task runs on its own up to the wait, so build i has added gate i before the loader's
    // read returns. The coroutine holds a copy of the gate because the vector may reallocate;
    // copies share one state, so opening gates[i] resumes it.
    IntTask next() {
        Answer gate;
        gates.push_back(gate);
        co_return co_await gate.wait();
    }
    // Answers build i (counted from 0); false when there was no such build.
    bool open(std::size_t i, ApiResult<int> answer) {
        if (i >= gates.size()) return false;
        gates[i].open(std::move(answer));
        return true;
    }
};

// p is taken by value because callers pass the temporary item(1), which a reference would lose at
// the first suspension. out is written after the wait, so its target must outlive it.
QCoro::Task<void> awaitInto(ProviderContainer* c, FutureProvider<int> p, std::optional<ApiResult<int>>* out) {
    *out = co_await c->future(p);
}

}  // namespace

class AsyncLoaderTest : public QObject {
    Q_OBJECT
private slots:
    void loadsThroughLoadingToData() {
        Answers answers;
        const FutureProvider<int> loader([&](Ref) { return answers.next(); });
        testkit::TestContainer tc;

        auto log = tc.record(loader);
        const AsyncValue<int> first = tc->read(loader);
        QVERIFY(first.isLoading() && !first.hasValue() && !first.hasError() && !first.isReloading());
        QVERIFY(answers.open(0, 7));
        // One entry for 7: the loading state that was there when recording began is not counted.
        QCOMPARE(log->count(), 1);
        QVERIFY(!log->last().isLoading());
        QCOMPARE(log->last().value(), 7);
        // The callbacks stand for data, failure and loading, so 7, -1 and 0 tell which branch ran.
        QCOMPARE(log->last().when([](int v) { return v; }, [](const ApiFailure&) { return -1; }, [] { return 0; }), 7);
    }

    void anAnswerWithoutAwaitSkipsLoading() {
        // The coroutine finishes without suspending, so its answer is there by the time the first
        // read returns.
        const FutureProvider<int> ready([](Ref) -> IntTask { co_return 3; });
        testkit::TestContainer tc;
        const AsyncValue<int> v = tc->read(ready);
        QVERIFY(!v.isLoading());
        QCOMPARE(v.value(), 3);
    }

    void reloadsKeepTheLastLoadedValue() {
        Answers answers;
        const FutureProvider<int> loader([&](Ref) { return answers.next(); });
        testkit::TestContainer tc;
        // Held for the whole test, so the loader has a listener and invalidate starts the next
        // build at once.
        auto keep = tc->listen(loader, [] {});
        QVERIFY(answers.open(0, 7));

        tc->invalidate(loader);
        AsyncValue<int> v = tc->read(loader);
        QVERIFY(v.isLoading() && v.isReloading() && v.hasValue());
        QCOMPARE(v.value(), 7);
        // While reloading, the kept value wins over the loading branch, so a page goes on showing
        // 7.
        QCOMPARE(v.when([](int x) { return x; }, [](const ApiFailure&) { return -1; }, [] { return 0; }), 7);

        QVERIFY(answers.open(1, ApiFailure::networkFailure()));
        v = tc->read(loader);
        QVERIFY(!v.isLoading() && v.hasError() && v.hasValue());
        QCOMPARE(v.value(), 7);
        QCOMPARE(v.error().kind, ApiFailureKind::network);
        // Value and error are both present now; when picks the failure branch and gives -1
        // although 7 is still readable.
        QCOMPARE(v.when([](int x) { return x; }, [](const ApiFailure&) { return -1; }, [] { return 0; }), -1);

        tc->invalidate(loader);  // the user's retry: loading again, error and value still there
        v = tc->read(loader);
        QVERIFY(v.isReloading() && v.hasError() && v.hasValue());
        // A success clears the error that the retry had carried along.
        QVERIFY(answers.open(2, 9));
        v = tc->read(loader);
        QVERIFY(!v.isLoading() && !v.hasError());
        QCOMPARE(v.value(), 9);
    }

    void staleBuildsAreDropped_data() {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<bool>("listened");
        QTest::addColumn<bool>("oldAnswersFirst");
        // Two causes, listened or not, and two answer orders make eight rows.
        for (const QString& cause : {u"invalidate"_s, u"dependency"_s}) {
            for (const bool listened : {true, false}) {
                const char* who = listened ? "listened" : "read only";
                QTest::addRow("%s, %s, old answer first", qPrintable(cause), who) << cause << listened << true;
                QTest::addRow("%s, %s, old answer last", qPrintable(cause), who) << cause << listened << false;
            }
        }
    }
    void staleBuildsAreDropped() {
        QFETCH(QString, cause);
        QFETCH(bool, listened);
        QFETCH(bool, oldAnswersFirst);
        Answers answers;
        int cleanups = 0;
        const NotifierProvider<AsyncCounter> query;
        const FutureProvider<int> search([&](Ref ref) {
            ref.watch(query);
            ref.onDispose([&] { ++cleanups; });  // where a request would be cancelled
            return answers.next();
        });
        testkit::TestContainer tc;
        std::shared_ptr<testkit::Recording<AsyncValue<int>>> log;
        if (listened)
            log = tc.record(search);
        else
            tc->read(search);

        if (cause == u"invalidate"_s)
            tc->invalidate(search);
        else
            tc->notifier(query).increment();
        QCOMPARE(cleanups, 1);  // the old build is over at once, read or not
        // Without a listener the new build waits for the next read, so there is still one gate;
        // that read adds the second. With a listener the second build has already begun.
        if (!listened) {
            QCOMPARE(int(answers.gates.size()), 1);  // nobody needs the new one yet
            QVERIFY(tc->read(search).isLoading());
        }
        QCOMPARE(int(answers.gates.size()), 2);
        // 100 belongs to the ended build: arriving first it must leave the loader loading, and
        // arriving last it must not replace 200.
        if (oldAnswersFirst) {
            QVERIFY(answers.open(0, 100));
            QVERIFY(tc->read(search).isLoading());
            QVERIFY(answers.open(1, 200));
        } else {
            QVERIFY(answers.open(1, 200));
            QVERIFY(answers.open(0, 100));
        }
        QCOMPARE(tc->read(search).value(), 200);
        // Checks the whole history, since 100 shown for a moment and then replaced would escape
        // the comparison above.
        if (log)
            for (const auto& v : log->values) QVERIFY(!v.hasValue() || v.value() == 200);
    }

    void aDisposedLoadersLateAnswerGoesNowhere() {
        Answers answers;
        int cleanups = 0;
        const FutureProvider<int> loader(AutoDispose, [&](Ref ref) {
            ref.onDispose([&] { ++cleanups; });
            return answers.next();
        });
        testkit::TestContainer tc;
        {
            // The subscription ends with this scope. Nothing listens any more, and settle lets the
            // automatic disposal happen.
            auto sub = tc->listen(loader, [] {});
        }
        tc.settle();
        QVERIFY(!tc->exists(loader));
        QCOMPARE(cleanups, 1);
        QVERIFY(answers.open(0, 1));  // no crash, no node brought back
        QVERIFY(!tc->exists(loader));
    }

    void aRefOutlivingItsBuildIsNotMountedAndRegistersNothing() {
        Answers answers;
        const NotifierProvider<AsyncCounter> other;
        int builds = 0;
        int cleanups = 0;
        int lateCleanups = 0;
        int heard = 0;
        bool mountedAfterAwait = true;
        const FutureProvider<int> loader([&](Ref ref) -> IntTask {
            ++builds;
            ref.onDispose([&] { ++cleanups; });
            // Fixed before the await: when the first build resumes, the second has raised builds
            // to 2, and the comparison would come out false.
            const bool first = builds == 1;
            ApiResult<int> r = co_await answers.next();
            if (first) {
                mountedAfterAwait = ref.mounted();
                // The build this ref belongs to has been replaced, so neither watch nor listen may
                // tie the loader to other.
                ref.watch(other);
                ref.listen(other, [&] { ++heard; });
                ref.onDispose([&] { ++lateCleanups; });
            }
            co_return r;
        });
        testkit::TestContainer tc;
        auto keep = tc->listen(loader, [] {});

        tc->invalidate(loader);
        QCOMPARE(cleanups, 1);  // the superseded build's callbacks ran at once
        QVERIFY(answers.open(0, 1));
        QVERIFY(!mountedAfterAwait);
        QCOMPARE(lateCleanups, 1);  // registered too late: run at once
        // Had either late registration held, this change would have started a third build or
        // raised heard.
        tc->notifier(other).increment();
        QCOMPARE(builds, 2);  // the dead build's watch registered nothing
        QCOMPARE(heard, 0);
        QVERIFY(tc->read(loader).isLoading());  // its answer was dropped
        QVERIFY(answers.open(1, 2));
        QCOMPARE(tc->read(loader).value(), 2);
    }

    void awaitingAnotherLoader() {
        Answers shop;
        int currentBuilds = 0;
        const FutureProvider<int> shopInfo([&](Ref) { return shop.next(); });
        const FutureProvider<QString> current([&](Ref ref) -> QCoro::Task<ApiResult<QString>> {
            ++currentBuilds;
            // Awaiting through ref also makes shopInfo a dependency, so a later change of its
            // answer builds current again.
            const ApiResult<int> info = co_await ref.future(shopInfo);
            if (info.isFailure()) co_return info.failure();
            co_return QString::number(info.data());
        });
        testkit::TestContainer tc;
        auto log = tc.record(current);

        QVERIFY(tc->read(current).isLoading());
        QVERIFY(shop.open(0, 1));
        QCOMPARE(tc->read(current).value(), u"1"_s);
        QCOMPARE(currentBuilds, 1);

        tc->invalidate(shopInfo);  // reloading keeps the answer the dependent has
        QVERIFY(!tc->read(current).isLoading());
        QCOMPARE(currentBuilds, 1);
        QVERIFY(shop.open(1, 2));
        QCOMPARE(tc->read(current).value(), u"2"_s);
        QCOMPARE(currentBuilds, 2);

        tc->invalidate(shopInfo);
        QVERIFY(shop.open(2, 2));  // the same answer: nothing to do
        QCOMPARE(currentBuilds, 2);

        tc->invalidate(shopInfo);
        // The failure builds current once more, which passes it on; its last text, 2, stays beside
        // the error.
        QVERIFY(shop.open(3, ApiFailure::networkFailure()));
        const AsyncValue<QString> v = tc->read(current);
        QVERIFY(v.hasError() && v.hasValue());
        QCOMPARE(v.error().kind, ApiFailureKind::network);
        QCOMPARE(v.value(), u"2"_s);
    }

    // Loaders asked for side by side and awaited one after another: the one not yet awaited may
    // answer first, and its answer must still reach the build.
    void loadersAskedTogetherAnswerInAnyOrder_data() {
        QTest::addColumn<int>("firstToAnswer");
        QTest::newRow("the awaited one first") << 0;
        QTest::newRow("the later one first") << 1;
    }
    void loadersAskedTogetherAnswerInAnyOrder() {
        QFETCH(int, firstToAnswer);
        Answers answers;
        const FutureProviderFamily<int, int> item(AutoDispose, [&](Ref, int) { return answers.next(); });
        const FutureProvider<int> sum(AutoDispose, [&](Ref ref) -> IntTask {
            // Both loads start here, before the first wait, which gives item(1) gate 0 and item(2)
            // gate 1. Asking for the second after co_await a would run them one after the other.
            FutureAwaiter<int> a = ref.future(item(1));
            FutureAwaiter<int> b = ref.future(item(2));
            const ApiResult<int> x = co_await a;
            const ApiResult<int> y = co_await b;
            if (x.isFailure() || y.isFailure()) co_return ApiFailure::networkFailure();
            co_return x.data() * 10 + y.data();
        });
        testkit::TestContainer tc;
        Subscription keep = tc->listen(sum, [] {});
        tc.settle();
        // Gate 0 gets 1 and gate 1 gets 2 in either order: with firstToAnswer 1 the calls are
        // open(1, 2) and then open(0, 1). The sum is 1 * 10 + 2 = 12, while swapped answers would
        // give 21.
        QVERIFY(answers.open(firstToAnswer, firstToAnswer + 1));
        tc.settle();
        QVERIFY(answers.open(1 - firstToAnswer, 2 - firstToAnswer));
        QCOMPARE(tc.waitForSettled(sum).value(), 12);
    }

    void anAwaitedLoaderStaysAliveAndItsDisposalFailsTheWaiter() {
        Answers answers;
        const FutureProviderFamily<int, int> item(AutoDispose, [&](Ref, int) { return answers.next(); });
        // Declared outside the block because destroying the container resumes the second waiter,
        // which still writes its result here.
        std::optional<ApiResult<int>> first;
        std::optional<ApiResult<int>> second;
        {
            testkit::TestContainer tc;
            QCoro::Task<void> a = awaitInto(&tc.container(), item(1), &first);
            tc.settle();
            QVERIFY(tc->exists(item(1)));  // nobody listens, but it is awaited
            QVERIFY(answers.open(0, 5));
            QVERIFY(first && first->isSuccess());
            QCOMPARE(first->data(), 5);
            // The wait was what held the loader; with it over, the next settle disposes of it.
            tc.settle();
            QVERIFY(!tc->exists(item(1)));

            QCoro::Task<void> b = awaitInto(&tc.container(), item(2), &second);
            tc.settle();
            QVERIFY(!second);
        }
        QVERIFY(second && second->isFailure());  // the container went while it waited
        QCOMPARE(second->failure().kind, ApiFailureKind::unknown);
        QVERIFY(answers.open(1, 6));  // a build answering after its container is gone: harmless
    }

    void aCycleClosedAfterAnAwaitIsAnError() {
        int laterBuilds = 0;
        // earlier has to call later, which is declared after it, so the call goes through a
        // function filled in below. It must be set before anything builds, as calling an empty
        // std::function throws.
        std::function<int(Ref)> watchEarlier;
        const FutureProvider<int> earlier([&](Ref ref) -> IntTask {
            // The sleep lets the first build of later finish while earlier is still pending, so
            // the cycle closes only when earlier resumes.
            co_await ref.read(clockProvider).sleep(10);
            co_return watchEarlier(ref);
        });
        const Provider<bool> later([&](Ref ref) {
            ++laterBuilds;
            return ref.watch(earlier).hasValue();
        });
        watchEarlier = [&](Ref ref) { return ref.watch(later) ? 1 : 0; };
        testkit::TestContainer tc;
        auto keep = tc->listen(later, [] {});
        // Must come before the message is logged; the test also fails if the message does not
        // appear.
        QTest::ignoreMessage(QtDebugMsg, "Provider build failed: provider dependency cycle");
        tc.advance(1000);
        const AsyncValue<int> v = tc->read(earlier);
        QVERIFY(v.hasError());
        QCOMPARE(v.error().kind, ApiFailureKind::unknown);
        // The first build saw earlier loading, the second its error; the cycle did not set off
        // further rounds.
        QCOMPARE(laterBuilds, 2);
    }

    void aBuildCanListenToAnotherProvider() {
        const NotifierProvider<AsyncCounter> counter;
        std::vector<int> heard;
        const Provider<int> router([&](Ref ref) {
            ref.listen(counter, [&](const int& v) { heard.push_back(v); });
            return 0;
        });
        testkit::TestContainer tc;
        tc->read(router);
        tc->notifier(counter).increment();
        tc->invalidate(router);
        tc->read(router);  // the old build's listen ended with it
        tc->notifier(counter).increment();
        // 1 came through the first build's listen, 2 through the second's. Had the first one lived
        // on, the list would be 1, 2, 2. The starting 0 is not reported.
        QCOMPARE(heard, (std::vector<int>{1, 2}));
    }
};

BEXLORA_TEST(AsyncLoaderTest)
#include "async_test.moc"
