#pragma once
// One delayed action at a time: run() drops the pending one and starts the wait afresh, so the
// action follows the last of a burst of calls (a search as the user types). The wait runs on
// the clock given, and ends with the debouncer.
#include "core/time/clock.h"

#include <functional>

class Debouncer {
public:
    Debouncer(Clock& clock, qint64 durationMs) : clock_(clock), durationMs_(durationMs) {}

    qint64 durationMs() const { return durationMs_; }
    void run(std::function<void()> action);
    // A wait started and neither run out nor cancelled.
    bool isActive() const { return pending_.active(); }
    void dispose() { pending_.cancel(); }

private:
    Clock& clock_;
    qint64 durationMs_;
    Timer pending_;
};
