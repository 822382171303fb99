#pragma once
// The rig of the auth and onboarding tests: the fake service with the demo data, and a run of
// the program (a test container, with the program's routes) over a store in a temporary folder
// that outlives restarts.
#include "app/app_routes.h"
#include "core/config/env_provider.h"
#include "core/network/network_test_support.h"
#include "core/storage/local_storage_provider.h"
#include "core/storage/store_container.h"
#include "testkit/fake_service.h"
#include "testkit/test_container.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace authtest {

struct Rig {
    // extra: overrides every run of the program gets (the recording navigator of a page test)
    // and bindings the program makes at start-up that the test needs too.
    explicit Rig(bool demo = true, std::vector<Override> extra = {}) : extra_(std::move(extra)) {
        if (demo) service.installDemo();
        start();
    }

    // A fresh container over the same folder: what a restart of the program sees.
    void start() {
        tc.reset();
        const EnvUrls urls = service.devUrls();
        std::vector<Override> overrides{appRoutingOverride(), storeDirectoryProvider.overrideWithValue(dir.path()),
                                        envProvider.overrideWith([urls](Ref) { return std::make_unique<Env>(urls); })};
        overrides.insert(overrides.end(), extra_.begin(), extra_.end());
        tc = std::make_unique<testkit::TestContainer>(std::move(overrides));
        nettest::finish(store().init(), tc->clock());
    }

    template <class T>
    auto run(QCoro::Task<T> task) {
        return nettest::finish(std::move(task), tc->clock());
    }

    ProviderContainer& container() { return tc->container(); }
    LocalStorage& store() { return tc->container().read(localStorageProvider); }

    QByteArray file(const QString& name) const {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::vector<Override> extra_;
    ManualClock serviceClock;
    testkit::FakeService service{serviceClock};
    QTemporaryDir dir;
    std::unique_ptr<testkit::TestContainer> tc;
};

}  // namespace authtest
