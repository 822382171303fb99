#include "core/state/event_holder.h"

#include "core/time/clock.h"
#include "testkit/pump.h"
#include "testkit/test_registry.h"

#include <QtCore/QStringList>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

struct Wait {
    QString name;
    qint64 ms = 0;
};
struct Chain {};
struct Again {};
using ProbeEvent = std::variant<Wait, Chain, Again>;

// Publishes texts; Wait publishes its name after its delay, Chain adds Again between two
// publications and before an await.
class Probe : public EventHolder<QString, ProbeEvent> {
public:
    explicit Probe(Clock& clock) : EventHolder(QString()), clock_(clock) {
        on<Wait>([this](Wait e, Emitter out) { return onWait(std::move(e), std::move(out)); });
        on<Chain>([this](Chain, Emitter out) { return onChain(std::move(out)); });
        on<Again>([](Again, Emitter out) -> QCoro::Task<void> {
            out(u"again"_s);
            co_return;
        });
    }
    QStringList published;
    int notices = 0;

private:
    QCoro::Task<void> onWait(Wait e, Emitter out) {
        out(u"waiting"_s);
        co_await clock_.sleep(e.ms);
        out(e.name);
    }
    QCoro::Task<void> onChain(Emitter out) {
        out(u"first"_s);
        out.add(Again{});
        out(u"second"_s);
        co_await clock_.sleep(10);
        out(u"third"_s);
    }
    Clock& clock_;
};

struct ProbeRig {
    ProbeRig() {
        QObject::connect(&probe, &EventHolderBase::stateChanged, [this] {
            probe.published << probe.state();
            ++probe.notices;
        });
    }
    void run(qint64 ms) { testkit::advance(clock, ms); }
    ManualClock clock;
    Probe probe{clock};
};

}  // namespace

class EventHolderTest : public QObject {
    Q_OBJECT
private slots:
    // Two events of one type in flight at once: the shorter wait ends first; the second
    // "waiting" equals the current state and is not published again.
    void handlersRunConcurrentlyAndEqualStatesAreNotPublished() {
        ProbeRig rig;
        rig.probe.add(Wait{u"slow"_s, 100});
        rig.probe.add(Wait{u"quick"_s, 10});
        rig.run(200);
        QCOMPARE(rig.probe.published, (QStringList{u"waiting"_s, u"quick"_s, u"slow"_s}));
        QCOMPARE(rig.probe.notices, 3);
    }

    // The event a handler adds starts at that handler's next await, not in the middle of it.
    void anAddedEventWaitsForTheHandlersAwait() {
        ProbeRig rig;
        rig.probe.add(Chain{});
        QVERIFY(rig.probe.published.isEmpty());  // not even the adder's own event runs inside add()
        rig.run(50);
        QCOMPARE(rig.probe.published, (QStringList{u"first"_s, u"second"_s, u"again"_s, u"third"_s}));
    }

    void aClosedHolderTakesNothingAndDropsLatePublications() {
        ProbeRig rig;
        rig.probe.add(Wait{u"late"_s, 100});
        rig.run(10);
        QCOMPARE(rig.probe.published, QStringList{u"waiting"_s});
        rig.probe.close();
        rig.probe.add(Chain{});
        rig.run(200);
        QCOMPARE(rig.probe.published, QStringList{u"waiting"_s});
        QCOMPARE(rig.probe.state(), u"waiting"_s);
    }

    // A handler may outlive its holder: its publication after the holder is gone goes nowhere.
    void aDestroyedHolderIsSafe() {
        ManualClock clock;
        auto probe = std::make_unique<Probe>(clock);
        probe->add(Wait{u"late"_s, 100});
        testkit::advance(clock, 10);
        QCOMPARE(probe->state(), u"waiting"_s);
        probe.reset();
        testkit::advance(clock, 200);
    }
};

BEXLORA_TEST(EventHolderTest)
#include "event_holder_test.moc"
