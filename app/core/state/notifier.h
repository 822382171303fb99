#pragma once
// Notifiers: state with methods.
//
//   class SelectedShopController : public Notifier<std::optional<UserShop>> {
//   public:
//       QCoro::Task<void> select(UserShop shop);
//   protected:
//       std::optional<UserShop> build(Ref ref) override;   // watches what it depends on
//   };
//   extern const NotifierProvider<SelectedShopController> selectedShopProvider;   // header
//   const NotifierProvider<SelectedShopController> selectedShopProvider;         // .cpp
//
//   container.read(selectedShopProvider)       the state
//   container.notifier(selectedShopProvider)   the SelectedShopController
//
// The container creates the notifier on first use and keeps the same object until the provider
// is disposed; build() runs again whenever something it watches changes (or on invalidate), and
// its result becomes the state (inside build(), state() is still the previous one; it throws on
// the very first build). setState() with a state equal to the current one notifies nobody;
// override sameState() for a custom equality. Methods read other providers through ref().read;
// a watch belongs in build(). A setState() made inside some provider's build is applied right
// after that build.
//
// An async method must not touch the notifier after a co_await unless it holds a guard: the
// guard keeps the object alive and tells whether build() ran again meanwhile (the set is then
// dropped) or the provider was disposed:
//
//   QCoro::Task<void> SelectedShopController::select(UserShop shop) {
//       const StateGuard guard = this->guard();
//       co_await store.setSelectedShopId(shop.id);
//       if (!guard.current()) co_return;
//       setState(shop);
//   }
//
// AsyncNotifier<S> is the same with an async build (QCoro::Task<ApiResult<S>> build(Ref)) and
// an AsyncValue<S> state; its failed builds are retried like a FutureProvider's. A setState()
// while a build is still awaiting wins: that build's answer is dropped.
//
// A family (NotifierProviderFamily<N, K>) constructs each instance's notifier as N(key).
#include "core/state/provider.h"

class StateGuard;

namespace state_detail {

struct Node;

class NotifierBase : public std::enable_shared_from_this<NotifierBase> {
public:
    NotifierBase() = default;
    NotifierBase(const NotifierBase&) = delete;
    NotifierBase& operator=(const NotifierBase&) = delete;
    virtual ~NotifierBase();

protected:
    // The current state (for async notifiers an AsyncState); throws before the first build.
    const void* stateBox() const;
    // Drops the set when the provider was disposed. Queued when called inside a build.
    void setStateBox(Box next);
    Ref currentRef() const { return ref_; }
    StateGuard makeGuard() const;
    // Equality of two states (async notifiers: of two loaded values).
    virtual bool sameStateBox(const void* a, const void* b) const = 0;

private:
    friend struct ContainerImpl;
    friend class ::StateGuard;
    virtual Box buildValueErased(Ref ref);
    virtual QCoro::Task<ErasedResult> buildFutureErased(Ref ref);

    ContainerImpl* impl_ = nullptr;
    std::weak_ptr<Node> node_;
    Box state_;
    std::uint64_t generation_ = 0;  // builds run so far
    Ref ref_;
};

}  // namespace state_detail

// Taken by a notifier's async method before it awaits; see the top of this header.
class StateGuard {
public:
    // The notifier is still in its container and build() has not run again since.
    bool current() const;
    // The notifier is still in its container.
    bool alive() const;
    explicit operator bool() const { return current(); }

private:
    friend class state_detail::NotifierBase;
    StateGuard(std::shared_ptr<const state_detail::NotifierBase> n, std::uint64_t generation)
        : n_(std::move(n)), generation_(generation) {}
    std::shared_ptr<const state_detail::NotifierBase> n_;
    std::uint64_t generation_ = 0;
};

template <class S>
class Notifier : public state_detail::NotifierBase {
public:
    using State = S;

    // The current state (the last one set or built).
    const S& state() const { return *static_cast<const S*>(stateBox()); }

protected:
    virtual S build(Ref ref) = 0;

    void setState(S next) { setStateBox(std::make_shared<const S>(std::move(next))); }
    // The Ref of the latest build: read other providers, invalidate them.
    Ref ref() const { return currentRef(); }
    StateGuard guard() const { return makeGuard(); }

    // Whether two states count as the same (no notification). Default: operator==, or never.
    virtual bool sameState(const S& a, const S& b) const {
        if constexpr (std::equality_comparable<S>)
            return a == b;
        else
            return false;
    }

private:
    state_detail::Box buildValueErased(Ref ref) final { return std::make_shared<const S>(build(std::move(ref))); }
    bool sameStateBox(const void* a, const void* b) const final {
        return sameState(*static_cast<const S*>(a), *static_cast<const S*>(b));
    }
};

template <class S>
class AsyncNotifier : public state_detail::NotifierBase {
public:
    using State = S;

    AsyncValue<S> state() const {
        return AsyncValue<S>::fromState(*static_cast<const state_detail::AsyncState*>(stateBox()));
    }

protected:
    virtual QCoro::Task<ApiResult<S>> build(Ref ref) = 0;

    void setState(AsyncValue<S> next) { setStateBox(std::make_shared<const state_detail::AsyncState>(next.state())); }
    void setData(S value) { setState(AsyncValue<S>::data(std::move(value))); }
    Ref ref() const { return currentRef(); }
    StateGuard guard() const { return makeGuard(); }

