#pragma once
// What one feature hands the program: its routes, what it binds at start-up and the providers
// the root view keeps alive. Each feature returns one from its <f>_feature file; app/app lists
// them once, in route order, and start-up, the root view and the route table read that list.
//
//   Feature kirimFeature() {
//       Feature f{.name = u"kirim"_s};
//       f.setUp = [](FeatureSetup& s) { registerKirimSkladHooks(s.shared<SkladHooks>()); };
//       f.keepAlive << keepAlive(kirimDraftWatcherProvider);
//       return f;
//   }
#include "core/state/container.h"
#include "core/state/subscription.h"
#include "router/route.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

// The start-up bindings, collected over every feature in list order. A value several features
// fill (the warehouse hooks, the ledger reloads) is a shared part: its owner turns it into an
// override in a finisher, which runs after every feature's setUp.
class FeatureSetup {
public:
    // A binding of its own (the shell's frame, a guard).
    void add(Override o) { overrides_.push_back(std::move(o)); }

    // The part of type T that features fill together; made empty on first use.
    template <class T>
    T& shared() {
        std::shared_ptr<void>& slot = parts_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

    // Runs once every feature's setUp ran, in the order added.
    void finally(std::function<void(FeatureSetup&)> finisher) { finishers_.push_back(std::move(finisher)); }

    // Runs the finishers and hands out the overrides, in the order they were added.
    std::vector<Override> take() {
        for (std::size_t i = 0; i < finishers_.size(); ++i) finishers_[i](*this);
        finishers_.clear();
        return std::move(overrides_);
    }

private:
    std::vector<Override> overrides_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> parts_;
    std::vector<std::function<void(FeatureSetup&)>> finishers_;
};

// Starts keeping one provider alive; the subscription ends with the root view.
using KeepAlive = std::function<Subscription(ProviderContainer&)>;

template <class P>
KeepAlive keepAlive(const P& provider) {
    return [&provider](ProviderContainer& c) { return c.listen(provider, [] {}); };
}

struct Feature {
    QString name;
    // Pages outside the navigation shell (sign-in, onboarding).
    QList<RouteDef> topLevelRoutes;
    // Pages inside the shell; every feature's come before any navigation item's.
    QList<RouteDef> shellRoutes;
    // The pages of navigation items and the pages under them, with their whole paths.
    QList<RouteDef> navigationRoutes;
    // Start-up bindings: overrides, and the shared parts the feature fills.
    std::function<void(FeatureSetup&)> setUp;
    // Providers (background watchers) the root view keeps alive while it lives.
    QList<KeepAlive> keepAlive;
};
