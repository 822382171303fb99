#pragma once
// Ref: what a provider's build receives. It is bound to that one build:
//
//   const Provider<int> doubled([](Ref ref) { return 2 * ref.watch(counterProvider); });
//
//   ref.watch(p)             the value of p; this build runs again when it changes
//   ref.watch(p.select(f))   f(value of p); runs again only when f's result changes
//   ref.read(p)              the value of p, no dependency (services: T&)
//   ref.notifier(p)          the notifier object of a NotifierProvider / AsyncNotifierProvider
//   ref.listen(p, cb)        calls cb(value) on every change of p until this build ends
//   co_await ref.future(p)   ApiResult<T> of an async provider once it has settled (at once
//                            when it is not loading); p stays alive meanwhile, and a failure of
//                            kind unknown comes back if p is disposed first. A later, different
//                            result of p builds this provider again; p merely reloading does not
//   ref.invalidate(p)        builds p again: at once if someone needs it, else on its next read
//                            (queued until the running build or notification ends)
//   ref.onDispose(fn)        runs fn when this build is superseded or the provider disposed
//   ref.keepAlive()          keeps an auto-dispose provider alive until the link is closed
//   ref.mounted()            false once this build was superseded or its provider disposed
//
// A Ref may be used after a co_await. Once its build is superseded or disposed, mounted() is
// false: watch() reads without a dependency, listen/invalidate/keepAlive do nothing, onDispose
// runs its callback at once, and the build's result is dropped. Every side effect after an
// await (a store write, a toast) checks mounted() first. When the container itself is gone,
// reads throw std::logic_error (which ends a dropped build).
//
// The rest of this header is the untyped core the typed providers are built on.
#include "core/state/async_value.h"

#include <qcoro/qcorotask.h>

#include <QtCore/QHashFunctions>

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class Ref;
class ProviderContainer;
class StateGuard;

namespace state_detail {

using Box = std::shared_ptr<const void>;
using Equals = std::function<bool(const void*, const void*)>;

enum class Kind { value, future, notifier, asyncNotifier, service };

// A family's key, type-erased: hashed with qHash when there is one, else std::hash.
struct KeyBox {
    virtual ~KeyBox() = default;
    virtual std::size_t hash() const = 0;
    virtual bool equals(const KeyBox& other) const = 0;
};

template <class K>
struct KeyOf final : KeyBox {
    explicit KeyOf(K k) : key(std::move(k)) {}
    K key;
    std::size_t hash() const override {
        if constexpr (requires(const K& k) { qHash(k); })
            return static_cast<std::size_t>(qHash(key));
        else
            return std::hash<K>{}(key);
    }
    bool equals(const KeyBox& other) const override {
        auto* o = dynamic_cast<const KeyOf*>(&other);
        return o && o->key == key;
    }
};

template <class K>
const K& keyOf(const KeyBox* box) {
    return static_cast<const KeyOf<K>*>(box)->key;
}

template <class K>
concept FamilyKey = std::copy_constructible<K> && std::equality_comparable<K> &&(
    requires(const K& k) { qHash(k); } || requires(const K& k) { std::hash<K>{}(k); });

// What an async build answers: the data (a T) or a failure. fault: the build threw.
struct ErasedResult {
    Box data;
    std::optional<ApiFailure> failure;
    bool fault = false;
};

class NotifierBase;

// One provider (or one family): how to build it and how to compare its values.
struct ProviderDef {
    Kind kind = Kind::value;
    bool autoDispose = false;
    // Compares two values (for async kinds: two loaded data values). Empty: never equal.
    Equals equals;
    std::function<Box(Ref, const KeyBox*)> buildValue;
    std::function<QCoro::Task<ErasedResult>(Ref, const KeyBox*)> buildFuture;
    std::function<std::shared_ptr<NotifierBase>(const KeyBox*)> makeNotifier;
    std::function<std::shared_ptr<void>(Ref, const KeyBox*)> buildService;
};

// A provider's identity: its definition, plus the key for a family instance.
struct ProviderId {
    std::shared_ptr<const ProviderDef> def;
    std::shared_ptr<const KeyBox> key;
};

// The projection of a select(): computes the selected value and compares two of them.
struct Selector {
    std::function<Box(const void*)> select;
    Equals equals;
};

template <class T>
Equals equalsFor(bool (*custom)(const T&, const T&) = nullptr) {
    if (custom)
        return [custom](const void* a, const void* b) {
            return custom(*static_cast<const T*>(a), *static_cast<const T*>(b));
        };
    if constexpr (std::equality_comparable<T>)
        return [](const void* a, const void* b) { return *static_cast<const T*>(a) == *static_cast<const T*>(b); };
    else
        return {};
}

template <class T>
QCoro::Task<ErasedResult> eraseFuture(QCoro::Task<ApiResult<T>> task) {
    ApiResult<T> result = co_await task;
    if (result.isSuccess()) co_return ErasedResult{std::make_shared<const T>(result.takeData()), std::nullopt, false};
    co_return ErasedResult{nullptr, result.failure(), false};
}

struct ContainerImpl;
struct BuildScope;
struct ListenerEntry;
struct Waiter;
struct KeepAliveState;

// Where a read comes from: a container, or a build whose watches add dependencies.
struct Origin {
    ContainerImpl* impl = nullptr;
    BuildScope* scope = nullptr;
};
Origin originOf(const std::shared_ptr<BuildScope>& scope);  // throws when the container is gone

enum class Access { read, watch };
using ListenFn = std::function<void(const void*)>;

// The (selected) value of a value, future or notifier provider.
Box get(Origin origin, const ProviderId& id, const std::shared_ptr<const Selector>& selector, Access access);
std::shared_ptr<void> service(Origin origin, const ProviderId& id);
NotifierBase& notifier(Origin origin, const ProviderId& id);
std::shared_ptr<ListenerEntry> listen(Origin origin, const ProviderId& id, std::shared_ptr<const Selector> selector,
                                      ListenFn fn, bool fireImmediately);
void invalidate(Origin origin, const ProviderId& id, bool wholeFamily);
bool exists(Origin origin, const ProviderId& id);
std::shared_ptr<Waiter> future(Origin origin, const ProviderId& id);

bool waiterReady(const Waiter& waiter);
bool waiterSuspend(const std::shared_ptr<Waiter>& waiter, std::coroutine_handle<> handle);
ErasedResult waiterResult(const Waiter& waiter);

bool mounted(const BuildScope* scope);
void onDispose(const std::shared_ptr<BuildScope>& scope, std::function<void()> fn);
std::shared_ptr<KeepAliveState> keepAlive(const std::shared_ptr<BuildScope>& scope);
void closeKeepAlive(const std::shared_ptr<KeepAliveState>& link);
bool keepAliveOpen(const std::shared_ptr<KeepAliveState>& link);
void invalidateSelf(const std::shared_ptr<BuildScope>& scope);
ProviderContainer& containerOf(Origin origin);

template <class P>
std::shared_ptr<const Selector> selectorOf(const P& p) {
    if constexpr (requires { p.selector(); })
        return p.selector();
    else
        return nullptr;
}

template <class P, class F>
ListenFn listenFn(F callback) {
    using V = typename P::ReadType;
    static_assert(std::is_invocable_v<F&, const V&> || std::is_invocable_v<F&>,
                  "a listener takes the provider's value (const V&) or nothing");
    return [callback = std::move(callback)](const void* v) mutable {
        if constexpr (std::is_invocable_v<F&, const V&>)
            callback(P::view(v));
        else
            callback();
    };
}

}  // namespace state_detail

