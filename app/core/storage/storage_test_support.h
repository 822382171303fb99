#pragma once
// Test helpers of the storage folder: run a task to its end on the manual clock, and a key
// keeper whose answer and delay the test chooses.
#include "core/storage/one_shot.h"
#include "core/storage/sealing.h"
#include "core/time/clock.h"
#include "testkit/pump.h"

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace storagetest {

// Runs task to its end with pump(pred), which drives the loop until pred holds. Nothing when
// it does not finish; a void task gives true.
template <class T, class Pump>
auto finishBy(QCoro::Task<T> task, Pump pump) {
    using R = std::conditional_t<std::is_void_v<T>, bool, T>;
    auto result = std::make_shared<std::optional<R>>();
    auto relay = [](QCoro::Task<T> t, std::shared_ptr<std::optional<R>> out) -> QCoro::Task<void> {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(t);
            *out = true;
        } else {
            R value = co_await std::move(t);
            *out = std::move(value);
        }
    };
    QCoro::Task<void> running = relay(std::move(task), result);
    pump([result] { return result->has_value(); });
    if constexpr (std::is_void_v<T>)
        return result->has_value();
    else
        return *result;
}

// On the manual clock, moving it when the loop is quiet.
template <class T>
auto finish(QCoro::Task<T> task, ManualClock& clock) {
    return finishBy(std::move(task), [&clock](const std::function<bool()>& pred) { testkit::runUntil(clock, pred); });
}

// In real time only (D-Bus answers).
template <class T>
auto finishReal(QCoro::Task<T> task) {
    return finishBy(std::move(task), [](const std::function<bool()>& pred) { testkit::waitFor(pred, 10000); });
}

// A credential store in memory. It answers after delayMs of the manual clock, when the test
// sets answer (byHand), or never; a call that never answers ends when abandoned.
class FakeKeeper final : public SecretKeyKeeper {
public:
    struct State {
        Status status = Status::notFound;
        QByteArray key;
        bool saveOk = true;
        bool never = false;
        bool byHand = false;
        OneShot<bool> answer;
        qint64 delayMs = 0;
        int loads = 0;
        int saves = 0;
        int waiting = 0;  // calls that have not ended
        int abandons = 0;
        OneShot<bool> abandoned;
    };

    FakeKeeper(ManualClock& clock, std::shared_ptr<State> state) : clock_(&clock), s_(std::move(state)) {}

    QCoro::Task<Lookup> load() override {
        auto s = s_;
        ++s->loads;
        const bool answered = co_await wait(clock_, s);
        if (!answered) co_return Lookup{Status::unavailable, {}};
        co_return Lookup{s->status, s->status == Status::found ? s->key : QByteArray()};
    }
    QCoro::Task<bool> save(QByteArray key) override {
        auto s = s_;
        ++s->saves;
        const bool answered = co_await wait(clock_, s);
        if (!answered) co_return false;
        if (s->saveOk) {
            s->key = key;
            s->status = Status::found;
        }
        co_return s->saveOk;
    }
    QCoro::Task<bool> forget() override {
        s_->status = Status::notFound;
        s_->key.clear();
        co_return true;
    }

    void abandon() override {
        ++s_->abandons;
        s_->abandoned.set(true);
    }

private:
    // False when abandoned before the answer.
    static QCoro::Task<bool> wait(QPointer<Clock> clock, std::shared_ptr<State> s) {
        ++s->waiting;
        if (s->never) co_await s->abandoned;
        if (s->byHand) co_await s->answer;
        if (s->delayMs > 0 && clock && !s->abandoned.isSet()) co_await clock->sleep(s->delayMs);
        --s->waiting;
        co_return !s->abandoned.isSet();
    }

    QPointer<Clock> clock_;
    std::shared_ptr<State> s_;
    // A call waits only for what the test does (its clock, its answer), never for a busy machine.
    testkit::HeldWork held_{[s = s_] { return s->waiting; }};
};

}  // namespace storagetest
