#pragma once
// The value of an asynchronous loader: loading, data or error. A reload keeps what was there
// before, so a page can keep showing the last list while a new one loads or after it failed.
#include "core/network/api_result.h"

#include <concepts>
#include <memory>
#include <optional>
#include <utility>

namespace state_detail {
// The untyped layout shared by every AsyncValue<T>; the graph handles values through it.
struct AsyncState {
    std::shared_ptr<const void> value;  // the last loaded value (a T), or null
    std::optional<ApiFailure> error;    // the failure of the last finished build, if it failed
    bool loading = true;                // a build runs whose answer is not in yet
};
}  // namespace state_detail

template <class T>
class AsyncValue {
public:
    // Loading, with nothing loaded yet.
    AsyncValue() = default;

    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value) {
        return AsyncValue(state_detail::AsyncState{std::make_shared<const T>(std::move(value)), std::nullopt, false});
    }
    static AsyncValue error(ApiFailure failure) {
        return AsyncValue(state_detail::AsyncState{nullptr, std::move(failure), false});
    }

    // The same value marked as reloading / as failed: the last loaded value stays.
    AsyncValue asLoading() const {
        AsyncValue copy = *this;
        copy.s_.loading = true;
        return copy;
    }
    AsyncValue withError(ApiFailure failure) const {
        AsyncValue copy = *this;
        copy.s_.loading = false;
        copy.s_.error = std::move(failure);
        return copy;
    }

    // A build runs: the first load (nothing to show yet) or a reload (isReloading()).
    bool isLoading() const { return s_.loading; }
    // Loading while an earlier value or error is still shown.
    bool isReloading() const { return s_.loading && (s_.value || s_.error); }
    // A value was loaded (now or before a reload that runs or failed).
    bool hasValue() const { return s_.value != nullptr; }
    // The last finished build failed (the last loaded value may still be there).
    bool hasError() const { return s_.error.has_value(); }

    const T& value() const {
        Q_ASSERT(s_.value);
        return *static_cast<const T*>(s_.value.get());
    }
    const T* valueIf() const { return static_cast<const T*>(s_.value.get()); }
    T valueOr(T fallback) const { return s_.value ? value() : std::move(fallback); }
    const ApiFailure& error() const { return *s_.error; }
    const ApiFailure* errorIf() const { return s_.error ? &*s_.error : nullptr; }

    // What a page shows: a failed build that is not being retried by hand gives onError
    // (even when an older value is kept); else a loaded value gives onData (also while it
    // reloads); else onLoading.
    template <class D, class E, class L>
    auto when(D&& onData, E&& onError, L&& onLoading) const {
        if (s_.error && !s_.loading) return onError(*s_.error);
        if (s_.value) return onData(value());
        return onLoading();
    }

    friend bool operator==(const AsyncValue& a, const AsyncValue& b) requires std::equality_comparable<T> {
        if (a.s_.loading != b.s_.loading || a.s_.error != b.s_.error) return false;
        if (a.s_.value == b.s_.value) return true;
        if (!a.s_.value || !b.s_.value) return false;
        return a.value() == b.value();
    }

    // The untyped layout, for the graph's own use.
    const state_detail::AsyncState& state() const { return s_; }
    static AsyncValue fromState(state_detail::AsyncState s) { return AsyncValue(std::move(s)); }

private:
    explicit AsyncValue(state_detail::AsyncState s) : s_(std::move(s)) {}
    state_detail::AsyncState s_;
};
