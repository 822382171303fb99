#pragma once
// The one source of "now", delays and periodic work. The program runs on the real clock;
// tests use ManualClock and advance it, so no test waits through a real period.
#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

class Clock;

// A scheduled callback. Destroying or cancelling the handle stops it; a handle outliving its
// clock is harmless.
class Timer {
public:
    Timer() = default;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    Timer(Timer&& other) noexcept;
    Timer& operator=(Timer&& other) noexcept;
    ~Timer();

    void cancel();
    bool active() const;

private:
    friend class Clock;
    Timer(Clock* clock, std::uint64_t id);
    QPointer<Clock> clock_;
    std::uint64_t id_ = 0;
};

class Clock : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void()>;

    // Milliseconds since the Unix epoch.
    virtual qint64 nowMs() const = 0;
    QDateTime now() const;

    // Runs fn once after ms (0 or less: at the next turn of the event loop).
    [[nodiscard]] Timer after(qint64 ms, Callback fn);
    // Runs fn every ms until the handle goes.
    [[nodiscard]] Timer every(qint64 ms, Callback fn);
    // Same, but the callback is dropped when ctx is destroyed.
    [[nodiscard]] Timer after(qint64 ms, QObject* ctx, Callback fn);
    [[nodiscard]] Timer every(qint64 ms, QObject* ctx, Callback fn);

    // A uniformly random integer in [0, bound) for jitter; tests inject their own source.
    virtual int jitter(int bound);

    // Work that runs in real time beside this clock (a request on the wire) holds one of these
    // while it runs, so that a test driving a ManualClock lets it finish before moving time on.
    class RealWork {
    public:
        RealWork() = default;
        explicit RealWork(Clock& clock) : clock_(&clock) { ++clock.realWork_; }
        RealWork(const RealWork&) = delete;
        RealWork& operator=(const RealWork&) = delete;
        RealWork(RealWork&& other) noexcept : clock_(std::exchange(other.clock_, nullptr)) {}
        RealWork& operator=(RealWork&& other) noexcept {
            if (this != &other) {
                release();
                clock_ = std::exchange(other.clock_, nullptr);
            }
            return *this;
        }
        ~RealWork() { release(); }
        void release() {
            if (clock_) --clock_->realWork_;
            clock_ = nullptr;
        }

    private:
        QPointer<Clock> clock_;
    };
    [[nodiscard]] RealWork realWork() { return RealWork(*this); }
    int realWorkInFlight() const { return realWork_; }

    // co_await clock.sleep(ms): resumes after ms on this clock.
    class SleepAwaiter {
    public:
        SleepAwaiter(Clock& clock, qint64 ms) : clock_(&clock), ms_(ms) {}
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h);
        void await_resume() noexcept { timer_.reset(); }

    private:
        Clock* clock_;
        qint64 ms_;
        std::shared_ptr<Timer> timer_;
    };
    SleepAwaiter sleep(qint64 ms) { return SleepAwaiter(*this, ms); }

    // The process's real clock.
    static Clock& system();

protected:
    friend class Timer;
    virtual void schedule(std::uint64_t id, qint64 ms, bool repeat, Callback fn) = 0;
    virtual void unschedule(std::uint64_t id) = 0;
    virtual bool isScheduled(std::uint64_t id) const = 0;

private:
    Timer start(qint64 ms, bool repeat, Callback fn);
    std::uint64_t nextId_ = 1;
    int realWork_ = 0;
};

class RealClock final : public Clock {
    Q_OBJECT
public:
    RealClock();
    ~RealClock() override;
    qint64 nowMs() const override;

protected:
    void schedule(std::uint64_t id, qint64 ms, bool repeat, Callback fn) override;
    void unschedule(std::uint64_t id) override;
    bool isScheduled(std::uint64_t id) const override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A clock that moves only when told. advanceTo/advance fire due timers one at a time in
// order of due time (then of scheduling), setting now() to each timer's due time first.
class ManualClock final : public Clock {
    Q_OBJECT
public:
    explicit ManualClock(qint64 startMs = 1'700'000'000'000);
    ~ManualClock() override;

    qint64 nowMs() const override { return now_; }
    void setNowMs(qint64 ms) { now_ = ms; }

    // Due time of the earliest pending timer, or -1 when none.
    qint64 nextDueMs() const;
    int pendingCount() const;
    // Fires the earliest timer if it is due at or before limitMs; returns whether one fired.
    bool fireNext(qint64 limitMs);
    // Fires every timer due up to now + ms, then sets now to now + ms. Between two timers it
    // calls the settle hook (the test kit pumps the event loop there).
    void advance(qint64 ms);

    std::function<void()> settleHook;

    // Jitter source: by default always 0.
    std::function<int(int bound)> jitterSource;
    int jitter(int bound) override;

protected:
    void schedule(std::uint64_t id, qint64 ms, bool repeat, Callback fn) override;
    void unschedule(std::uint64_t id) override;
    bool isScheduled(std::uint64_t id) const override;

private:
    struct Entry;
    qint64 now_;
    std::uint64_t seq_ = 0;
    std::vector<std::shared_ptr<Entry>> entries_;
};
