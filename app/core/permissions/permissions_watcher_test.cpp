/*
 * Drives the watcher through its provider with scripted service replies and a virtual clock.
 * Seller prepares a signed-in seller with two shops and records changes of capabilitiesProvider;
 * the tests then alter a reply, trigger a check by timer, focus or notice, and look at two things:
 * how often the permissions were requested and whether the capabilities went loading. Delayed
 * replies are released by the service's own clock, separate from the one that drives the watcher's
 * timer.
 */
#include "core/permissions/permissions_watcher.h"

#include "core/permissions/capabilities.h"
#include "core/shop/shop_providers.h"
#include "core/shop/shop_test_support.h"
#include "devserver/realtime_server.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QWidget>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using testkit::Reply;

namespace {
const QString listPath = u"api/mobile/shops/user-shops"_s;
QString permissionsPath(qint64 shop) { return u"api/mobile/shops/"_s + QString::number(shop) + u"/permissions"_s; }
QString infoPath(qint64 shop) { return u"api/mobile/shops/"_s + QString::number(shop); }

// A seller (user 1) of shops 3 and 7.
struct Seller {
    // Declared first so that it is destroyed last: the recording and the subscription below depend
    // on its container.
    shoptest::Rig rig;
    std::shared_ptr<testkit::Recording<AsyncValue<Capabilities>>> reloads;
    Subscription keepWatcher;

    // Replies are set before the provider is listened to, so the first load finds them. Recording
    // starts after that load has settled, so the reloads counted are later ones.
    explicit Seller(bool realtime = false) {
        if (realtime) rig.service.realtime();
        rig.signIn(1, u"seller"_s);
        rig.service.reply(
            "GET", listPath,
            Reply::json(200,
                        Json{{"data", {{{"id", 3}, {"user_type", "SELLER"}}, {{"id", 7}, {"user_type", "SELLER"}}}}}));
        role(3, "SELLER");
        role(7, "SELLER");
        grant(3, Json{{"add-debt", true}});
        grant(7, Json{{"add-debt", true}});
        keepWatcher = rig.container().listen(permissionsWatcherProvider, [] {});
        rig.tc->runUntil([this] { return watcher() != nullptr; }, 1000);
        rig.tc->waitForSettled(capabilitiesProvider);
        reloads = rig.tc->record(capabilitiesProvider);
    }
    // Sets the role in the shop's own info, beside "data" and not inside it; the list of shops
    // keeps its separate user_type.
    void role(qint64 shop, const char* type) {
        rig.service.reply("GET", infoPath(shop), Reply::json(200, Json{{"data", {{"id", shop}}}, {"user_type", type}}));
    }
    // Replaces the shop's permissions answer for later requests. With a delay, the answer is held
    // until serviceClock has advanced by that much.
    void grant(qint64 shop, const Json& map, qint64 delayMs = 0) {
        rig.service.reply("GET", permissionsPath(shop),
                          Reply::json(200, Json{{"data", {{"permissions", map}}}}).after(delayMs));
    }
    PermissionsWatcher* watcher() { return rig.container().read(permissionsWatcherProvider).get(); }
    // Counts the requests of the capabilities' own loads together with those of the watcher's
    // checks, so a check that finds a change adds two: itself and the reload.
    int asked(qint64 shop = 3) { return rig.service.count("GET", permissionsPath(shop)); }
    // Until every request is answered. settle() alone may return while one is still on the wire
    // (the network runs on its own thread); no virtual time passes.
    void landed() {
        rig.tc->runUntil([this] { return rig.tc->clock().realWorkInFlight() == 0; }, 0);
    }
    // Whether the capabilities were invalidated (they went loading) since the last call.
    bool invalidated() {
        // Settling first lets a pending invalidation reach the recording. The reload is then
        // awaited before clearing, or its end would be counted by the next call.
        rig.tc->settle();
        const bool any = reloads->count() > 0;
        rig.tc->waitForSettled(capabilitiesProvider);
        reloads->clear();
        return any;
    }
};
}  // namespace

