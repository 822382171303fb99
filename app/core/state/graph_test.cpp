// The sync graph: watch/read/select, lazy and eager rebuilds, equality, overrides, services.
#include "core/state/container.h"
#include "core/state/notifier.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// Exercises the provider container with small graphs made inside each test: a notifier at the
// root, providers that watch it, and counters captured by reference that show which builds ran. A
// test changes the root through its notifier, then checks values, build counts and recorded
// notifications. Recording a provider gives it a listener, which turns its rebuilds from on-demand
// into immediate, so whether a test records or only reads decides which path it covers. Tracker
// plays the same part for services, logging its creation and destruction.
class GraphCounter : public Notifier<int> {
public:
    void set(int v) { setState(v); }
    // Needs a build to have run, because state() throws before the first one.
    void increment() { setState(state() + 1); }

protected:
    // Watches nothing, so changes elsewhere in the graph never reset a value that was set.
    int build(Ref) override { return 0; }
};

// The defaulted equality compares all three fields, so a new name alone is a new Profile, while a
// selection of id or signedIn stays equal.
struct Profile {
    bool signedIn = false;
    int id = 0;
    QString name;
    bool operator==(const Profile&) const = default;
};

class ProfileController : public Notifier<Profile> {
public:
    void set(Profile p) { setState(std::move(p)); }

protected:
    Profile build(Ref) override { return {}; }
};

// No operator==: every new value counts as a change.
struct Opaque {
    int v = 0;
};

// Neither copyable nor movable, like the REST client.
class Tracker {
public:
    // The log line uses name_ because the name parameter has already been moved from.
    Tracker(QStringList& log, QString name) : log_(log), name_(std::move(name)) { log_ << u"+"_s + name_; }
    ~Tracker() { log_ << u"-"_s + name_; }
    Tracker(const Tracker&) = delete;
    Tracker& operator=(const Tracker&) = delete;
    QString name() const { return name_; }

private:
    // Not owned: the list must outlive the tracker, whose destructor still writes to it. Tests
    // therefore declare the log before the container.
    QStringList& log_;
    QString name_;
};

}  // namespace

// Qt Test runs the private slots as test functions. Q_OBJECT in a .cpp file needs the .moc include
// at the end.
class GraphTest : public QObject {
    Q_OBJECT
private slots:
    void watchRebuildsLazilyWhenNobodyListens() {
        int builds = 0;
        const NotifierProvider<GraphCounter> counter;
        const Provider<int> tenfold([&](Ref ref) {
            ++builds;
            return 10 * ref.watch(counter);
        });
        testkit::TestContainer tc;

        QCOMPARE(tc->read(tenfold), 0);
        // With no listener, both increments only leave tenfold out of date. The next read builds
        // once for the two of them: 10 * 2 = 20.
        tc->notifier(counter).increment();
        tc->notifier(counter).increment();
        QCOMPARE(builds, 1);  // nobody needs it yet
        QCOMPARE(tc->read(tenfold), 20);
        QCOMPARE(builds, 2);
        // Nothing changed since the last read, so the stored value is returned without a build.
        QCOMPARE(tc->read(tenfold), 20);
        QCOMPARE(builds, 2);
    }

    void watchRebuildsAtOnceWhenSomeoneListens() {
        int builds = 0;
        const NotifierProvider<GraphCounter> counter;
        const Provider<int> tenfold([&](Ref ref) {
            ++builds;
            return 10 * ref.watch(counter);
        });
        const Provider<QString> label([&](Ref ref) { return QString::number(ref.watch(tenfold)); });
        testkit::TestContainer tc;

        // Recording builds label, which builds tenfold through its watch, so builds is already 1
        // here. That first value is not recorded.
        auto labels = tc.record(label);
        tc->notifier(counter).increment();
        QCOMPARE(builds, 2);  // rebuilt before increment() returned, through the listened label
        QCOMPARE(labels->values, (std::vector<QString>{u"10"_s}));
        // Without label's listener nothing needs tenfold at once, so the next increment waits for
        // the read, which gives 10 * 2 = 20.
        labels->subscription.close();
        tc->notifier(counter).increment();
        QCOMPARE(builds, 2);  // lazy again
        QCOMPARE(tc->read(label), u"20"_s);
    }

