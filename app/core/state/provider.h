#pragma once
// The provider kinds. Declare a provider once, as a constant, and define it in a .cpp:
//
//   // header
//   extern const FutureProvider<UserShops> userShopsProvider;
//   extern const FutureProviderFamily<ClientInfo, int> clientInfoProvider;
//   // .cpp
//   const FutureProvider<UserShops> userShopsProvider([](Ref ref) -> QCoro::Task<ApiResult<UserShops>> {
//       if (!ref.watch(sessionProvider.select(&Session::isLoggedIn))) co_return UserShops{};
//       ...
//   });
//   const FutureProviderFamily<ClientInfo, int> clientInfoProvider(AutoDispose,
//       [](Ref ref, int clientId) -> QCoro::Task<ApiResult<ClientInfo>> { ... });
//
//   Provider<T>            sync value, build T(Ref)
//   FutureProvider<T>      async loader, build QCoro::Task<ApiResult<T>>(Ref), value AsyncValue<T>;
//                          a failed build is retried (see container.h)
//   ServiceProvider<T>     a process-wide object owned by the container (REST client, store):
//                          built once on first use by std::unique_ptr<T>(Ref), read as T&,
//                          destroyed with the container after every other provider, newest first
//   NotifierProvider<N>, AsyncNotifierProvider<N>: see notifier.h
//
// Every kind but services has a family (ProviderFamily, FutureProviderFamily, ...): its build
// also takes the key, and family(key) is the provider of that instance. A key is any copyable
// type with == and qHash or std::hash. Pass AutoDispose first to dispose an instance nobody
// watches, listens to, awaits or keeps alive; without it a provider (or family instance) lives
// as long as its container. Use AutoDispose for families keyed by an open-ended id.
//
// A new value equal to the old one (operator==, or the equality passed last to the
// constructor) notifies nobody; for types without ==, every new value notifies.
//
// Overrides, given to the container before first use: p.overrideWithValue(v),
// p.overrideWith(build), family.overrideWith(build) for every instance, family(key).overrideWith...
// for one instance, service.overrideWithInstance(object) for an object the test owns.
#include "core/state/ref.h"

struct AutoDisposeTag {
    explicit constexpr AutoDisposeTag() = default;
};
inline constexpr AutoDisposeTag AutoDispose{};

// A replacement of a provider, a family or one family instance in one container.
struct Override {
    state_detail::ProviderId target;  // key empty: the provider, or every instance of a family
    std::shared_ptr<const state_detail::ProviderDef> replacement;
};

// p.select(f): a provider of f(value of p), for watch and listen.
template <class P, class R>
class Selected {
public:
    using ReadType = R;
    static constexpr state_detail::Kind kind = P::kind;
    static constexpr bool isFamily = false;

    template <class F>
    Selected(state_detail::ProviderId id, F f) : id_(std::move(id)) {
        auto s = std::make_shared<state_detail::Selector>();
        s->select = [f = std::move(f)](const void* v) -> state_detail::Box {
            return std::make_shared<const R>(std::invoke(f, P::view(v)));
        };
        s->equals = state_detail::equalsFor<R>();
        selector_ = std::move(s);
    }

    const state_detail::ProviderId& id() const { return id_; }
    const std::shared_ptr<const state_detail::Selector>& selector() const { return selector_; }
    static const R& view(const void* v) { return *static_cast<const R*>(v); }

private:
    state_detail::ProviderId id_;
    std::shared_ptr<const state_detail::Selector> selector_;
};

namespace state_detail {

// What every provider handle shares: its identity, select() and the replacement helper.
template <class Self>
class ProviderHandle {
public:
    const ProviderId& id() const { return id_; }

    template <class F>
    auto select(F f) const {
        using V = decltype(Self::view(nullptr));
        using R = std::decay_t<std::invoke_result_t<F&, const std::decay_t<V>&>>;
        return Selected<Self, R>(id_, std::move(f));
    }

protected:
    explicit ProviderHandle(ProviderId id) : id_(std::move(id)) {}
    Override replaced(std::function<void(ProviderDef&)> change) const {
        auto def = std::make_shared<ProviderDef>(*id_.def);
        change(*def);
        return Override{id_, std::move(def)};
    }
    static std::shared_ptr<ProviderDef> newDef(Kind kind, bool autoDispose) {
        auto d = std::make_shared<ProviderDef>();
        d->kind = kind;
        d->autoDispose = autoDispose;
        return d;
    }
    ProviderId id_;
};

template <class T, class F>
auto valueBuild(F build) {
    return [build = std::move(build)](Ref ref, const KeyBox*) -> Box {
        return std::make_shared<const T>(build(std::move(ref)));
    };
}
template <class T, class K, class F>
auto valueFamilyBuild(F build) {
    return [build = std::move(build)](Ref ref, const KeyBox* key) -> Box {
        return std::make_shared<const T>(build(std::move(ref), keyOf<K>(key)));
    };
}
template <class T, class F>
auto futureBuild(F build) {
    return [build = std::move(build)](Ref ref, const KeyBox*) -> QCoro::Task<ErasedResult> {
        return eraseFuture<T>(build(std::move(ref)));
    };
}
template <class T, class K, class F>
auto futureFamilyBuild(F build) {
    return [build = std::move(build)](Ref ref, const KeyBox* key) -> QCoro::Task<ErasedResult> {
        return eraseFuture<T>(build(std::move(ref), keyOf<K>(key)));
    };
}
template <class T>
QCoro::Task<ApiResult<T>> readyResult(ApiResult<T> result) {
    co_return result;
}

}  // namespace state_detail

