#pragma once
// A provider container on a manual clock, for tests:
//
//   testkit::TestContainer tc({apiClientProvider.overrideWithInstance(client)});
//   auto shops = tc.waitForSettled(userShopsProvider);   // pumps events and virtual time
//   auto log = tc.record(selectedShopProvider);          // every value it notifies
//   tc.advance(200);                                     // 200 ms of virtual time
//
// Its store keeps the sealing key in the store's own folder, never in the credential store that
// every test running beside it shares.
//
// Gate<T> is an answer the test gives by hand: a loader does co_await gate.wait() and resumes
// when the test calls gate.open(value).
#include "core/state/container.h"
#include "core/time/clock.h"
#include "testkit/pump.h"

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace testkit {

// A binding the program makes at start-up that every test container makes too, ahead of the
// test's own overrides (registered at load time by the test kit of the app's folders).
bool registerProgramBinding(std::function<Override()> make);

// The values one listener heard, in order.
template <class V>
struct Recording {
    std::vector<V> values;
    Subscription subscription;

    int count() const { return static_cast<int>(values.size()); }
    const V& last() const { return values.back(); }
    void clear() { values.clear(); }
};

class TestContainer {
public:
    explicit TestContainer(std::vector<Override> overrides = {});
    ~TestContainer();
    TestContainer(const TestContainer&) = delete;
    TestContainer& operator=(const TestContainer&) = delete;

    ManualClock& clock() { return clock_; }
    ProviderContainer& container() { return container_; }
    ProviderContainer* operator->() { return &container_; }
    operator ProviderContainer&() { return container_; }  // NOLINT: pages take ProviderContainer&

    // Real events until quiet (queued work, deferred disposal) and until the requests on the wire
    // have ended (see awaitRealWork); no virtual time passes.
    void settle();
    // Settles, then runs ms of virtual time, timer by timer.
    void advance(qint64 ms);
    // What a screen test waits for after a step: the requests on the wire end and the timers due
    // now fire, round after round while that starts more. An answer a peer holds back on purpose
    // is not waited for (it comes when the test moves that peer's clock), so a held answer costs
    // no real-time limit.
    void settleAnswers(int maxRounds = 10);
    // Settles and advances virtual time until pred holds (false when it never did).
    bool runUntil(const std::function<bool()>& pred, qint64 maxVirtualMs = 10 * 60 * 1000);

    // Listens to an async provider until it is no longer loading, and returns its value (still
    // loading if that never happened). The listener keeps an auto-dispose provider alive.
    template <class P>
    typename P::ReadType waitForSettled(const P& p, qint64 maxVirtualMs = 10 * 60 * 1000) {
        Subscription keep = container_.listen(p, [] {});
        runUntil([&] { return !container_.read(p).isLoading(); }, maxVirtualMs);
        return container_.read(p);
    }

    // Records every value the provider notifies from now on (not the current one).
    template <class P>
    std::shared_ptr<Recording<std::decay_t<typename P::ReadType>>> record(const P& p) {
        using V = std::decay_t<typename P::ReadType>;
        auto rec = std::make_shared<Recording<V>>();
        std::weak_ptr<Recording<V>> weak = rec;
        rec->subscription = container_.listen(p, [weak](const V& v) {
            if (auto r = weak.lock()) r->values.push_back(v);
        });
        return rec;
    }

private:
    ManualClock clock_;  // before the container: it outlives it
    ProviderContainer container_;
};

template <class T>
class Gate {
    struct Shared {
        std::optional<T> value;
        std::vector<std::coroutine_handle<>> waiting;
    };

public:
    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<Shared> s) : s_(std::move(s)) {}
        bool await_ready() const { return s_->value.has_value(); }
        void await_suspend(std::coroutine_handle<> h) { s_->waiting.push_back(h); }
        T await_resume() const { return *s_->value; }

    private:
        std::shared_ptr<Shared> s_;
    };

    Awaiter wait() const { return Awaiter(s_); }
    // Answers every waiter (at once, in order) and every later wait().
    void open(T value) {
        s_->value = std::move(value);
        auto waiting = std::move(s_->waiting);
        s_->waiting.clear();
        for (auto h : waiting) h.resume();
    }
    bool isOpen() const { return s_->value.has_value(); }
    int waiting() const { return static_cast<int>(s_->waiting.size()); }

private:
    std::shared_ptr<Shared> s_ = std::make_shared<Shared>();
};

}  // namespace testkit