    void readTakesNoDependency() {
        int builds = 0;
        const NotifierProvider<GraphCounter> counter;
        const Provider<int> snapshot([&](Ref ref) {
            ++builds;
            // read() takes the value of the moment and registers nothing, so set(5) reaches
            // neither the stored 0 nor the listener.
            return ref.read(counter);
        });
        testkit::TestContainer tc;
        auto log = tc.record(snapshot);
        tc->notifier(counter).set(5);
        QCOMPARE(tc->read(snapshot), 0);
        QCOMPARE(builds, 1);
        QCOMPARE(log->count(), 0);
    }

    void selectRebuildsOnlyWhenTheProjectionChanges() {
        int builds = 0;
        const NotifierProvider<ProfileController> profile;
        const Provider<bool> signedIn([&](Ref ref) {
            ++builds;
            // The dependency is on the selected field alone: the provider is rebuilt when signedIn
            // differs, not when the profile does.
            return ref.watch(profile.select(&Profile::signedIn));
        });
        testkit::TestContainer tc;
        auto watched = tc.record(signedIn);
        auto selected = tc.record(profile.select([](const Profile& p) { return p.id; }));

        auto& controller = tc->notifier(profile);
        // Only the name differs from the default profile, so both projections stay equal and
        // nothing runs.
        controller.set({false, 0, u"Ali"_s});
        QCOMPARE(builds, 1);
        // Changes both projections: signedIn becomes true, which is the second build, and id goes
        // from 0 to 7. The next set changes only the name, and the last only the id, to 8.
        controller.set({true, 7, u"Ali"_s});
        controller.set({true, 7, u"Vali"_s});
        controller.set({true, 8, u"Vali"_s});
        QCOMPARE(builds, 2);
        QCOMPARE(watched->values, (std::vector<bool>{true}));
        QCOMPARE(selected->values, (std::vector<int>{7, 8}));
        QCOMPARE(tc->read(profile.select(&Profile::name)), u"Vali"_s);
    }

    void equalValuesNotifyNobody() {
        const NotifierProvider<GraphCounter> counter;
        int parityBuilds = 0;
        int dependentBuilds = 0;
        const Provider<int> parity([&](Ref ref) {
            ++parityBuilds;
            return ref.watch(counter) % 2;
        });
        const Provider<QString> text([&](Ref ref) {
            ++dependentBuilds;
            return ref.watch(parity) ? u"odd"_s : u"even"_s;
        });
        const Provider<Opaque> opaque([&](Ref ref) { return Opaque{ref.watch(counter) % 2}; });
        // Equal when the value has the same sign.
        const Provider<int> sign([&](Ref ref) { return ref.watch(counter) - 1; },
                                 [](const int& a, const int& b) { return (a < 0) == (b < 0); });
        testkit::TestContainer tc;
        // Each recording builds its provider once, so parityBuilds and dependentBuilds both start
        // at 1 before the first set.
        auto counts = tc.record(counter);
        auto texts = tc.record(text);
        auto opaques = tc.record(opaque);
        auto signs = tc.record(sign);

        tc->notifier(counter).set(0);  // the same state: nobody hears of it
        QCOMPARE(counts->count(), 0);
        tc->notifier(counter).set(2);  // parity rebuilds to an equal value: its dependent stays
        QCOMPARE(parityBuilds, 2);
        QCOMPARE(dependentBuilds, 1);
        QCOMPARE(texts->count(), 0);
        QCOMPARE(opaques->count(), 1);  // no operator==: always a change
        QCOMPARE(signs->count(), 1);    // -1 -> 1
        tc->notifier(counter).set(4);
        QCOMPARE(signs->count(), 1);  // 1 -> 3: same sign
        QCOMPARE(counts->values, (std::vector<int>{2, 4}));
    }