class PermissionsWatcherTest : public QObject {
    Q_OBJECT
private slots:
    void onlySellersAreWatched() {
        shoptest::Rig rig;
        rig.signIn(1, u"seller"_s);
        rig.service.reply("GET", listPath, Reply::json(200, Json{{"data", {{{"id", 3}, {"user_type", "OWNER"}}}}}));
        // No user_type here: the owner role comes from the list alone.
        rig.service.reply("GET", infoPath(3), Reply::json(200, Json{{"data", {{"id", 3}}}}));
        Subscription keep = rig.container().listen(permissionsWatcherProvider, [] {});
        rig.tc->waitForSettled(capabilitiesProvider);
        rig.tc->settle();
        QVERIFY(rig.container().read(capabilitiesProvider).value().isOwner);
        QVERIFY(!rig.container().read(permissionsWatcherProvider));

        // A fresh rig without sign-in covers the other case that has no watcher.
        shoptest::Rig signedOut;
        QVERIFY(!signedOut.container().read(permissionsWatcherProvider));
    }

    void aSellerPromotedToOwnerIsNoLongerWatched() {
        Seller s;
        // A QPointer does not keep the watcher alive, so the test can accept either end: already
        // destroyed, or disposed and still held elsewhere.
        QPointer<PermissionsWatcher> first = s.watcher();
        QVERIFY(first && !first->isDisposed());
        QCOMPARE(first->shopId(), 3);
        // The list still says SELLER, so the new role can come only from the reloaded shop info.
        s.role(3, "OWNER");
        s.rig.container().invalidate(shopInfoProvider(3));
        s.rig.tc->waitForSettled(capabilitiesProvider);
        s.rig.tc->settle();
        QVERIFY(s.rig.container().read(capabilitiesProvider).value().isOwner);
        QVERIFY(!s.watcher());
        QVERIFY(!first || first->isDisposed());
    }

    void everyMinuteItComparesThePermissions() {
        Seller s;
        QCOMPARE(s.asked(), 1);  // the capabilities' own request
        // At 59'999 ms no check has run and the count stays 1; one more millisecond completes the
        // period and makes it 2.
        s.rig.tc->advance(PermissionsWatcher::periodMs - 1);
        QCOMPARE(s.asked(), 1);
        s.rig.tc->advance(1);
        QCOMPARE(s.asked(), 2);
        QVERIFY(!s.invalidated());  // the same rights: nothing reloads

        // One right is added and the other kept, so a single differing key must be enough to
        // reload.
        s.grant(3, Json{{"add-debt", true}, {"view-inventory", true}});
        s.rig.tc->advance(PermissionsWatcher::periodMs);
        QVERIFY(s.invalidated());
        QVERIFY(s.rig.container().read(currentCapabilitiesProvider).permissions.viewInventory);

        // A failed answer changes nothing.
        s.rig.service.reply("GET", permissionsPath(3), Reply::empty(500));
        s.rig.tc->advance(PermissionsWatcher::periodMs);
        QVERIFY(!s.invalidated());
    }

    void windowFocusChecksOnceWhileACheckRuns() {
        Seller s;
        QWidget a;
        QWidget b;
        a.show();
        b.show();
        const auto focus = [](QWidget& w) {
            // Activation is asynchronous; without the wait the window changes could merge, and
            // fewer focus events would reach the watcher.
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
        };
        // The delay holds the first check open, so the second and third focus changes meet a busy
        // watcher.
        s.grant(3, Json{{"add-debt", false}}, 1000);
        focus(a);
        focus(b);
        focus(a);
        // The delayed answer keeps the request in flight: wait until the service has it.
        s.rig.tc->runUntil([&] { return s.asked() >= 2; }, 0);
        // One request from the first load and one from the first focus; the other two focus
        // changes added none.
        QCOMPARE(s.asked(), 2);
        QVERIFY(s.watcher()->isBusy());
        // Without this the reload that follows the check would also be held back by 1000 ms.
        s.grant(3, Json{{"add-debt", false}});  // later answers come at once
        s.rig.serviceClock.advance(1000);
        s.landed();
        QVERIFY(!s.watcher()->isBusy());
        QVERIFY(s.invalidated());
        // The answer turned add-debt from true to false, so the capabilities reloaded and made the
        // third request. The next focus makes the fourth and finds equal rights.
        QCOMPARE(s.asked(), 3);
        focus(b);
        s.landed();
        QCOMPARE(s.asked(), 4);
        QVERIFY(!s.invalidated());
    }

