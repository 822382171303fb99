// Work raised inside a build or a notification waits for it; listeners run over a snapshot.
#include "core/state/container.h"
#include "core/state/notifier.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// Starts at 0, and a value equal to the old one notifies nobody, so the tests set nonzero values
// to make sure that listeners run.
class QueueCounter : public Notifier<int> {
public:
    void set(int v) { setState(v); }

protected:
    int build(Ref) override { return 0; }
};

}  // namespace

// QtTest runs each private slot as a test. Every test makes its own container and local providers,
// so nothing carries over between them, and the order of effects is read from a log the callbacks
// append to.
class QueuedEffectsTest : public QObject {
    Q_OBJECT
private slots:
    void anInvalidationInsideABuildWaitsForIt() {
        QStringList log;
        const Provider<int> target([&](Ref) {
            log << u"target built"_s;
            return 1;
        });
        const Provider<int> builder([&](Ref ref) {
            log << u"builder starts"_s;
            // Invalidates through both routes, the Ref and its container. The two requests end in
            // a single rebuild, since the log expects "target built" once.
            ref.invalidate(target);
            ref.container().invalidate(target);
            log << u"builder ends"_s;
            return 2;
        });
        testkit::TestContainer tc;
        // A listener makes target needed, so its invalidation rebuilds it without waiting for a
        // read. Without this subscription "target built" would be missing at the end.
        auto keep = tc->listen(target, [] {});
        // Drops the entry from the first build, which listening caused.
        log.clear();
        tc->read(builder);
        QCOMPARE(log, (QStringList{u"builder starts"_s, u"builder ends"_s, u"target built"_s}));
    }

    void aSetInsideABuildWaitsForIt() {
        const NotifierProvider<QueueCounter> counter;
        int seenInBuild = -1;
        const Provider<int> builder([&](Ref ref) {
            ref.notifier(counter).set(5);
            // The set(5) above is still queued, so this reads the 0 from the notifier's build; 5
            // shows only once the builder has returned.
            seenInBuild = ref.read(counter);
            return 0;
        });
        testkit::TestContainer tc;
        tc->read(builder);
        QCOMPARE(seenInBuild, 0);
        QCOMPARE(tc->read(counter), 5);
    }

    void anInvalidationInsideAListenerWaitsForTheNotification() {
        QStringList log;
        const NotifierProvider<QueueCounter> counter;
        const Provider<int> other([&](Ref) {
            log << u"other built"_s;
            return 0;
        });
        testkit::TestContainer tc;
        // Keeps other in demand, so that it is rebuilt when the notification ends and not on some
        // later read.
        auto keep = tc->listen(other, [] {});
        auto first = tc->listen(counter, [&] {
            log << u"first listener"_s;
            tc->invalidate(other);
        });
        auto second = tc->listen(counter, [&] { log << u"second listener"_s; });
        log.clear();
        tc->notifier(counter).set(1);
        QCOMPARE(log, (QStringList{u"first listener"_s, u"second listener"_s, u"other built"_s}));
    }

