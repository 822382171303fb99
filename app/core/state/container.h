#pragma once
// ProviderContainer owns all state: the value of every provider used through it, the services,
// and the dependencies between them. The program makes one on Clock::system(); every test makes
// its own on a ManualClock (testkit::TestContainer), with overrides.
//
//   ProviderContainer container(clock, {apiClientProvider.overrideWithInstance(fakeClient)});
//   container.read(p)                  the value (services: T&), built on first use
//   container.notifier(p)              a notifier provider's object
//   container.listen(p, cb)            calls cb(value) on every change; ends with the Subscription
//   container.invalidate(p)            builds p again; invalidate(family) does every instance
//   co_await container.future(p)       ApiResult<T> of an async provider once it has settled
//
// What the graph guarantees:
// - A change of a watched value rebuilds the dependent: at once when someone listens to it
//   (directly or through what depends on it, or awaits it), else lazily on its next read. A
//   new value equal to the old one changes nothing and notifies nobody.
// - An async build that was superseded (a dependency changed, invalidate, dispose) never
//   delivers: its result is dropped, its Ref is no longer mounted, its onDispose callbacks ran.
// - While an async provider reloads, or after a reload failed, its AsyncValue keeps the last
//   loaded value (isReloading(), hasError()).
// - A build that answers a failure is retried on the container's clock up to 10 more times:
//   200 ms before the first retry, doubling up to 6.4 s (200, 400, ... 6400, 6400). Readers
//   see the error at once; retries do not flip the value back to loading. Dispose, a rebuild or
//   an invalidation stops them; a success or an invalidation starts the count afresh. A build
//   that throws is a fault of the program: its error (kind unknown) is not retried.
// - Invalidations raised while a build or a listener runs are queued and applied after it;
//   listeners are called over a snapshot, so one may close subscriptions (its own too), listen
//   anew or navigate. Waiters of ref.future are resumed the same way.
// - An auto-dispose provider nobody watches, listens to, awaits or keeps alive is disposed at
//   the next turn of the event loop (its onDispose callbacks run); so one read of it is not
//   lost before the caller uses the value.
// - Destroying the container disposes every provider, newest first; then resumes the waiters
//   still awaiting with a failure (the services are still there); then destroys the services,
//   newest first.
#include "core/state/provider.h"
#include "core/state/subscription.h"

#include <vector>

class Clock;

class ProviderContainer {
public:
    explicit ProviderContainer(Clock& clock, std::vector<Override> overrides = {});
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;

    Clock& clock() const;

    // Adds an override; false (and nothing changes) when its target was already built.
    bool addOverride(Override o);

    template <class P>
    typename P::ReadType read(const P& p) {
        if constexpr (P::kind == state_detail::Kind::service) {
            return *static_cast<typename P::ServiceType*>(state_detail::service(origin(), p.id()).get());
        } else {
            const state_detail::Box box =
                state_detail::get(origin(), p.id(), state_detail::selectorOf(p), state_detail::Access::read);
            return P::view(box.get());
        }
    }

    template <class P>
    typename P::NotifierType& notifier(const P& p) {
        return static_cast<typename P::NotifierType&>(state_detail::notifier(origin(), p.id()));
    }

    // cb takes the value (const V&) or nothing. The provider is built now if needed.
    template <class P, class F>
    [[nodiscard]] Subscription listen(const P& p, F callback, ListenOptions options = {}) {
        static_assert(P::kind != state_detail::Kind::service, "services do not change: read them");
        return Subscription(state_detail::listen(origin(), p.id(), state_detail::selectorOf(p),
                                                 state_detail::listenFn<P>(std::move(callback)),
                                                 options.fireImmediately));
    }

    template <class P>
    void invalidate(const P& p) {
        state_detail::invalidate(origin(), p.id(), P::isFamily);
    }

    // Awaits the provider's settled result without depending on it (keeps it alive meanwhile).
    template <class P>
    FutureAwaiter<typename P::DataType> future(const P& p) {
        return FutureAwaiter<typename P::DataType>(state_detail::future(origin(), p.id()));
    }

    // Whether the provider (or family instance) currently exists in this container.
    template <class P>
    bool exists(const P& p) {
        return state_detail::exists(origin(), p.id());
    }

private:
    state_detail::Origin origin() const { return {d_.get(), nullptr}; }
    std::shared_ptr<state_detail::ContainerImpl> d_;
};

// The container's clock, for loaders: ref.read(clockProvider).
extern const ServiceProvider<Clock> clockProvider;
