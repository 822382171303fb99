#include "devserver/demo/seller_activity.h"

#include "devserver/demo/demo_test_support.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/settings.h"
#include "devserver/demo/world.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::LedgerRig;

namespace {
struct ActivityDemoRig : LedgerRig {
    ActivityDemoRig() {
        devserver::DemoKit kit(server, world);
        // The user settings answer the push switch, as in the whole demo.
        devserver::installDemoSettings(kit);
        devserver::installDemoSellerActivity(kit);
    }
    static QString group(qint64 shop = devserver::demoOwnedShopId) {
        return u"api/mobile/shops/"_s + QString::number(shop) + u"/seller-activity/telegram-group"_s;
    }
    Json status() { return get(group()).body["data"]; }
};
}  // namespace

class SellerActivityDemoServiceTest : public QObject {
    Q_OBJECT
private slots:
    void aGroupLinksItselfOnceACodeWasAsked() {
        ActivityDemoRig rig;
        QCOMPARE(rig.status()["status"].get<std::string>(), "none");
        const Json code = rig.send("POST", ActivityDemoRig::group() + u"/link-code"_s).body["data"];
        QVERIFY(code["deeplink"].get<std::string>().starts_with("tg://resolve?domain="));
        QVERIFY(code["web_deeplink"].get<std::string>().starts_with("https://t.me/"));
        const Json linked = rig.status();
        QVERIFY(linked["linked"].get<bool>());
        QCOMPARE(QString::fromStdString(linked["chat_title"].get<std::string>()),
                 devserver::demoSellerActivityGroupTitle);
        QVERIFY(linked["linked_at"].is_string());

        const Json after = rig.send("DELETE", ActivityDemoRig::group()).body["data"];
        QCOMPARE(after["status"].get<std::string>(), "unlinked");
        QVERIFY(!after["linked"].get<bool>());
        QCOMPARE(rig.status()["status"].get<std::string>(), "unlinked");
    }

    void onlyTheOwnerAndSwitchesAnswer405() {
        ActivityDemoRig rig;
        QCOMPARE(rig.get(ActivityDemoRig::group(devserver::demoServedShopId)).status, 403);
        rig.send("POST", devserver::demoSellerActivitySwitchRoute,
                 Json{{"group_missing", true}, {"push_missing", true}});
        QCOMPARE(rig.get(ActivityDemoRig::group()).status, 405);
        QCOMPARE(rig.get(u"api/mobile/user-settings"_s).status, 405);
        rig.send("POST", devserver::demoSellerActivitySwitchRoute,
                 Json{{"group_missing", false}, {"push_missing", false}});
        QCOMPARE(rig.get(ActivityDemoRig::group()).status, 200);
    }

    void thePushSettingIsKeptPerUser() {
        ActivityDemoRig rig;
        QVERIFY(rig.get(u"api/mobile/user-settings"_s).body["data"]["seller_activity_push_enabled"].get<bool>());
        const auto off = rig.send("PATCH", u"api/mobile/user-settings/seller-activity-push"_s,
                                  Json{{"seller_activity_push_enabled", false}});
        QCOMPARE(off.status, 200);
        QVERIFY(!rig.get(u"api/mobile/user-settings"_s).body["data"]["seller_activity_push_enabled"].get<bool>());
        QCOMPARE(rig.send("PATCH", u"api/mobile/user-settings/seller-activity-push"_s,
                          Json{{"seller_activity_push_enabled", "no"}})
                     .status,
                 422);
    }
};

BEXLORA_TEST(SellerActivityDemoServiceTest)
#include "seller_activity_test.moc"
