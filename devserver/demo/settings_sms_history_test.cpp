/*
 * Checks the demo's SMS history and referral code through requests to the fake server, reading the
 * JSON of the replies. Each test builds its own rig, so a code created in one does not reach
 * another. The periods are compared with each other, not with fixed sums, so the results hold
 * whatever the date of the service's clock.
 */
#include "devserver/demo/mailings.h"
#include "devserver/demo/settings.h"

#include "devserver/demo/demo_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::LedgerRig;

namespace {

struct SmsHistoryDemoRig : LedgerRig {
    SmsHistoryDemoRig() {
        // The kit is gone when the constructor ends, while the routes are called later, so no
        // handler may hold on to it.
        devserver::DemoKit kit(server, world);
        // Brings the SMS history routes along with the settings.
        devserver::installDemoSettings(kit);
        devserver::installDemoMailings(kit);
    }
};

}  // namespace

class SmsHistoryDemoTest : public QObject {
    Q_OBJECT
private slots:
    void sentOverThreePages() {
        SmsHistoryDemoRig rig;
        int rows = 0;
        QSet<QString> statuses;
        for (int page = 1; page <= 3; ++page) {
            const Json body =
                rig.get(u"api/mobile/users/my-sms-history?per_page=20&page="_s + QString::number(page)).body;
            QCOMPARE(body["pagination"]["last_page"].get<int>(), 3);
            // Must come to 20 + 20 + 5 over the three pages.
            rows += int(body["data"].size());
            for (const Json& s : body["data"]) statuses << QString::fromStdString(s["status"].get<std::string>());
        }
        QCOMPARE(rows, 45);
        // The set tells the two spellings apart, so this fails if the letter case is evened out on
        // the way.
        QVERIFY(statuses.contains(u"DELIVERED"_s) && statuses.contains(u"delivered"_s));
        QVERIFY(statuses.contains(u"queued"_s));
    }

    void purchasesAndSummaryByPeriod() {
        SmsHistoryDemoRig rig;
        const Json all = rig.get(u"api/mobile/sms/purchase-history?page=1&per_page=20&period=all_time"_s).body;
        QSet<QString> sources;
        int free = 0;
        for (const Json& o : all["sms_orders"]) {
            sources << (o["source"].is_null() ? u"none"_s : QString::fromStdString(o["source"].get<std::string>()));
            free += o["price"].get<qint64>() == 0 ? 1 : 0;
        }
        // Compared as a whole set: a source that is missing fails the test, and so does a new one.
        QCOMPARE(sources, (QSet<QString>{u"single"_s, u"included"_s, u"combo"_s, u"none"_s}));
        QCOMPARE(free, 1);
        const Json month = rig.get(u"api/mobile/sms/purchase-history?page=1&per_page=20&period=current_month"_s).body;
        // Strictly fewer on any date, as purchases 200 and 420 days old are never in the current
        // month.
        QVERIFY(month["sms_orders"].size() < all["sms_orders"].size());
        QVERIFY(month["total_sms"].get<qint64>() < all["total_sms"].get<qint64>());
        auto used = [&](const char* period) {
            const Json d =
                rig.get(u"api/mobile/users/my-sms-usage-summary?period="_s + QString::fromLatin1(period)).body["data"];
            return d["total_sms"].get<int>();
        };
        // The amounts added for older months keep this strict even when each seeded SMS falls in
        // this year.
        QVERIFY(used("all_time") > used("this_year"));
        QVERIFY(used("this_year") >= used("current_month"));
    }

    // The owner's status carries the referral code once it is created.
    void ownedReferralCode() {
        SmsHistoryDemoRig rig;
        const QString status =
            u"api/mobile/shops/"_s + QString::number(devserver::demoOwnedShopId) + u"/owner-status"_s;
        // Before a code exists the key has to be absent, not null.
        QVERIFY(!rig.get(status).body["data"]["owner"].contains("owned_referal_code"));
        // Seven letters and digits, within the 4 to 16 allowed. The handler goes by the signed-in
        // user and does not read user_id.
        const auto created = rig.send("POST", u"api/mobile/users/create-referal"_s,
                                      Json{{"referal_code", "DOKON77"}, {"user_id", devserver::demoUserId}});
        QCOMPARE(created.status, 200);
        QVERIFY(rig.get(status).body["data"]["owner"]["owned_referal_code"] == Json("DOKON77"));
    }
};

BEXLORA_TEST(SmsHistoryDemoTest)
#include "settings_sms_history_test.moc"
