/*
 * Runs the program's providers against the demo service instead of canned replies. The first test
 * signs in and reads shops, currencies, capabilities, units and settings in turn. The second
 * selects a shop where the same user is a seller, waits for the permissions watcher and its
 * channel, then changes the rights on the demo side and waits for the capabilities to show them.
 */
#include "core/currency/currency_providers.h"
#include "core/permissions/capabilities.h"
#include "core/permissions/permissions_watcher.h"
#include "core/shop/shop_providers.h"
#include "core/shop/shop_test_support.h"
#include "core/units/shop_unit_providers.h"
#include "devserver/demo/shops.h"
#include "devserver/realtime_server.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using devserver::DemoShops;

// The demo service as the program sees it: its answers read, and a seller follows a change
// of rights the demo makes.
class DemoShopsTest : public QObject {
    Q_OBJECT
private slots:
    void theDemoShopsRead() {
        shoptest::Rig rig(true);
        rig.signIn(1, u"OWNER"_s);
        const AsyncValue<UserShops> shops = rig.tc->waitForSettled(userShopsProvider);
        QVERIFY(shops.hasValue());
        QCOMPARE(shops.value().data.size(), 2);
        const AsyncValue<QList<CurrencyInfo>> currencies = rig.tc->waitForSettled(shopCurrenciesProvider);
        QVERIFY(currencies.hasValue());
        QCOMPARE(currencies.value().first().code, std::optional<QString>(u"UZS"_s));  // the main one first
        const Capabilities owner = rig.tc->waitForSettled(capabilitiesProvider).value();
        QVERIFY(owner.isOwner);
        // The test selects no shop itself, yet the capabilities must name the owned one.
        QCOMPARE(owner.shopId, std::optional<qint64>(DemoShops::ownedShopId));
        const AsyncValue<QList<ShopUnit>> units = rig.tc->waitForSettled(currentShopUnitsProvider);
        QVERIFY(units.hasValue() && units.value().size() >= 5);
        CurrencyRepository& repository = rig.container().read(currencyRepositoryProvider);
        const auto settings = rig.run(repository.settings(DemoShops::ownedShopId));
        QVERIFY(settings && settings->isSuccess() && settings->data().main());
    }

    void aSellerFollowsTheDemosChangeOfRights() {
        shoptest::Rig rig(true);
        DemoShops* demo = DemoShops::of(rig.service);
        QVERIFY(demo);
        demo->attachRealtime(&rig.service.realtime());
        // The served shop is stored as the selection before sign-in; there user 1 is a seller,
        // which the watcher requires.
        rig.run(rig.store().setSelectedShopId(DemoShops::servedShopId));
        rig.signIn(1, u"OWNER"_s);
        Subscription keep = rig.container().listen(permissionsWatcherProvider, [] {});
        QVERIFY(rig.tc->runUntil([&] { return rig.container().read(permissionsWatcherProvider) != nullptr; }, 60'000));
        const Capabilities before = rig.tc->waitForSettled(capabilitiesProvider).value();
        QVERIFY(!before.isOwner);
        QVERIFY(!before.permissions.useChats);
        const QString channel = PermissionsWatcher::channelFor(1);
        // The change must wait for the subscription, or its notice could go out with no one on the
        // channel.
        QVERIFY(
            rig.tc->runUntil([&] { return rig.service.realtime().subscribedChannels().contains(channel); }, 60'000));

        Json rights = demo->sellerPermissions(DemoShops::servedShopId);
        // The right was checked to be false above, so seeing it true later proves the change
        // arrived.
        rights["use-chats"] = true;
        demo->setSellerPermissions(DemoShops::servedShopId, rights);
        // The limit of 1000 is far below the timer period of 60'000, so waiting out a full period
        // would fail here.
        QVERIFY(rig.tc->runUntil([&] { return rig.container().read(currentCapabilitiesProvider).permissions.useChats; },
                                 1000));
    }
};

BEXLORA_TEST(DemoShopsTest)
#include "demo_seller_test.moc"
