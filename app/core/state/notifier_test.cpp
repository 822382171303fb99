// Notifiers: methods that set the state, build() running again, async methods and guards.
#include "core/state/notifier.h"
#include "core/state/container.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

using IntTask = QCoro::Task<ApiResult<int>>;

// Exercises notifiers: methods that set the state, builds that follow a watched provider, and
// async work overtaken by a rebuild, a set or disposal. Gates stand in for slow operations: a
// coroutine stops at wait() until the test opens the gate, so the test decides what happens in
// between. The container constructs these notifiers itself, so gates and sources reach them
// through static pointers to test locals, which must be set before the first build or call that
// uses them.
class NotifierCounter : public Notifier<int> {
public:
    void set(int v) { setState(v); }

protected:
    int build(Ref) override { return 0; }
};

struct Shop {
    int id = 0;
    QString name;
    bool operator==(const Shop&) const = default;
};

// Like the selected shop: built from a list, changed by an async method.
class ShopChoice : public Notifier<Shop> {
public:
    // Not owned. build() dereferences it without a check, so it must be set before the provider is
    // first used.
    static inline const NotifierProvider<NotifierCounter>* source = nullptr;
    static inline testkit::Gate<bool>* store = nullptr;
    // Counted per object, so reaching 2 also shows that the rebuild kept the same notifier.
    int builds = 0;

    // Static so that the test can read the result after the notifier has left its container.
    static inline bool wasAlive = false;
    static inline bool wasCurrent = false;

    QCoro::Task<void> select(Shop shop) {
        // Must be taken before the co_await: it remembers the number of the latest build, and a
        // guard taken afterwards would miss a rebuild during the wait. The this-> is needed
        // because the local variable hides the method's name.
        const StateGuard guard = this->guard();
        co_await store->wait();  // the store write
        // Stored before the early return, so the cases that drop the set can be checked too.
        wasAlive = guard.alive();
        wasCurrent = guard.current();
        if (!guard.current()) co_return;
        setState(std::move(shop));
    }

protected:
    Shop build(Ref ref) override {
        ++builds;
        // The watch makes a source change replace the chosen shop: source 3 gives {3, "shop 3"},
        // whatever select() had set.
        const int first = ref.watch(*source);
        return Shop{first, u"shop "_s + QString::number(first)};
    }
};

// Equal when the ids match, whatever the names.
class ById : public Notifier<Shop> {
public:
    void set(Shop s) { setState(std::move(s)); }

protected:
    Shop build(Ref) override { return {}; }
    // Replaces Shop's own ==, which would also compare the names. An update with the same id is
    // dropped whole, so the old name stays.
    bool sameState(const Shop& a, const Shop& b) const override { return a.id == b.id; }
};

class Items : public AsyncNotifier<int> {
public:
    // Read each time build() runs, so a test can give the next build another gate.
    static inline testkit::Gate<ApiResult<int>>* answer = nullptr;
    void add(int n) {
        // Does nothing when there is no loaded value to add to.
        if (const int* v = state().valueIf()) setData(*v + n);
    }
    // Unlike add(), needs no earlier value, so it also works while a build is awaiting.
    void replace(int v) { setData(v); }

protected:
    IntTask build(Ref) override { co_return co_await answer->wait(); }
};

class Balance : public Notifier<int> {
public:
    // The family passes its key here, once per instance.
    explicit Balance(int clientId) : clientId_(clientId) {}
    void deposit(int n) { setState(state() + n); }

protected:
    // Derived from the key alone: client 2 starts at 200, client 3 at 300.
    int build(Ref) override { return clientId_ * 100; }

private:
    int clientId_;
};

// Changes only the starting value; set() is inherited.
class FakeCounter : public NotifierCounter {
protected:
    int build(Ref) override { return 42; }
};

}  // namespace

class NotifierTest : public QObject {
    Q_OBJECT
private slots:
    void methodsNotifyOncePerChange() {
        const NotifierProvider<NotifierCounter> counter;
        const NotifierProvider<ById> shop;
        testkit::TestContainer tc;
        auto counts = tc.record(counter);
        auto shops = tc.record(shop);
        auto& c = tc->notifier(counter);
        c.set(1);
        c.set(1);
        c.set(2);
        QCOMPARE(counts->values, (std::vector<int>{1, 2}));
        QCOMPARE(c.state(), 2);

        // The id goes from 0 to 1, which is the one recorded change.
        tc->notifier(shop).set({1, u"a"_s});
        tc->notifier(shop).set({1, u"renamed"_s});  // the same by its own equality
        QCOMPARE(shops->count(), 1);
        QCOMPARE(tc->read(shop).name, u"a"_s);
    }

