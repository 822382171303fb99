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
// ends, so that a busy machine's slower threads do not let a virtual timeout fire first. Answers
// the fake service holds on its clock are not waited for. While an UnseenPeer lives, a wait also
// ends after capMs with nothing happening. Any wait ends after maxMs, and one that ran out is not
// repeated until something happens: a request that never ends costs one wait, not one per timer.
void awaitRealWork(ManualClock& clock, int capMs = 250, int maxMs = 5000);

// Held by a test whose own peer answers on the manual clock (a raw server writing on timers): the
// pump cannot tell that peer's silence from a slow answer, so it gives up on a quiet spell.
class UnseenPeer {
public:
    UnseenPeer();
    ~UnseenPeer();
    UnseenPeer(const UnseenPeer&) = delete;
    UnseenPeer& operator=(const UnseenPeer&) = delete;
};

// Adds a count of requests that wait on a clock (the fake service registers its held answers).
bool registerHeldOnClock(int (*count)());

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