template <class T>
class Provider : public state_detail::ProviderHandle<Provider<T>> {
    using Base = state_detail::ProviderHandle<Provider<T>>;

public:
    using Value = T;
    using ReadType = T;
    using Equal = bool (*)(const T&, const T&);
    static constexpr state_detail::Kind kind = state_detail::Kind::value;
    static constexpr bool isFamily = false;

    template <class F>
    requires std::is_invocable_r_v<T, F&, Ref>
    explicit Provider(F build, Equal equal = nullptr) : Base(make(false, std::move(build), equal)) {}
    template <class F>
    requires std::is_invocable_r_v<T, F&, Ref> Provider(AutoDisposeTag, F build, Equal equal = nullptr)
        : Base(make(true, std::move(build), equal)) {}

    Override overrideWithValue(T value) const {
        return overrideWith([value = std::move(value)](Ref) { return value; });
    }
    template <class F>
    Override overrideWith(F build) const {
        return this->replaced(
            [&](state_detail::ProviderDef& d) { d.buildValue = state_detail::valueBuild<T>(std::move(build)); });
    }

    static const T& view(const void* v) { return *static_cast<const T*>(v); }

private:
    template <class, class>
    friend class ProviderFamily;
    explicit Provider(state_detail::ProviderId id) : Base(std::move(id)) {}
    template <class F>
    static state_detail::ProviderId make(bool autoDispose, F build, Equal equal) {
        auto d = Base::newDef(kind, autoDispose);
        d->equals = state_detail::equalsFor<T>(equal);
        d->buildValue = state_detail::valueBuild<T>(std::move(build));
        return {std::move(d), nullptr};
    }
};

template <class T, class K>
class ProviderFamily {
public:
    using Equal = bool (*)(const T&, const T&);
    static constexpr state_detail::Kind kind = state_detail::Kind::value;
    static constexpr bool isFamily = true;
    static_assert(state_detail::FamilyKey<K>, "a family key needs copy, == and qHash or std::hash");

    template <class F>
    requires std::is_invocable_r_v<T, F&, Ref, K>
    explicit ProviderFamily(F build, Equal equal = nullptr) : id_(make(false, std::move(build), equal)) {}
    template <class F>
    requires std::is_invocable_r_v<T, F&, Ref, K> ProviderFamily(AutoDisposeTag, F build, Equal equal = nullptr)
        : id_(make(true, std::move(build), equal)) {}

    Provider<T> operator()(K key) const {
        return Provider<T>(
            state_detail::ProviderId{id_.def, std::make_shared<const state_detail::KeyOf<K>>(std::move(key))});
    }
    // Replaces the build of every instance.
    template <class F>
    Override overrideWith(F build) const {
        auto d = std::make_shared<state_detail::ProviderDef>(*id_.def);
        d->buildValue = state_detail::valueFamilyBuild<T, K>(std::move(build));
        return Override{id_, std::move(d)};
    }
    const state_detail::ProviderId& id() const { return id_; }

private:
    template <class F>
    static state_detail::ProviderId make(bool autoDispose, F build, Equal equal) {
        auto d = std::make_shared<state_detail::ProviderDef>();
        d->kind = kind;
        d->autoDispose = autoDispose;
        d->equals = state_detail::equalsFor<T>(equal);
        d->buildValue = state_detail::valueFamilyBuild<T, K>(std::move(build));
        return {std::move(d), nullptr};
    }
    state_detail::ProviderId id_;
};

template <class T>
class FutureProvider : public state_detail::ProviderHandle<FutureProvider<T>> {
    using Base = state_detail::ProviderHandle<FutureProvider<T>>;

public:
    using DataType = T;
    using Value = AsyncValue<T>;
    using ReadType = AsyncValue<T>;
    using Equal = bool (*)(const T&, const T&);
    static constexpr state_detail::Kind kind = state_detail::Kind::future;
    static constexpr bool isFamily = false;

    template <class F>
    requires std::is_invocable_r_v<QCoro::Task<ApiResult<T>>, F&, Ref> explicit FutureProvider(F build,
                                                                                               Equal equal = nullptr)
        : Base(make(false, std::move(build), equal)) {}
    template <class F>
    requires std::is_invocable_r_v<QCoro::Task<ApiResult<T>>, F&, Ref> FutureProvider(AutoDisposeTag, F build,
                                                                                      Equal equal = nullptr)
        : Base(make(true, std::move(build), equal)) {}