    // Nobody listens here, so the decision falls at read time: parity is brought up to date first,
    // and outer is built again only if parity's value differs.
    void aDependencyRebuiltToAnEqualValueSparesItsWatchersOnRead() {
        const NotifierProvider<GraphCounter> counter;
        int builds = 0;
        const Provider<int> parity([&](Ref ref) { return ref.watch(counter) % 2; });
        const Provider<int> outer([&](Ref ref) {
            ++builds;
            return ref.watch(parity) + 100;
        });
        testkit::TestContainer tc;
        QCOMPARE(tc->read(outer), 100);
        // 2 % 2 is 0, as before, so outer keeps its 100. Setting 3 makes parity 1, and outer is
        // built again to 101.
        tc->notifier(counter).set(2);
        QCOMPARE(tc->read(outer), 100);
        QCOMPARE(builds, 1);
        tc->notifier(counter).set(3);
        QCOMPARE(tc->read(outer), 101);
        QCOMPARE(builds, 2);
    }

    void aCycleIsAnError() {
        // Declared empty so that first can capture it by reference. It can be filled in only after
        // other exists, which closes the loop first, other, first.
        std::function<int(Ref)> second;
        const Provider<int> first([&](Ref ref) { return second(ref); });
        const Provider<int> other([&](Ref ref) { return ref.watch(first) + 1; });
        // Must be assigned before the read, since calling an empty std::function throws
        // std::bad_function_call instead of the cycle error.
        second = [&](Ref ref) { return ref.watch(other) + 1; };
        testkit::TestContainer tc;
        // Both builds on the cycle fail.
        QTest::ignoreMessage(QtDebugMsg, "Provider build failed: provider dependency cycle");
        // Each ignoreMessage() call accounts for one message, so two failing builds need two
        // calls.
        QTest::ignoreMessage(QtDebugMsg, "Provider build failed: provider dependency cycle");
        QVERIFY_THROWS_EXCEPTION(std::logic_error, tc->read(first));
    }

