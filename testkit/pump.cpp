#include "testkit/pump.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>
#include <QtCore/QThread>

#include <algorithm>
#include <vector>

namespace testkit {
namespace {
// Counts every event delivered on the main thread, so settle() can tell a quiet loop.
class ActivityCounter : public QObject {
public:
    quint64 count = 0;
    bool eventFilter(QObject*, QEvent*) override {
        ++count;
        return false;
    }
};

ActivityCounter& counter() {
    static ActivityCounter* c = [] {
        auto* a = new ActivityCounter();
        QCoreApplication::instance()->installEventFilter(a);
        return a;
    }();
    return *c;
}

int defaultIdleMs() {
    bool ok = false;
    const int v = qEnvironmentVariableIntValue("BEXLORA_TEST_IDLE_MS", &ok);
    return ok && v > 0 ? v : 30;
}
}  // namespace

void settle(int idleMs, int maxMs) {
    if (idleMs < 0) idleMs = defaultIdleMs();
    auto& c = counter();
    QElapsedTimer total;
    total.start();
    QElapsedTimer quiet;
    quiet.start();
    quint64 seen = c.count;
    while (total.elapsed() < maxMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (c.count != seen) {
            seen = c.count;
            quiet.restart();
        } else if (quiet.elapsed() >= idleMs) {
            return;
        } else {
            QThread::msleep(1);
        }
    }
}

namespace {
std::vector<const HeldWork*>& holders() {
    static std::vector<const HeldWork*> all;
    return all;
}
}  // namespace

HeldWork::HeldWork(std::function<int()> count) : count_(std::move(count)) { holders().push_back(this); }

HeldWork::~HeldWork() { std::erase(holders(), this); }

int heldWork() {
    qint64 sum = 0;
    for (const HeldWork* h : holders()) sum += h->count_();
    return int(std::min<qint64>(sum, HeldWork::all));
}

void awaitRealWork(ManualClock& clock, int capMs, int maxMs) {
    static quint64 fruitlessAt = ~quint64(0);  // the event count when a wait last ran out
    auto& c = counter();
    if (clock.realWorkInFlight() == 0 || c.count == fruitlessAt) return;
    QElapsedTimer total;
    total.start();
    QElapsedTimer quiet;
    quiet.start();
    quint64 seen = c.count;
    while (clock.realWorkInFlight() > 0 && total.elapsed() < maxMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (c.count != seen) {
            seen = c.count;
            quiet.restart();
        } else if (quiet.elapsed() >= capMs && clock.realWorkInFlight() <= heldWork()) {
            // A quiet loop tells nothing of work on another thread, which a loaded machine can
            // leave unscheduled for longer than any idle period: only held work is given up on.
            fruitlessAt = c.count;
            return;
        } else {
            QThread::msleep(1);
        }
    }
    if (clock.realWorkInFlight() > 0 && quiet.elapsed() >= capMs) fruitlessAt = c.count;
    settle();
}

void advance(ManualClock& clock, qint64 ms) {
    auto previous = clock.settleHook;
    clock.settleHook = [&clock] {
        settle();
        awaitRealWork(clock);
    };
    clock.advance(ms);
    clock.settleHook = previous;
    settle();
}

bool runUntil(ManualClock& clock, const std::function<bool()>& pred, qint64 maxVirtualMs, int realTimeoutMs) {
    const qint64 limit = clock.nowMs() + maxVirtualMs;
    QElapsedTimer real;
    real.start();
    while (real.elapsed() < realTimeoutMs) {
        settle();
        // A request still on the wire can change what pred sees: a value loaded before its
        // answer (a list not there yet) is not the settled one.
        awaitRealWork(clock);
        if (pred()) return true;
        if (!clock.fireNext(limit)) {
            // Nothing due on the clock: only real work can still change things.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (clock.nextDueMs() < 0 || clock.nextDueMs() > limit) {
                if (pred()) return true;
                QThread::msleep(2);
            }
        }
    }
    return pred();
}

bool waitFor(const std::function<bool()>& pred, int realTimeoutMs) {
    QElapsedTimer real;
    real.start();
    while (!pred()) {
        if (real.elapsed() > realTimeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

}  // namespace testkit
