#pragma once
// Driving the event loop and the manual clock in tests. Real work (sockets, queued calls) runs
// in real time; periods the program specifies run on the ManualClock, which moves only when
// the loop has gone quiet, one due timer at a time.
#include "core/time/clock.h"

#include <functional>
#include <limits>

namespace testkit {

// Processes events until nothing has happened for idleMs of real time, or maxMs passed.
void settle(int idleMs = -1, int maxMs = 5000);

// Real work that a test's own peer holds back on purpose (an answer due later on the server's
// clock, a printer that never reads): while one of these lives, count() of the work in flight
// is taken to be held, and awaitRealWork does not wait for it to end. all: whatever is in flight.
class HeldWork {
public:
    static constexpr int all = std::numeric_limits<int>::max();
    explicit HeldWork(std::function<int()> count);
    ~HeldWork();
    HeldWork(const HeldWork&) = delete;
    HeldWork& operator=(const HeldWork&) = delete;

private:
    friend int heldWork();
    std::function<int()> count_;
};

// The work held back now, summed over every live HeldWork.
int heldWork();

// While the clock has real work in flight (a request on the wire), processes events until it
// ends, so that a virtual timeout cannot fire first however long a busy machine keeps the
// worker threads waiting; only after maxMs does it give up. Work a peer holds on purpose is
// waited for only until nothing has happened for capMs. A wait that ran out with nothing
// happening is not repeated until something happens: a request that never ends costs one wait,
// not one per timer.
void awaitRealWork(ManualClock& clock, int capMs = 250, int maxMs = 5000);

// Settles, then fires the due timers of the next ms of virtual time one at a time, settling
// after each.
void advance(ManualClock& clock, qint64 ms);

// Settles and advances the clock timer by timer until pred holds. Gives up (false) when the
// clock would pass maxVirtualMs from now, or after realTimeoutMs of real time.
bool runUntil(ManualClock& clock, const std::function<bool()>& pred, qint64 maxVirtualMs = 24LL * 3600 * 1000,
              int realTimeoutMs = 20000);

// Processes events (no clock) until pred holds or realTimeoutMs passed.
bool waitFor(const std::function<bool()>& pred, int realTimeoutMs = 10000);

}  // namespace testkit
