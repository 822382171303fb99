/*
 * Exercises the seller activity's routes by sending requests to a demo with its own server and
 * world. Each test builds a fresh rig, so the switches, links and settings of one do not reach
 * another. The tests follow a group from code to link to unlinking, the 403 and 405 answers, and
 * the push setting. The last one carries the state of one rig into a second and compares what both
 * answer.
 */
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
// The base's server and world exist before this constructor's body runs, so the routes can be
// installed on them here.
struct ActivityDemoRig : LedgerRig {
    ActivityDemoRig() {
        // The kit is a local that ends with the constructor; the seller activity's handlers hold
        // the book and the clock instead of it.
        devserver::DemoKit kit(server, world);
        // The user settings answer the push switch, as in the whole demo.
        devserver::installDemoSettings(kit);
        devserver::installDemoSellerActivity(kit);
    }
    static QString group(qint64 shop = devserver::demoOwnedShopId) {
        return u"api/mobile/shops/"_s + QString::number(shop) + u"/seller-activity/telegram-group"_s;
    }
    // Not a plain look: after a code was asked for, this read is what links the group.
    Json status() { return get(group()).body["data"]; }
};
}  // namespace

class SellerActivityDemoServiceTest : public QObject {
    Q_OBJECT
private slots:
    void aGroupLinksItselfOnceACodeWasAsked() {
        ActivityDemoRig rig;
        // Nothing was stored for the owned shop yet, so the default entry answers.
        QCOMPARE(rig.status()["status"].get<std::string>(), "none");
        const Json code = rig.send("POST", ActivityDemoRig::group() + u"/link-code"_s).body["data"];
        QVERIFY(code["deeplink"].get<std::string>().starts_with("tg://resolve?domain="));
        QVERIFY(code["web_deeplink"].get<std::string>().starts_with("https://t.me/"));
        // The link happens in this read; the request for a code above has only set the mark.
        const Json linked = rig.status();
        QVERIFY(linked["linked"].get<bool>());
        QCOMPARE(QString::fromStdString(linked["chat_title"].get<std::string>()),
                 devserver::demoSellerActivityGroupTitle);
        QVERIFY(linked["linked_at"].is_string());

        const Json after = rig.send("DELETE", ActivityDemoRig::group()).body["data"];
        QCOMPARE(after["status"].get<std::string>(), "unlinked");
        QVERIFY(!after["linked"].get<bool>());
        // No new code was asked for since the link, so reading again must not bring the group
        // back.
        QCOMPARE(rig.status()["status"].get<std::string>(), "unlinked");
    }

    void onlyTheOwnerAndSwitchesAnswer405() {
        ActivityDemoRig rig;
        // The group switch is still off here, so the request gets as far as the owner check and
        // the answer is 403.
        QCOMPARE(rig.get(ActivityDemoRig::group(devserver::demoServedShopId)).status, 403);
        rig.send("POST", devserver::demoSellerActivitySwitchRoute,
                 Json{{"group_missing", true}, {"push_missing", true}});
        QCOMPARE(rig.get(ActivityDemoRig::group()).status, 405);
        // The push part's refusal takes the place of the whole settings answer, not just of its
        // own field.
        QCOMPARE(rig.get(u"api/mobile/user-settings"_s).status, 405);
        rig.send("POST", devserver::demoSellerActivitySwitchRoute,
                 Json{{"group_missing", false}, {"push_missing", false}});
        QCOMPARE(rig.get(ActivityDemoRig::group()).status, 200);
    }

    void thePushSettingIsKeptPerUser() {
        ActivityDemoRig rig;
        // No choice is stored for this user yet, and that reads as on.
        QVERIFY(rig.get(u"api/mobile/user-settings"_s).body["data"]["seller_activity_push_enabled"].get<bool>());
        const auto off = rig.send("PATCH", u"api/mobile/user-settings/seller-activity-push"_s,
                                  Json{{"seller_activity_push_enabled", false}});
        QCOMPARE(off.status, 200);
        QVERIFY(!rig.get(u"api/mobile/user-settings"_s).body["data"]["seller_activity_push_enabled"].get<bool>());
        // A string is not taken for a boolean, whatever it says.
        QCOMPARE(rig.send("PATCH", u"api/mobile/user-settings/seller-activity-push"_s,
                          Json{{"seller_activity_push_enabled", "no"}})
                     .status,
                 422);
    }

    // A restart finds what the owner set up: the linked group, his settings with the push switch,
    // the sessions he closed, the reward he chose and his referral code; the next link code is numbered on.
    void theOwnersSetupOutlivesARestart() {
        ActivityDemoRig rig;
        const QString code = ActivityDemoRig::group() + u"/link-code"_s;
        const std::string first = rig.send("POST", code).body["data"]["code"].get<std::string>();
        // This read completes the link before the state is carried over. Without it the mark would
        // be carried instead, and each rig would link the group by its own later read.
        QVERIFY(rig.status()["linked"].get<bool>());
        const QString settings = u"api/mobile/user-settings/"_s;
        QCOMPARE(rig.send("PATCH", settings + u"seller-activity-push"_s, Json{{"seller_activity_push_enabled", false}})
                     .status,
                 200);
        QCOMPARE(rig.send("PATCH", settings + u"show-kassa-tab"_s, Json{{"show_kassa_tab", false}}).status, 200);
        QCOMPARE(rig.send("PATCH", settings + u"daily-reminder-time"_s, Json{{"daily_reminder_time", "21:30"}}).status,
                 200);
        QCOMPARE(rig.send("DELETE", u"api/mobile/sessions/302"_s).status, 200);
        QCOMPARE(rig.send("POST",
                          u"api/mobile/users/referral-rewards/"_s + QString::number(devserver::demoPendingRewardId) +
                              u"/choose"_s,
                          Json{{"choice", "balance"}})
                     .status,
                 200);
        QCOMPARE(rig.send("POST", u"api/mobile/users/create-referal"_s, Json{{"referal_code", "DEMO2026"}}).status,
                 200);

        // The second rig is built in full first, so the seller activity's part is registered with
        // its world by the time the state is restored into it.
        ActivityDemoRig again;
        again.restoreFrom(rig);
        // The whole bodies are compared as text, so a difference in any field fails the test.
        for (const QString& path : {ActivityDemoRig::group(), u"api/mobile/user-settings"_s, u"api/mobile/sessions"_s,
                                    u"api/mobile/users/referral-rewards"_s, u"api/mobile/users/balance-history"_s})
            QCOMPARE(again.get(path).body.dump(), rig.get(path).body.dump());
        // Equal answers alone would not show that the changes were made, so the chosen values are
        // checked as well.
        const Json kept = again.get(u"api/mobile/user-settings"_s).body["data"];
        QVERIFY(kept["seller_activity_push_enabled"] == false && kept["show_kassa_tab"] == false);
        // The time was sent as "21:30" and is answered with seconds.
        QVERIFY(kept["daily_reminder_time"] == "21:30:00");
        QCOMPARE(again.get(u"api/mobile/sessions"_s).body["data"].size(), std::size_t(2));
        QCOMPARE(again.world->users.value(devserver::demoUserId).referralCode, u"DEMO2026"_s);
        const std::string next = again.send("POST", code).body["data"]["code"].get<std::string>();
        QVERIFY(next != first);
        // The first code took number 1 and left the counter at 2, which the restored rig goes on
        // from. A counter starting over at 1 would repeat the first code.
        QVERIFY(next.ends_with("x2"));
    }
};

BEXLORA_TEST(SellerActivityDemoServiceTest)
#include "seller_activity_test.moc"