    void buildRunsAgainWhenWhatItWatchesChanges() {
        const NotifierProvider<NotifierCounter> source;
        testkit::Gate<bool> store;
        ShopChoice::source = &source;
        ShopChoice::store = &store;
        const NotifierProvider<ShopChoice> choice;
        testkit::TestContainer tc;
        auto log = tc.record(choice);

        ShopChoice& notifier = tc->notifier(choice);
        // The recording listens to choice, so its second build runs inside this call. Setting 3
        // again is an equal state and triggers nothing.
        tc->notifier(source).set(3);
        QCOMPARE(&tc->notifier(choice), &notifier);  // the same object, built again
        QCOMPARE(notifier.builds, 2);
        QCOMPARE(tc->read(choice).id, 3);
        tc->notifier(source).set(3);
        QCOMPARE(notifier.builds, 2);
        QCOMPARE(log->count(), 1);
    }

    void anAsyncMethodDropsItsSetWhenBuildRanAgain_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<int>("expectedId");
        QTest::newRow("nothing") << u"nothing"_s << 9;
        QTest::newRow("build ran again") << u"rebuild"_s << 5;
        // -1 means there is no state to compare afterwards.
        QTest::newRow("provider disposed") << u"dispose"_s << -1;
    }
    void anAsyncMethodDropsItsSetWhenBuildRanAgain() {
        QFETCH(QString, meanwhile);
        QFETCH(int, expectedId);
        const NotifierProvider<NotifierCounter> source;
        testkit::Gate<bool> store;
        ShopChoice::source = &source;
        ShopChoice::store = &store;
        // AutoDispose lets the provider go once its last listener closes, which the dispose row
        // depends on.
        const NotifierProvider<ShopChoice> choice(AutoDispose);
        testkit::TestContainer tc;
        Subscription sub = tc->listen(choice, [] {});

        // Runs as far as the gate, so the guard is taken before the meanwhile step.
        QCoro::Task<void> selecting = tc->notifier(choice).select(Shop{9, u"nine"_s});
        if (meanwhile == u"rebuild"_s) {
            // The rebuild yields id 5 and outdates the guard, so the 9 is dropped later.
            tc->notifier(source).set(5);
        } else if (meanwhile == u"dispose"_s) {
            sub.close();
            tc.settle();
            QVERIFY(!tc->exists(choice));  // the guard keeps the object itself alive
        }
        // Opening the gate resumes select() and lets it finish within this call.
        store.open(true);
        QVERIFY(selecting.isReady());
        // After a rebuild the guard is alive but not current; after disposal it is neither.
        QCOMPARE(ShopChoice::wasAlive, meanwhile != u"dispose"_s);
        QCOMPARE(ShopChoice::wasCurrent, meanwhile == u"nothing"_s);
        // Skipped after disposal, where a read would build the provider afresh.
        if (expectedId >= 0) QCOMPARE(tc->read(choice).id, expectedId);
    }

    void anAsyncNotifierLoadsAndItsMethodsSetTheState() {
        testkit::Gate<ApiResult<int>> first;
        testkit::Gate<ApiResult<int>> second;
        // Set before recording, which starts the first build and its wait.
        Items::answer = &first;
        const AsyncNotifierProvider<Items> items;
        testkit::TestContainer tc;
        auto log = tc.record(items);
        QVERIFY(tc->read(items).isLoading());
        first.open(10);
        tc->notifier(items).add(5);
        QCOMPARE(tc->read(items).value(), 15);

        // A set while a build is still awaiting wins over that build's answer.
        Items::answer = &second;
        // The gate is swapped first because the new build picks it up as it starts.
        tc->invalidate(items);
        QVERIFY(tc->read(items).isReloading());
        tc->notifier(items).replace(99);
        // The answer 1 arrives after replace(99) and is dropped.
        second.open(1);
        QCOMPARE(tc->read(items).value(), 99);
        QCOMPARE(log->last().value(), 99);
        // Keeps the static from pointing at a local gate after the test returns.
        Items::answer = nullptr;
    }

    void aFamilysNotifierIsMadeFromItsKey() {
        const NotifierProviderFamily<Balance, int> balance;
        testkit::TestContainer tc;
        QCOMPARE(tc->read(balance(2)), 200);
        // balance(2) makes a new handle each time, but equal keys lead to the same instance: 200 +
        // 5 = 205. Key 3 is untouched.
        tc->notifier(balance(2)).deposit(5);
        QCOMPARE(tc->read(balance(2)), 205);
        QCOMPARE(tc->read(balance(3)), 300);
    }

    void aNotifierCanBeReplacedByASubclass() {
        const NotifierProvider<NotifierCounter> counter;
        testkit::TestContainer tc({counter.overrideWith([] { return std::make_unique<FakeCounter>(); })});
        QCOMPARE(tc->read(counter), 42);
        // The replacement is still reached as a NotifierCounter, and a set overrides its built 42.
        tc->notifier(counter).set(1);
        QCOMPARE(tc->read(counter), 1);
    }
};

BEXLORA_TEST(NotifierTest)
#include "notifier_test.moc"