    void aThrowingBuildRethrowsToItsReaders() {
        const NotifierProvider<GraphCounter> counter;
        const Provider<int> picky([&](Ref ref) {
            // The watch comes before the throw, so the dependency is known even when the build
            // fails, and a later change of the counter leads to a new attempt.
            const int v = ref.watch(counter);
            if (v == 1) throw std::runtime_error("one is not allowed");
            return v;
        });
        testkit::TestContainer tc;
        QCOMPARE(tc->read(picky), 0);
        tc->notifier(counter).set(1);
        // Expected just before the read, because without a listener set(1) runs no build and so
        // logs nothing.
        QTest::ignoreMessage(QtDebugMsg, "Provider build failed: one is not allowed");
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, tc->read(picky));
        tc->notifier(counter).set(2);
        QCOMPARE(tc->read(picky), 2);
    }

    void overridesReplaceProvidersBeforeFirstUse() {
        const Provider<int> base([](Ref) { return 1; });
        const Provider<int> derived([&](Ref ref) { return ref.watch(base) * 2; });
        const ProviderFamily<QString, int> label([](Ref, int id) { return u"item "_s + QString::number(id); });
        const FutureProvider<int> remote(
            [](Ref) -> QCoro::Task<ApiResult<int>> { co_return ApiFailure::networkFailure(); });

        // Overrides work at several levels: a plain value, a whole family, and one instance of
        // that family. The instance override wins for key 7, while key 1 falls to the family's.
        testkit::TestContainer tc({
            base.overrideWithValue(21),
            label.overrideWith([](Ref, int id) { return u"#"_s + QString::number(id); }),
            label(7).overrideWithValue(u"seven"_s),
            remote.overrideWithValue(5),
        });
        // derived is not overridden itself; it watches the replaced base, so 21 * 2 = 42.
        QCOMPARE(tc->read(derived), 42);
        QCOMPARE(tc->read(label(1)), u"#1"_s);
        QCOMPARE(tc->read(label(7)), u"seven"_s);
        // The override makes the value available at once, and the failing task is not what the
        // reader sees.
        QCOMPARE(tc->read(remote).value(), 5);
        QVERIFY(!tc->addOverride(base.overrideWithValue(3)));  // already built: refused
        QCOMPARE(tc->read(derived), 42);

        const Provider<int> late([](Ref) { return 1; });
        // Accepted although the container is already in use, because late itself has not been
        // built yet.
        QVERIFY(tc->addOverride(late.overrideWithValue(2)));
        QCOMPARE(tc->read(late), 2);
    }

    void servicesAreCreatedLazilyAndDestroyedLastNewestFirst() {
        QStringList log;
        const ServiceProvider<Tracker> store([&](Ref) { return std::make_unique<Tracker>(log, u"store"_s); });
        const ServiceProvider<Tracker> api([&](Ref ref) {
            Tracker& s = ref.read(store);  // built first, so destroyed after the client
            return std::make_unique<Tracker>(log, u"api on "_s + s.name());
        });
        const Provider<QString> user([&](Ref ref) {
            Tracker& client = ref.watch(api);
            // The callback uses a reference to the service, so it relies on providers being
            // disposed before any service is destroyed.
            ref.onDispose([&log, &client] { log << u"user disposed, api still "_s + client.name(); });
            return client.name();
        });
        {
            // The inner block ends the container's life before the full log is compared.
            testkit::TestContainer tc;
            QVERIFY(log.isEmpty());
            QCOMPARE(tc->read(user), u"api on store"_s);
            // Compares addresses: repeated reads must return the same object, not an equal one.
            QCOMPARE(&tc->read(api), &tc->read(api));
            tc->invalidate(api);  // a service is never rebuilt
            QCOMPARE(log, (QStringList{u"+store"_s, u"+api on store"_s}));
        }
        // Creation runs store, then api. Teardown disposes user first, then destroys api before
        // the store it was built on.
        QCOMPARE(log, (QStringList{u"+store"_s, u"+api on store"_s, u"user disposed, api still api on store"_s,
                                   u"-api on store"_s, u"-store"_s}));
    }

    void aServiceCanBeATestInstance() {
        QStringList log;
        // Declared outside the container's block because the container only borrows it, so it must
        // live longer.
        Tracker fake(log, u"fake"_s);
        const ServiceProvider<Tracker> api([&](Ref) { return std::make_unique<Tracker>(log, u"real"_s); });
        {
            testkit::TestContainer tc({api.overrideWithInstance(fake)});
            QCOMPARE(&tc->read(api), &fake);
        }
        // fake is still alive at this point, so a "-fake" entry could only come from the container
        // destroying it. The absence of "+real" shows that the factory did not run.
        QCOMPARE(log, (QStringList{u"+fake"_s}));  // not created, not destroyed by the container
    }

    void clockProviderIsTheContainersClock() {
        const Provider<qint64> startedAt([](Ref ref) { return ref.read(clockProvider).nowMs(); });
        testkit::TestContainer tc;
        // Set before startedAt is first read: its build uses read(), so a later change of the time
        // would not reach it.
        tc.clock().setNowMs(5'000);
        // The cast makes both sides Clock pointers, so the base object's address is what gets
        // compared.
        QCOMPARE(&tc->read(clockProvider), static_cast<Clock*>(&tc.clock()));
        QCOMPARE(tc->read(startedAt), 5'000);
    }
};

BEXLORA_TEST(GraphTest)
#include "graph_test.moc"
