#pragma once
// Driving the event loop and the manual clock in tests. Real work (sockets, queued calls) runs
// in real time; periods the program specifies run on the ManualClock, which moves only when
// the loop has gone quiet, one due timer at a time.
#include "core/time/clock.h"

#include <functional>

namespace testkit {

// Processes events until nothing has happened for idleMs of real time, or maxMs passed.
void settle(int idleMs = -1, int maxMs = 5000);

// While the clock has real work in flight (a request on the wire), processes events until it
// ends or nothing has happened for capMs, so that a busy machine's slower threads do not let a
// virtual timeout fire first. A wait that ran out with nothing happening is not repeated until
// something happens: a request that never ends costs one wait, not one per timer.
void awaitRealWork(ManualClock& clock, int capMs = 250);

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
