#pragma once
// Test helpers of the network and config folders: run a task to its end on the manual clock,
// and a REST client wired to the fake service with a local store of its own.
#include "core/config/env.h"
#include "core/network/api_client.h"
#include "core/storage/local_storage.h"
#include "core/storage/sealing.h"
#include "core/time/clock.h"
#include "testkit/fake_service.h"
#include "testkit/pump.h"

#include <QtCore/QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace nettest {

// Drives the loop and the clock until the task ends; nothing when it never does.
template <class T>
auto finish(QCoro::Task<T> task, ManualClock& clock) {
    using R = std::conditional_t<std::is_void_v<T>, bool, T>;
    auto out = std::make_shared<std::optional<R>>();
    auto relay = [](QCoro::Task<T> t, std::shared_ptr<std::optional<R>> result) -> QCoro::Task<void> {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(t);
            *result = true;
        } else {
            R value = co_await std::move(t);
            *result = std::move(value);
        }
    };
    QCoro::Task<void> running = relay(std::move(task), out);
    testkit::runUntil(clock, [out] { return out->has_value(); });
    return std::move(*out);
}

// A local store in a temporary folder whose sealing key lives in a file there.
struct Store {
    Store(const Env& env, ManualClock& clock)
        : storage(dir.path(), env,
                  std::make_shared<SealingKeySource>(
                      nullptr, std::make_unique<FileKeyKeeper>(dir.filePath(QStringLiteral("store.key"))), clock)) {
        finish(storage.init(), clock);
    }
    QTemporaryDir dir;
    LocalStorage storage;
};

// The fake service, an Env (by default with the service as the development host), a store and
// the REST client.
struct Rig {
    using Urls = std::function<EnvUrls(const testkit::FakeService&)>;
    explicit Rig(const Urls& urls = {})
        : env(urls ? urls(service) : service.devUrls()), store(env, clock), api(env, clock, store.storage) {}

    template <class T>
    auto run(QCoro::Task<T> task) {
        return finish(std::move(task), clock);
    }
    void setToken(const QString& token) { run(store.storage.setToken(token)); }
    LocalStorage& storage() { return store.storage; }

    ManualClock clock;
    testkit::FakeService service{clock};
    Env env;
    Store store;
    ApiClient api;
};

}  // namespace nettest
