#pragma once
// The rig of the sales tests: a container signed in over the fake service (scripted, or with
// the demo shop), its shop id held by the test so that a shop change can be played.
#include "core/shop/shop_test_support.h"
#include "core/state/notifier.h"
#include "features/sales/sales_controller.h"
#include "testkit/pump.h"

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

struct Rig : shoptest::Rig {
    explicit Rig(bool demo = false)
        : shoptest::Rig(shoptest::RigOptions{.demo = demo, .realtime = false, .start = false}) {
        if (!demo)
            extraOverrides.push_back(
                sales::salesShopIdProvider.overrideWith([](Ref ref) { return ref.watch(testShopProvider); }));
        start();
        signIn();
    }

    // Lets the requests on the wire arrive and their answers land.
    void settle() {
        tc->runUntil([this] { return tc->clock().realWorkInFlight() == 0; }, 1000);
        tc->settle();
    }

    sales::PosCartNotifier& cart(qint64 clientId = 0) { return container().notifier(sales::posCartProvider(clientId)); }
};

}  // namespace salestest