    void theRealtimeNotice() {
        Seller s(true);
        devserver::RealtimeServer& realtime = s.rig.service.realtime();
        const QString channel = PermissionsWatcher::channelFor(1);
        // A push before the subscription exists would not reach the watcher.
        QVERIFY(s.rig.tc->runUntil([&] { return realtime.subscribedChannels().contains(channel); }, 60'000));
        QVERIFY(s.watcher()->isListening());
        const int before = s.asked();

        // The payloads cover each way a notice is filtered: its type, its shop, and its shape. The
        // array holds the right text but is no object, so it must be ignored.
        struct Case {
            const char* name;
            Json payload;
            bool reloads;
        };
        const Case cases[] = {
            {"another type", Json{{"type", "news"}}, false},
            {"another shop", Json{{"type", "shop_permissions_updated"}, {"shop_id", 5}}, false},
            {"not an object", Json::array({"shop_permissions_updated"}), false},
            {"this shop as text", Json{{"type", "shop_permissions_updated"}, {"shop_id", "3"}}, true},
            {"this shop", Json{{"type", "shop_permissions_updated"}, {"shop_id", 3}}, true},
            {"no shop named", Json{{"type", "shop_permissions_updated"}}, true},
            {"shop null", Json{{"type", "shop_permissions_updated"}, {"shop_id", nullptr}}, true},
        };
        int reloads = 0;
        for (const Case& c : cases) {
            QCOMPARE(realtime.push(channel, u"notification.created"_s, c.payload), 1);
            // The socket works in real time, which the virtual clock does not move, so the event
            // loop is given 50 ms to deliver the notice.
            QTest::qWait(50);
            QVERIFY2(s.invalidated() == c.reloads, c.name);
            if (c.reloads) ++reloads;
        }
        // The notice itself asks nothing: only the reloads fetch.
        QCOMPARE(s.asked(), before + reloads);
    }

    void switchingShopDropsTheOldWatchersAnswer() {
        Seller s;
        QPointer<PermissionsWatcher> old = s.watcher();
        // The late answer differs from the rights in force, so it would cause a reload if the old
        // watcher still acted on it.
        s.grant(3, Json{{"view-inventory", true}}, 1000);
        s.rig.tc->advance(PermissionsWatcher::periodMs);
        QVERIFY(old->isBusy());

        // Index 1 is shop 7, the second entry of the list that Seller sets up.
        const UserShop seven = s.rig.container().read(userShopsProvider).value().data[1];
        s.rig.run(s.rig.container().notifier(selectedShopProvider).select(seven));
        s.rig.tc->waitForSettled(capabilitiesProvider);
        s.rig.tc->settle();
        QVERIFY(!old || old->isDisposed());
        QCOMPARE(s.watcher()->shopId(), 7);
        // The switch itself reloaded the capabilities; clearing leaves only what the late answer
        // might cause.
        s.reloads->clear();

        // Releases the old shop's answer after its watcher was disposed; it must change nothing in
        // shop 7.
        s.rig.serviceClock.advance(1000);
        s.landed();
        QVERIFY(!s.invalidated());
        QCOMPARE(s.rig.container().read(capabilitiesProvider).value().shopId, std::optional<qint64>(7));
    }
};

// The class with Q_OBJECT lives in a .cpp file, so its generated .moc has to be included after it.
BEXLORA_TEST(PermissionsWatcherTest)
#include "permissions_watcher_test.moc"
