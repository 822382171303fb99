#pragma once
// A value set once and awaited by any number of coroutines; the first set wins. Copies share
// the same state, so a callback can set it after the setter's owner is gone.
#include <coroutine>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

template <class T>
class OneShot {
    struct State {
        std::optional<T> value;
        std::vector<std::coroutine_handle<>> waiters;
    };

public:
    OneShot() : s_(std::make_shared<State>()) {}

    bool isSet() const { return s_->value.has_value(); }

    // Sets the value and resumes every waiter; later calls are ignored.
    void set(T value) {
        if (s_->value) return;
        s_->value = std::move(value);
        auto waiters = std::move(s_->waiters);
        s_->waiters.clear();
        auto keep = s_;  // a resumed waiter may drop the last other copy
        for (auto h : waiters) h.resume();
    }

    struct Awaiter {
        std::shared_ptr<State> s;
        bool await_ready() const noexcept { return s->value.has_value(); }
        void await_suspend(std::coroutine_handle<> h) { s->waiters.push_back(h); }
        T await_resume() { return *s->value; }
    };
    Awaiter operator co_await() const { return Awaiter{s_}; }

private:
    std::shared_ptr<State> s_;
};