    // Loaded at once with this value (or failure).
    Override overrideWithValue(ApiResult<T> result) const {
        return overrideWith([result = std::move(result)](Ref) { return state_detail::readyResult<T>(result); });
    }
    template <class F>
    Override overrideWith(F build) const {
        return this->replaced(
            [&](state_detail::ProviderDef& d) { d.buildFuture = state_detail::futureBuild<T>(std::move(build)); });
    }

    static AsyncValue<T> view(const void* v) {
        return AsyncValue<T>::fromState(*static_cast<const state_detail::AsyncState*>(v));
    }

private:
    template <class, class>
    friend class FutureProviderFamily;
    explicit FutureProvider(state_detail::ProviderId id) : Base(std::move(id)) {}
    template <class F>
    static state_detail::ProviderId make(bool autoDispose, F build, Equal equal) {
        auto d = Base::newDef(kind, autoDispose);
        d->equals = state_detail::equalsFor<T>(equal);
        d->buildFuture = state_detail::futureBuild<T>(std::move(build));
        return {std::move(d), nullptr};
    }
};

template <class T, class K>
class FutureProviderFamily {
public:
    using Equal = bool (*)(const T&, const T&);
    static constexpr state_detail::Kind kind = state_detail::Kind::future;
    static constexpr bool isFamily = true;
    static_assert(state_detail::FamilyKey<K>, "a family key needs copy, == and qHash or std::hash");

    template <class F>
    requires std::is_invocable_r_v<QCoro::Task<ApiResult<T>>, F&, Ref, K> explicit FutureProviderFamily(
        F build, Equal equal = nullptr)
        : id_(make(false, std::move(build), equal)) {}
    template <class F>
    requires std::is_invocable_r_v<QCoro::Task<ApiResult<T>>, F&, Ref, K> FutureProviderFamily(AutoDisposeTag, F build,
                                                                                               Equal equal = nullptr)
        : id_(make(true, std::move(build), equal)) {}

    FutureProvider<T> operator()(K key) const {
        return FutureProvider<T>(
            state_detail::ProviderId{id_.def, std::make_shared<const state_detail::KeyOf<K>>(std::move(key))});
    }
    template <class F>
    Override overrideWith(F build) const {
        auto d = std::make_shared<state_detail::ProviderDef>(*id_.def);
        d->buildFuture = state_detail::futureFamilyBuild<T, K>(std::move(build));
        return Override{id_, std::move(d)};
    }
    const state_detail::ProviderId& id() const { return id_; }

private:
    template <class F>
    static state_detail::ProviderId make(bool autoDispose, F build, Equal equal) {
        auto d = std::make_shared<state_detail::ProviderDef>();
        d->kind = kind;
        d->autoDispose = autoDispose;
        d->equals = state_detail::equalsFor<T>(equal);
        d->buildFuture = state_detail::futureFamilyBuild<T, K>(std::move(build));
        return {std::move(d), nullptr};
    }
    state_detail::ProviderId id_;
};

template <class T>
class ServiceProvider {
public:
    using ServiceType = T;
    using ReadType = T&;
    static constexpr state_detail::Kind kind = state_detail::Kind::service;
    static constexpr bool isFamily = false;

    template <class F>
    requires std::is_invocable_v<F&, Ref> && std::is_convertible_v<std::invoke_result_t<F&, Ref>, std::unique_ptr<T>>
    explicit ServiceProvider(F build) {
        auto d = std::make_shared<state_detail::ProviderDef>();
        d->kind = kind;
        d->buildService = owning(std::move(build));
        id_ = {std::move(d), nullptr};
    }

    // A service the container does not own (it outlives the container).
    static ServiceProvider borrowed(std::function<T&(Ref)> get) {
        auto d = std::make_shared<state_detail::ProviderDef>();
        d->kind = kind;
        d->buildService = [get = std::move(get)](Ref ref, const state_detail::KeyBox*) -> std::shared_ptr<void> {
            return std::shared_ptr<void>(&get(std::move(ref)), [](void*) {});
        };
        return ServiceProvider(state_detail::ProviderId{std::move(d), nullptr});
    }

    template <class F>
    Override overrideWith(F build) const {
        auto d = std::make_shared<state_detail::ProviderDef>(*id_.def);
        d->buildService = owning(std::move(build));
        return Override{id_, std::move(d)};
    }
    // Uses an object the caller owns (and keeps alive longer than the container).
    Override overrideWithInstance(T& instance) const {
        auto d = std::make_shared<state_detail::ProviderDef>(*id_.def);
        T* p = &instance;
        d->buildService = [p](Ref, const state_detail::KeyBox*) { return std::shared_ptr<void>(p, [](void*) {}); };
        return Override{id_, std::move(d)};
    }

    const state_detail::ProviderId& id() const { return id_; }

private:
    explicit ServiceProvider(state_detail::ProviderId id) : id_(std::move(id)) {}
    template <class F>
    static auto owning(F build) {
        return [build = std::move(build)](Ref ref, const state_detail::KeyBox*) -> std::shared_ptr<void> {
            std::unique_ptr<T> object = build(std::move(ref));
            return std::shared_ptr<T>(std::move(object));
        };
    }
    state_detail::ProviderId id_;
};
