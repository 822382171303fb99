#pragma once
// The rig of the shop, permission, currency and unit tests: the fake service (with or without
// the demo data) and a run of the program over a store in a temporary folder, signed in as the
// test says. Realtime follows the session, as in the program, unless a rig turns it off.
// Feature rigs derive from it and add their own overrides.
#include "core/config/env_provider.h"
#include "core/network/network_test_support.h"
#include "core/realtime/realtime_provider.h"
#include "core/session/session.h"
#include "core/shop/shop_providers.h"
#include "core/storage/local_storage_provider.h"
#include "testkit/fake_service.h"
#include "testkit/test_container.h"

#include <QtCore/QTemporaryDir>

#include <memory>

namespace shoptest {

struct RigOptions {
    bool demo = false;
    // Off: no realtime connection, whoever is signed in.
    bool realtime = true;
    // Off: the deriving rig sets extraOverrides and calls start() itself, once its own members
    // (a navigator the overrides hand out) exist.
    bool start = true;
};

struct Rig {
    explicit Rig(bool demo = false) : Rig(RigOptions{demo}) {}
    explicit Rig(RigOptions options) : demo_(options.demo), realtime_(options.realtime) {
        if (demo_) service.installDemo();
        if (options.start) start();
    }

    // A fresh container over the same folder: what a restart sees.
    void start() {
        tc.reset();
        const EnvUrls urls = service.devUrls();
        std::vector<Override> overrides{storeDirectoryProvider.overrideWithValue(dir.path()),
                                        envProvider.overrideWith([urls](Ref) { return std::make_unique<Env>(urls); }),
                                        realtimeUserProvider.overrideWith([realtime = realtime_](Ref ref) {
                                            if (!realtime) return std::optional<qint64>();
                                            const Session s = ref.watch(sessionProvider);
                                            return s.isLoggedIn ? std::optional<qint64>(s.id) : std::nullopt;
                                        })};
        overrides.insert(overrides.end(), extraOverrides.begin(), extraOverrides.end());
        tc = std::make_unique<testkit::TestContainer>(std::move(overrides));
        nettest::finish(store().init(), tc->clock());
    }

    // Stores a session before anything reads it (call before the first read of the session).
    void signIn(qint64 userId = 1, QString userType = QStringLiteral("OWNER")) {
        // The demo service knows its own tokens only.
        const QString token = demo_ ? service.demoToken(userId) : QStringLiteral("test-token");
        nettest::finish(store().setToken(token), tc->clock());
        nettest::finish(store().setID(userId), tc->clock());
        nettest::finish(store().setUserType(userType), tc->clock());
    }

    // Loads the shop list and selects the shop.
    void selectShop(qint64 shopId) {
        tc->waitForSettled(userShopsProvider);
        (void)container().read(selectedShopProvider);
        tc->settle();
        const UserShops shops = container().read(userShopsProvider).value();
        for (const UserShop& shop : shops.data)
            if (shop.id == shopId)
                nettest::finish(container().notifier(selectedShopProvider).select(shop), tc->clock());
        tc->settle();
    }

    template <class T>
    auto run(QCoro::Task<T> task) {
        return nettest::finish(std::move(task), tc->clock());
    }

    ProviderContainer& container() { return tc->container(); }
    LocalStorage& store() { return tc->container().read(localStorageProvider); }

    // Added to the container's overrides by the next start() (a page test's navigator).
    std::vector<Override> extraOverrides;
    bool demo_ = false;
    bool realtime_ = true;
    ManualClock serviceClock;
    testkit::FakeService service{serviceClock};
    QTemporaryDir dir;
    std::unique_ptr<testkit::TestContainer> tc;
};

}  // namespace shoptest