    void listenersMayChangeTheListenersWhileNotified_data() {
        // The action is what b does when called; calls is who hears the first change, nextCalls
        // who hears the second.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("nextCalls");
        const QStringList all{u"a"_s, u"b"_s, u"c"_s};
        QTest::newRow("b closes itself") << u"close self"_s << all << QStringList{u"a"_s, u"c"_s};
        // The snapshot still holds c, but a closed entry is skipped when its turn comes, so c is
        // missing from the first round too.
        QTest::newRow("b closes a later one")
            << u"close later"_s << QStringList{u"a"_s, u"b"_s} << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("b closes an earlier one") << u"close earlier"_s << all << QStringList{u"b"_s, u"c"_s};
        // A listener added during a round is not in its snapshot, so "new" is heard from the
        // second change on.
        QTest::newRow("b listens anew") << u"listen"_s << all << QStringList{u"a"_s, u"b"_s, u"c"_s, u"new"_s};
        QTest::newRow("b ends the page") << u"clear all"_s << QStringList{u"a"_s, u"b"_s} << QStringList{};
    }
    void listenersMayChangeTheListenersWhileNotified() {
        QFETCH(QString, action);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, nextCalls);
        const NotifierProvider<QueueCounter> counter;
        testkit::TestContainer tc;
        QStringList heard;
        // Held by pointer so that b's callback can destroy the whole holder in the middle of a
        // notification.
        auto page = std::make_unique<Subscriptions>();
        // Declared ahead of the callbacks, which capture them by reference: b's callback uses c
        // before c is assigned.
        Subscription a, b, c, added;
        a = tc->listen(counter, [&] { heard << u"a"_s; });
        b = tc->listen(counter, [&] {
            heard << u"b"_s;
            if (action == u"close self"_s) b.close();
            if (action == u"close later"_s) c.close();
            if (action == u"close earlier"_s) a.close();
            // b runs again in the second round; the isActive() check keeps it from subscribing
            // anew then.
            if (action == u"listen"_s && !added.isActive()) added = tc->listen(counter, [&] { heard << u"new"_s; });
            // This also ends b's own subscription while its callback is running.
            if (action == u"clear all"_s) page.reset();
        });
        c = tc->listen(counter, [&] { heard << u"c"_s; });
        if (action == u"clear all"_s) {
            *page += std::move(a);
            *page += std::move(b);
            *page += std::move(c);
        }

        tc->notifier(counter).set(1);
        QCOMPARE(heard, calls);
        heard.clear();
        tc->notifier(counter).set(2);
        QCOMPARE(heard, nextCalls);
    }

    void aListenerThatSetsStateIsNotReentered() {
        const NotifierProvider<QueueCounter> counter;
        testkit::TestContainer tc;
        QStringList log;
        auto first = tc->listen(counter, [&](const int& v) {
            log << u"first "_s + QString::number(v);
            // The nested set(2) waits until second has heard 1, so the log goes 1, 1, 2, 2. The v
            // == 1 test stops first from setting again on 2.
            if (v == 1) tc->notifier(counter).set(2);
        });
        auto second = tc->listen(counter, [&](const int& v) { log << u"second "_s + QString::number(v); });
        tc->notifier(counter).set(1);
        QCOMPARE(log, (QStringList{u"first 1"_s, u"second 1"_s, u"first 2"_s, u"second 2"_s}));
    }

    void aThrowingListenerDoesNotStopTheOthers() {
        const NotifierProvider<QueueCounter> counter;
        testkit::TestContainer tc;
        int heard = 0;
        auto bad = tc->listen(counter, [] { throw std::runtime_error("listener bug"); });
        auto good = tc->listen(counter, [&] { ++heard; });
        // Must come before the set: QtTest fails the test if this exact message never appears.
        QTest::ignoreMessage(QtDebugMsg, "Provider listener failed: listener bug");
        tc->notifier(counter).set(1);
        QCOMPARE(heard, 1);
    }

    void fireImmediatelyCallsOnceAtOnce() {
        const NotifierProvider<QueueCounter> counter;
        testkit::TestContainer tc;
        std::vector<int> heard;
        // The true is fireImmediately: the callback gets the current 0 during listen(), then 3
        // from the set.
        auto sub = tc->listen(
            counter, [&](const int& v) { heard.push_back(v); }, ListenOptions{true});
        tc->notifier(counter).set(3);
        QCOMPARE(heard, (std::vector<int>{0, 3}));
    }

    void subscriptionsEndWithTheirHolder() {
        const NotifierProvider<QueueCounter> counter;
        int heard = 0;
        Subscription outliving;
        {
            testkit::TestContainer tc;
            {
                Subscriptions page;
                page += tc->listen(counter, [&] { ++heard; });
                // The set(1) below turns this selection from false to true, so a subscription that
                // survived page would be counted.
                page += tc->listen(counter.select([](int v) { return v > 0; }), [&] { ++heard; });
                QCOMPARE(page.size(), std::size_t(2));
            }
            tc->notifier(counter).set(1);
            QCOMPARE(heard, 0);
            outliving = tc->listen(counter, [&] { ++heard; });
        }
        outliving.close();  // after its container: harmless
        QVERIFY(!outliving.isActive());
    }
};

BEXLORA_TEST(QueuedEffectsTest)
#include "queue_test.moc"
