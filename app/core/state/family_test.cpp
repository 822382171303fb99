// Families and auto-dispose: what keeps an instance alive, and what its disposal does.
#include "core/state/container.h"
#include "core/state/notifier.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

using IntTask = QCoro::Task<ApiResult<int>>;

// A key without qHash: hashed with std::hash.
struct Period {
    int year = 0;
    int month = 0;
    bool operator==(const Period&) const = default;
};

}  // namespace

// The unnamed namespace is closed around this because a specialisation of a std template can't be
// declared inside it. It must also come before the first use of a family keyed by Period, which
// would otherwise need a hash that isn't there yet.
template <>
struct std::hash<Period> {
    // Months stay below 100, so each period gets its own number: 2024 and 3 give 202403, the next
    // month 202404.
    std::size_t operator()(const Period& p) const noexcept { return std::hash<int>{}(p.year * 100 + p.month); }
};

namespace {

// The one thing that keeps the instance alive in a row of anInstanceLivesWhileSomethingHoldsIt.
enum class Holder { listener, watcher, waiter, keepAlive };

// The provider is taken by value, so the coroutine frame owns its copy and the caller may pass a
// temporary such as item(7). The container and the flag are only pointed to and must outlive the
// wait.
QCoro::Task<void> awaitOnce(ProviderContainer* c, FutureProvider<int> p, bool* done) {
    co_await c->future(p);
    *done = true;
}

}  // namespace

Q_DECLARE_METATYPE(Holder)

class FamilyAutoDisposeTest : public QObject {
    Q_OBJECT
private slots:
    void instancesAreKeyedByValue() {
        QStringList built;
        const ProviderFamily<QString, int> byId([&](Ref, int id) {
            built << QString::number(id);
            return u"client "_s + QString::number(id);
        });
        const ProviderFamily<QString, QString> byName([](Ref, QString name) { return name.toUpper(); });
        const ProviderFamily<int, Period> byPeriod([](Ref, Period p) { return p.year * 12 + p.month; });
        testkit::TestContainer tc;

        QCOMPARE(tc->read(byId(1)), u"client 1"_s);
        QCOMPARE(tc->read(byId(2)), u"client 2"_s);
        // byId(1) makes a new provider object, but its equal key finds the existing instance, so
        // built stays at two entries.
        QCOMPARE(tc->read(byId(1)), u"client 1"_s);
        QCOMPARE(built, (QStringList{u"1"_s, u"2"_s}));
        QCOMPARE(tc->read(byName(u"abc"_s)), u"ABC"_s);
        QCOMPARE(tc->read(byPeriod(Period{2024, 3})), 2024 * 12 + 3);
        QVERIFY(tc->exists(byPeriod(Period{2024, 3})));
        // Asking whether an instance exists must not build it: this key differs only in the month
        // and was never read.
        QVERIFY(!tc->exists(byPeriod(Period{2024, 4})));
    }

    void invalidateOneInstanceOrTheWholeFamily() {
        QStringList built;
        const ProviderFamily<int, int> item([&](Ref, int id) {
            built << QString::number(id);
            return id;
        });
        testkit::TestContainer tc;
        // With listeners, invalidate rebuilds at once, so built can be checked right after it.
        // Without them the rebuild would wait for the next read.
        auto a = tc->listen(item(1), [] {});
        auto b = tc->listen(item(2), [] {});
        tc->invalidate(item(2));
        QCOMPARE(built, (QStringList{u"1"_s, u"2"_s, u"2"_s}));
        tc->invalidate(item);
        // Sorted because the order in which a family's instances are rebuilt is not part of the
        // test. Two first builds, one single rebuild and one rebuild of both make five entries.
        built.sort();
        QCOMPARE(built, (QStringList{u"1"_s, u"1"_s, u"2"_s, u"2"_s, u"2"_s}));
    }

    void anUnusedInstanceIsDisposedAtTheNextTurnOfTheEventLoop() {
        // Declared before the container, because the instance built by the last read is disposed
        // only when the container goes, and its callback still writes here.
        QStringList log;
        const ProviderFamily<int, int> item(AutoDispose, [&](Ref ref, int id) {
            log << u"build "_s + QString::number(id);
            ref.onDispose([&log, id] { log << u"dispose "_s + QString::number(id); });
            return id * 10;
        });
        testkit::TestContainer tc;

        QCOMPARE(tc->read(item(1)), 10);  // a plain read is not lost before the caller uses it
        QVERIFY(tc->exists(item(1)));
        tc.settle();
        QVERIFY(!tc->exists(item(1)));
        QCOMPARE(log, (QStringList{u"build 1"_s, u"dispose 1"_s}));
        QCOMPARE(tc->read(item(1)), 10);  // built afresh
        QCOMPARE(log.size(), 3);
    }

