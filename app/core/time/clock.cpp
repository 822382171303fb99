/*
 * Implements timers on top of three primitives that each clock supplies: schedule, unschedule and
 * isScheduled. Clock hands out numeric ids and wraps them in Timer handles, which reach back
 * through a guarded pointer to cancel. RealClock maps each id to a QTimer and needs a running
 * event loop, while ManualClock keeps a plain list and fires from it only inside fireNext.
 * Sleeping coroutines are ordinary one-shot timers whose callback resumes them.
 */
#include "core/time/clock.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTimer>

#include <algorithm>

// ---- Timer ----

Timer::Timer(Clock* clock, std::uint64_t id) : clock_(clock), id_(id) {}

// The source is emptied, or its destructor would cancel the timer that now belongs to this handle.
Timer::Timer(Timer&& other) noexcept : clock_(other.clock_), id_(other.id_) {
    other.clock_ = nullptr;
    other.id_ = 0;
}

Timer& Timer::operator=(Timer&& other) noexcept {
    if (this != &other) {
        // The timer held so far stops here, so assigning a new one to a handle replaces it.
        cancel();
        clock_ = other.clock_;
        id_ = other.id_;
        other.clock_ = nullptr;
        other.id_ = 0;
    }
    return *this;
}

Timer::~Timer() { cancel(); }

void Timer::cancel() {
    if (clock_ && id_) clock_->unschedule(id_);
    clock_ = nullptr;
    id_ = 0;
}

bool Timer::active() const { return clock_ && id_ && clock_->isScheduled(id_); }

// ---- Clock ----

QDateTime Clock::now() const { return QDateTime::fromMSecsSinceEpoch(nowMs()); }

// Ids start at 1 and are not reused, which lets 0 stand for a handle without a timer.
Timer Clock::start(qint64 ms, bool repeat, Callback fn) {
    const auto id = nextId_++;
    schedule(id, ms, repeat, std::move(fn));
    return Timer(this, id);
}

Timer Clock::after(qint64 ms, Callback fn) { return start(ms, false, std::move(fn)); }
// At least 1 ms, because ManualClock takes a period of 0 as one-shot.
Timer Clock::every(qint64 ms, Callback fn) { return start(std::max<qint64>(ms, 1), true, std::move(fn)); }

Timer Clock::after(qint64 ms, QObject* ctx, Callback fn) {
    QPointer<QObject> guard(ctx);
    return after(ms, [guard, fn = std::move(fn)] {
        // The timer itself stays scheduled after ctx is gone; only the call is skipped when it
        // comes due.
        if (guard) fn();
    });
}

Timer Clock::every(qint64 ms, QObject* ctx, Callback fn) {
    QPointer<QObject> guard(ctx);
    return every(ms, [guard, fn = std::move(fn)] {
        if (guard) fn();
    });
}

int Clock::jitter(int bound) {
    if (bound <= 0) return 0;
    return static_cast<int>(QRandomGenerator::global()->bounded(bound));
}

void Clock::SleepAwaiter::await_suspend(std::coroutine_handle<> h) {
    // The awaiter lives in the coroutine's frame and owns the timer, so destroying a sleeping
    // coroutine also cancels its wake-up. Neither clock calls back from within schedule, so timer_
    // is set before the coroutine resumes.
    timer_ = std::make_shared<Timer>(clock_->after(ms_, [h] { h.resume(); }));
}

Clock& Clock::system() {
    static RealClock* clock = new RealClock();  // lives for the process
    return *clock;
}

// ---- RealClock ----

struct RealClock::Impl {
    QHash<std::uint64_t, QTimer*> timers;
};

RealClock::RealClock() : d(std::make_unique<Impl>()) {}

RealClock::~RealClock() {
    for (auto* t : std::as_const(d->timers)) delete t;
}

qint64 RealClock::nowMs() const { return QDateTime::currentMSecsSinceEpoch(); }