struct ListenOptions {
    // Call the listener once with the current value right away.
    bool fireImmediately = false;
};

// co_await'ed result of ref.future(p) / container.future(p).
template <class T>
class FutureAwaiter {
public:
    explicit FutureAwaiter(std::shared_ptr<state_detail::Waiter> w) : w_(std::move(w)) {}
    bool await_ready() const { return state_detail::waiterReady(*w_); }
    bool await_suspend(std::coroutine_handle<> h) { return state_detail::waiterSuspend(w_, h); }
    ApiResult<T> await_resume() {
        state_detail::ErasedResult r = state_detail::waiterResult(*w_);
        if (r.failure) return *r.failure;
        return *static_cast<const T*>(r.data.get());
    }

private:
    std::shared_ptr<state_detail::Waiter> w_;
};

// Keeps an auto-dispose provider alive while open. Copies share one link; dropping the handle
// does not close it. Links end with the build that made them.
class KeepAliveLink {
public:
    KeepAliveLink() = default;
    void close() { state_detail::closeKeepAlive(s_); }
    bool isOpen() const { return state_detail::keepAliveOpen(s_); }

private:
    friend class Ref;
    explicit KeepAliveLink(std::shared_ptr<state_detail::KeepAliveState> s) : s_(std::move(s)) {}
    std::shared_ptr<state_detail::KeepAliveState> s_;
};

class Ref {
public:
    // An unbound Ref: not mounted; reads throw.
    Ref() = default;

    template <class P>
    typename P::ReadType watch(const P& p) const {
        return get<P>(p, state_detail::Access::watch);
    }
    template <class P>
    typename P::ReadType read(const P& p) const {
        return get<P>(p, state_detail::Access::read);
    }
    template <class P>
    typename P::NotifierType& notifier(const P& p) const {
        return static_cast<typename P::NotifierType&>(state_detail::notifier(state_detail::originOf(s_), p.id()));
    }
    template <class P, class F>
    void listen(const P& p, F callback, ListenOptions options = {}) const {
        static_assert(P::kind != state_detail::Kind::service, "services do not change: read them");
        state_detail::listen(state_detail::originOf(s_), p.id(), state_detail::selectorOf(p),
                             state_detail::listenFn<P>(std::move(callback)), options.fireImmediately);
    }
    template <class P>
    void invalidate(const P& p) const {
        state_detail::invalidate(state_detail::originOf(s_), p.id(), P::isFamily);
    }
    template <class P>
    FutureAwaiter<typename P::DataType> future(const P& p) const {
        return FutureAwaiter<typename P::DataType>(state_detail::future(state_detail::originOf(s_), p.id()));
    }

    // Builds this provider again (queued like any invalidation).
    void invalidateSelf() const { state_detail::invalidateSelf(s_); }
    void onDispose(std::function<void()> fn) const { state_detail::onDispose(s_, std::move(fn)); }
    KeepAliveLink keepAlive() const { return KeepAliveLink(state_detail::keepAlive(s_)); }
    bool mounted() const { return state_detail::mounted(s_.get()); }
    ProviderContainer& container() const { return state_detail::containerOf(state_detail::originOf(s_)); }

private:
    friend struct state_detail::ContainerImpl;
    explicit Ref(std::shared_ptr<state_detail::BuildScope> s) : s_(std::move(s)) {}

    template <class P>
    typename P::ReadType get(const P& p, state_detail::Access access) const {
        const state_detail::Origin origin = state_detail::originOf(s_);
        if constexpr (P::kind == state_detail::Kind::service) {
            (void)access;  // services never change: watching one is reading it
            return *static_cast<typename P::ServiceType*>(state_detail::service(origin, p.id()).get());
        } else {
            const state_detail::Box box = state_detail::get(origin, p.id(), state_detail::selectorOf(p), access);
            return P::view(box.get());
        }
    }

    std::shared_ptr<state_detail::BuildScope> s_;
};