    void anInstanceLivesWhileSomethingHoldsIt_data() {
        QTest::addColumn<Holder>("holder");
        QTest::newRow("a listener") << Holder::listener;
        QTest::newRow("a listened provider watching it") << Holder::watcher;
        QTest::newRow("a waiter") << Holder::waiter;
        QTest::newRow("a keep-alive link") << Holder::keepAlive;
    }
    void anInstanceLivesWhileSomethingHoldsIt() {
        QFETCH(Holder, holder);
        // Keeps the build unfinished until open(), so the instance is held while its value is
        // still loading.
        testkit::Gate<ApiResult<int>> answer;
        int cleanups = 0;
        KeepAliveLink link;
        const FutureProviderFamily<int, int> item(AutoDispose, [&](Ref ref, int) -> IntTask {
            ref.onDispose([&] { ++cleanups; });
            // The link is moved out of the build, so it holds the instance until the test closes
            // it.
            if (holder == Holder::keepAlive) link = ref.keepAlive();
            co_return co_await answer.wait();
        });
        // Only the watcher row builds this; in the other rows it never exists, which the check at
        // the end allows for.
        const Provider<bool> page(AutoDispose, [&](Ref ref) { return ref.watch(item(7)).hasValue(); });
        testkit::TestContainer tc;

        Subscription sub;
        bool awaited = false;
        std::optional<QCoro::Task<void>> waiting;
        switch (holder) {
        case Holder::listener: sub = tc->listen(item(7), [] {}); break;
        case Holder::watcher: sub = tc->listen(page, [] {}); break;
        case Holder::waiter: waiting.emplace(awaitOnce(&tc.container(), item(7), &awaited)); break;
        // The read alone would not hold the instance past settle(); the link taken during the
        // build does.
        case Holder::keepAlive: tc->read(item(7)); break;
        }
        tc.settle();
        QVERIFY(tc->exists(item(7)));
        QCOMPARE(cleanups, 0);

        // Let go: the listener ends, the waiter is answered, the link closes.
        sub.close();
        answer.open(1);
        link.close();
        // Checked before settle(): opening the gate must already have carried the waiter to its
        // end. The other rows pass without a check.
        QVERIFY(holder != Holder::waiter || awaited);
        tc.settle();
        QVERIFY(!tc->exists(item(7)));
        QVERIFY(!tc->exists(page));
        QCOMPARE(cleanups, 1);
    }

    void aRebuildOfTheWatcherKeepsWhatItStillWatches() {
        int builds = 0;
        const Provider<int> shared(AutoDispose, [&](Ref) { return ++builds; });
        const ProviderFamily<int, int> view([&](Ref ref, int k) { return ref.watch(shared) + k; });
        testkit::TestContainer tc;
        auto sub = tc->listen(view(1), [] {});
        // The rebuild gives up the old watch on shared and takes it again. As disposal waits for
        // the next turn, shared is watched again by then and is built only once.
        tc->invalidate(view(1));
        tc.settle();
        QVERIFY(tc->exists(shared));
        QCOMPARE(builds, 1);
    }

    void disposalCascadesThroughAutoDisposeDependencies() {
        QStringList log;
        const Provider<int> inner(AutoDispose, [&](Ref ref) {
            ref.onDispose([&] { log << u"inner"_s; });
            return 1;
        });
        const Provider<int> plain([&](Ref ref) { return ref.watch(inner); });
        const Provider<int> outer(AutoDispose, [&](Ref ref) {
            ref.onDispose([&] { log << u"outer"_s; });
            return ref.watch(inner) + 1;
        });
        testkit::TestContainer tc;
        {
            auto sub = tc->listen(outer, [] {});
        }
        // One settle() covers the whole chain: outer goes first, which leaves inner without a
        // watcher, so it follows.
        tc.settle();
        QCOMPARE(log, (QStringList{u"outer"_s, u"inner"_s}));

        log.clear();
        tc->read(plain);  // a provider without auto-dispose keeps what it watches
        tc.settle();
        QVERIFY(tc->exists(inner));
        QVERIFY(log.isEmpty());
    }

    void plainFamilyInstancesLiveAsLongAsTheContainer() {
        int cleanups = 0;
        const ProviderFamily<int, int> item([&](Ref ref, int id) {
            ref.onDispose([&] { ++cleanups; });
            return id;
        });
        {
            // The container has its own block so that cleanups can be read after its destruction,
            // the only thing here that disposes the instance.
            testkit::TestContainer tc;
            {
                auto sub = tc->listen(item(1), [] {});
            }
            tc.settle();
            QVERIFY(tc->exists(item(1)));
            QCOMPARE(cleanups, 0);
        }
        QCOMPARE(cleanups, 1);
    }
};

BEXLORA_TEST(FamilyAutoDisposeTest)
#include "family_test.moc"