void RealClock::schedule(std::uint64_t id, qint64 ms, bool repeat, Callback fn) {
    auto* t = new QTimer(this);
    t->setSingleShot(!repeat);
    t->setTimerType(Qt::PreciseTimer);
    // QTimer takes an int here, so a delay above 2147483647 ms (about 24.8 days) is cut to that,
    // and a negative one becomes 0.
    t->setInterval(static_cast<int>(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max())));
    d->timers.insert(id, t);
    QObject::connect(t, &QTimer::timeout, this, [this, id, repeat, fn = std::move(fn)] {
        if (!repeat) {
            // Taken out before fn runs, so the handle already reads as inactive inside the
            // callback. deleteLater is needed because this lambda belongs to the timer that is
            // emitting.
            if (auto* timer = d->timers.take(id)) timer->deleteLater();
        }
        fn();
    });
    t->start();
}

void RealClock::unschedule(std::uint64_t id) {
    if (auto* t = d->timers.take(id)) {
        t->stop();
        // A callback may cancel its own repeating timer, so the QTimer must outlive the current
        // signal.
        t->deleteLater();
    }
}

bool RealClock::isScheduled(std::uint64_t id) const { return d->timers.contains(id); }

// ---- ManualClock ----

struct ManualClock::Entry {
    std::uint64_t id;
    qint64 due;
    qint64 period;  // 0: one-shot
    std::uint64_t seq;
    Callback fn;
};

ManualClock::ManualClock(qint64 startMs) : now_(startMs) {}
ManualClock::~ManualClock() = default;

void ManualClock::schedule(std::uint64_t id, qint64 ms, bool repeat, Callback fn) {
    entries_.push_back(
        std::make_shared<Entry>(Entry{id, now_ + std::max<qint64>(ms, 0), repeat ? ms : 0, seq_++, std::move(fn)}));
}

void ManualClock::unschedule(std::uint64_t id) {
    std::erase_if(entries_, [id](const auto& e) { return e->id == id; });
}

bool ManualClock::isScheduled(std::uint64_t id) const {
    return std::any_of(entries_.begin(), entries_.end(), [id](const auto& e) { return e->id == id; });
}

qint64 ManualClock::nextDueMs() const {
    qint64 best = -1;
    for (const auto& e : entries_)
        if (best < 0 || e->due < best) best = e->due;
    return best;
}

int ManualClock::pendingCount() const { return static_cast<int>(entries_.size()); }

bool ManualClock::fireNext(qint64 limitMs) {
    // Timers due at the same moment fire in order of seq, the order in which they were scheduled.
    auto it = std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
        return a->due != b->due ? a->due < b->due : a->seq < b->seq;
    });
    if (it == entries_.end() || (*it)->due > limitMs) return false;
    std::shared_ptr<Entry> e = *it;
    // A repeating entry is moved on before its callback runs, with a fresh seq that puts it behind
    // timers already waiting for the same moment.
    if (e->period > 0) {
        e->due += e->period;
        e->seq = seq_++;
    } else {
        entries_.erase(it);
    }
    // Undoes the step above to get the time just fired: with a period of 60000 and a first due
    // time of 61000, due is now 121000 and the clock shows 61000. A one-shot has period 0. The
    // clock never steps back for an overdue timer.
    now_ = std::max(now_, e->due - e->period);
    Callback fn = e->fn;  // the callback may cancel its own timer
    fn();
    return true;
}

void ManualClock::advance(qint64 ms) {
    const qint64 target = now_ + std::max<qint64>(ms, 0);
    if (settleHook) settleHook();
    // A timer scheduled by a callback or by the hook also fires in this call if it is due by
    // target.
    while (fireNext(target)) {
        if (settleHook) settleHook();
    }
    now_ = std::max(now_, target);
}

int ManualClock::jitter(int bound) {
    if (bound <= 0) return 0;
    // Whatever the source returns is forced into the promised range, so 507 for a bound of 500
    // gives 499.
    if (jitterSource) return std::clamp(jitterSource(bound), 0, bound - 1);
    return 0;
}
