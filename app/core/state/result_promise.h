#pragma once
// One value that arrives later, awaited by any number of coroutines: a page pushed for a result,
// a dialog's answer. The first complete() wins; waiters resume on the next turn of the event
// loop, never inside the call that completed it.
//
//   ResultPromise promise;                    // copies share the one value
//   const QVariant value = co_await promise;  // invalid: it ended without one
//   promise.complete(true);
#include <QtCore/QVariant>

#include <coroutine>
#include <memory>
#include <vector>

class ResultPromise {
    struct State {
        bool done = false;
        QVariant value;
        std::vector<std::coroutine_handle<>> waiters;
    };

public:
    ResultPromise() : state_(std::make_shared<State>()) {}

    bool isDone() const { return state_->done; }
    QVariant value() const { return state_->value; }
    // The first call sets the value and wakes every waiter; later calls do nothing.
    void complete(QVariant value) const;

    class Awaiter {
    public:
        bool await_ready() const noexcept { return state_->done; }
        void await_suspend(std::coroutine_handle<> h) { state_->waiters.push_back(h); }
        QVariant await_resume() const { return state_->value; }

    private:
        friend class ResultPromise;
        explicit Awaiter(std::shared_ptr<State> state) : state_(std::move(state)) {}
        std::shared_ptr<State> state_;
    };
    Awaiter operator co_await() const { return Awaiter(state_); }

    bool operator==(const ResultPromise& other) const { return state_ == other.state_; }

private:
    std::shared_ptr<State> state_;
};