    // Whether two loaded values count as the same. Default: operator==, or never.
    virtual bool sameState(const S& a, const S& b) const {
        if constexpr (std::equality_comparable<S>)
            return a == b;
        else
            return false;
    }

private:
    QCoro::Task<state_detail::ErasedResult> buildFutureErased(Ref ref) final {
        return state_detail::eraseFuture<S>(build(std::move(ref)));
    }
    bool sameStateBox(const void* a, const void* b) const final {
        return sameState(*static_cast<const S*>(a), *static_cast<const S*>(b));
    }
};

namespace state_detail {

template <class Self, class N, Kind K>
class NotifierHandle : public ProviderHandle<Self> {
public:
    using NotifierType = N;
    using State = typename N::State;
    static constexpr Kind kind = K;
    static constexpr bool isFamily = false;

    // Uses another notifier object (a subclass of N, say): factory returns std::unique_ptr<N>.
    template <class F>
    Override overrideWith(F factory) const {
        return this->replaced([&](ProviderDef& d) {
            d.makeNotifier = [factory = std::move(factory)](const KeyBox*) -> std::shared_ptr<NotifierBase> {
                return std::shared_ptr<N>(factory());
            };
        });
    }

protected:
    explicit NotifierHandle(ProviderId id) : ProviderHandle<Self>(std::move(id)) {}
    static ProviderId make(bool autoDispose) {
        auto d = ProviderHandle<Self>::newDef(K, autoDispose);
        d->makeNotifier = [](const KeyBox*) -> std::shared_ptr<NotifierBase> { return std::make_shared<N>(); };
        return {std::move(d), nullptr};
    }
};

template <class Instance, class N, class Key, Kind K>
class NotifierFamilyHandle {
public:
    static constexpr Kind kind = K;
    static constexpr bool isFamily = true;
    static_assert(FamilyKey<Key>, "a family key needs copy, == and qHash or std::hash");
    static_assert(std::is_constructible_v<N, Key>, "a family's notifier is constructed from its key");

    Instance operator()(Key key) const {
        return Instance(ProviderId{id_.def, std::make_shared<const KeyOf<Key>>(std::move(key))});
    }
    // Every instance uses another notifier: factory(key) returns std::unique_ptr<N>.
    template <class F>
    Override overrideWith(F factory) const {
        auto d = std::make_shared<ProviderDef>(*id_.def);
        d->makeNotifier = [factory = std::move(factory)](const KeyBox* key) -> std::shared_ptr<NotifierBase> {
            return std::shared_ptr<N>(factory(keyOf<Key>(key)));
        };
        return Override{id_, std::move(d)};
    }
    const ProviderId& id() const { return id_; }

protected:
    explicit NotifierFamilyHandle(bool autoDispose) {
        auto d = std::make_shared<ProviderDef>();
        d->kind = K;
        d->autoDispose = autoDispose;
        d->makeNotifier = [](const KeyBox* key) -> std::shared_ptr<NotifierBase> {
            return std::make_shared<N>(keyOf<Key>(key));
        };
        id_ = {std::move(d), nullptr};
    }
    ProviderId id_;
};

}  // namespace state_detail

template <class N>
class NotifierProvider : public state_detail::NotifierHandle<NotifierProvider<N>, N, state_detail::Kind::notifier> {
    using Base = state_detail::NotifierHandle<NotifierProvider<N>, N, state_detail::Kind::notifier>;

public:
    using ReadType = typename N::State;

    NotifierProvider() : Base(Base::make(false)) {}
    explicit NotifierProvider(AutoDisposeTag) : Base(Base::make(true)) {}

    static const typename N::State& view(const void* v) { return *static_cast<const typename N::State*>(v); }

private:
    template <class, class, class, state_detail::Kind>
    friend class state_detail::NotifierFamilyHandle;
    explicit NotifierProvider(state_detail::ProviderId id) : Base(std::move(id)) {}
};

template <class N>
class AsyncNotifierProvider
    : public state_detail::NotifierHandle<AsyncNotifierProvider<N>, N, state_detail::Kind::asyncNotifier> {
    using Base = state_detail::NotifierHandle<AsyncNotifierProvider<N>, N, state_detail::Kind::asyncNotifier>;

public:
    using DataType = typename N::State;
    using ReadType = AsyncValue<typename N::State>;

    AsyncNotifierProvider() : Base(Base::make(false)) {}
    explicit AsyncNotifierProvider(AutoDisposeTag) : Base(Base::make(true)) {}

    static AsyncValue<typename N::State> view(const void* v) {
        return AsyncValue<typename N::State>::fromState(*static_cast<const state_detail::AsyncState*>(v));
    }

private:
    template <class, class, class, state_detail::Kind>
    friend class state_detail::NotifierFamilyHandle;
    explicit AsyncNotifierProvider(state_detail::ProviderId id) : Base(std::move(id)) {}
};

template <class N, class K>
class NotifierProviderFamily
    : public state_detail::NotifierFamilyHandle<NotifierProvider<N>, N, K, state_detail::Kind::notifier> {
    using Base = state_detail::NotifierFamilyHandle<NotifierProvider<N>, N, K, state_detail::Kind::notifier>;

public:
    NotifierProviderFamily() : Base(false) {}
    explicit NotifierProviderFamily(AutoDisposeTag) : Base(true) {}
};

template <class N, class K>
class AsyncNotifierProviderFamily
    : public state_detail::NotifierFamilyHandle<AsyncNotifierProvider<N>, N, K, state_detail::Kind::asyncNotifier> {
    using Base = state_detail::NotifierFamilyHandle<AsyncNotifierProvider<N>, N, K, state_detail::Kind::asyncNotifier>;

public:
    AsyncNotifierProviderFamily() : Base(false) {}
    explicit AsyncNotifierProviderFamily(AutoDisposeTag) : Base(true) {}
};
