#pragma once
// The rig of the sales tests: a container signed in over the fake service (scripted, or with
// the demo shop), its shop id held by the test so that a shop change can be played.
#include "core/config/env_provider.h"
#include "core/network/network_test_support.h"
#include "core/realtime/realtime_provider.h"
#include "core/shop/shop_providers.h"
#include "core/state/notifier.h"
#include "core/storage/local_storage_provider.h"
#include "features/sales/sales_controller.h"
#include "testkit/fake_service.h"
#include "testkit/pump.h"
#include "testkit/test_container.h"

#include <QtCore/QTemporaryDir>

#include <memory>

namespace salestest {

using testkit::Reply;

// The shop the test has selected.
class TestShop : public Notifier<qint64> {
public:
    void set(qint64 id) { setState(id); }

protected:
    qint64 build(Ref) override { return 3; }
};
inline const NotifierProvider<TestShop> testShopProvider;

struct Rig {
    explicit Rig(bool demo = false) : demo_(demo) {
        if (demo) service.installDemo();
        const EnvUrls urls = service.devUrls();
        std::vector<Override> overrides{storeDirectoryProvider.overrideWithValue(dir.path()),
                                        envProvider.overrideWith([urls](Ref) { return std::make_unique<Env>(urls); }),
                                        realtimeUserProvider.overrideWith([](Ref) { return std::optional<qint64>(); })};
        if (!demo)
            overrides.push_back(
                sales::salesShopIdProvider.overrideWith([](Ref ref) { return ref.watch(testShopProvider); }));
        tc = std::make_unique<testkit::TestContainer>(std::move(overrides));
        nettest::finish(store().init(), tc->clock());
        const QString token = demo ? service.demoToken(1) : QStringLiteral("test-token");
        nettest::finish(store().setToken(token), tc->clock());
        nettest::finish(store().setID(1), tc->clock());
        nettest::finish(store().setUserType(QStringLiteral("OWNER")), tc->clock());
    }

    // Loads the shop list and selects the shop (demo rigs).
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
    // Lets the requests on the wire arrive and their answers land.
    void settle() {
        tc->runUntil([this] { return tc->clock().realWorkInFlight() == 0; }, 1000);
        tc->settle();
    }

    ProviderContainer& container() { return tc->container(); }
    LocalStorage& store() { return tc->container().read(localStorageProvider); }
    sales::PosCartNotifier& cart(qint64 clientId = 0) { return container().notifier(sales::posCartProvider(clientId)); }

    bool demo_;
    ManualClock serviceClock;
    testkit::FakeService service{serviceClock};
    QTemporaryDir dir;
    std::unique_ptr<testkit::TestContainer> tc;
};

}  // namespace salestest
