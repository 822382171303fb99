#include "devserver/demo/notifications.h"

#include "devserver/demo/demo_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::LedgerRig;

namespace {

struct NotificationsDemoRig : LedgerRig {
    NotificationsDemoRig() {
        devserver::DemoKit kit(server, world);
        devserver::installDemoNotifications(kit);
    }
    Json feed() { return get(u"api/mobile/notifications/get-all"_s).body; }
    Json counts() { return get(u"api/mobile/notifications/get-all-count"_s).body; }
    int markRead(qint64 id) {
        return get(u"api/mobile/notifications/"_s + QString::number(devserver::demoUserId) + u'/' +
                   QString::number(id) + u"/change-show"_s)
            .status;
    }
};

}  // namespace

class DemoNotificationsTest : public QObject {
    Q_OBJECT
private slots:
    // A restart finds the feed with what was read in it and the reminder that came after the
    // sign-in, does not seed it again, and numbers the next reminder after them.
    void theFeedAndItsReadStateOutliveARestart() {
        NotificationsDemoRig rig;
        const Json seeded = rig.feed()["data"];
        const qint64 newest = seeded[0]["id"].get<qint64>();
        QCOMPARE(rig.markRead(newest), 200);
        const int unread = rig.counts()["unread"].get<int>();
        rig.clock.advance(devserver::demoNewReminderMs);
        QCOMPARE(rig.counts()["unread"].get<int>(), unread + 1);

        NotificationsDemoRig again;
        again.restoreFrom(rig);
        QCOMPARE(again.feed().dump(), rig.feed().dump());
        QCOMPARE(again.counts().dump(), rig.counts().dump());
        QVERIFY(again.feed()["data"][1]["is_show"] == true);
        // The same session brings no second reminder; a new sign-in does, numbered on.
        again.clock.advance(devserver::demoNewReminderMs);
        QCOMPARE(again.counts()["unread"].get<int>(), unread + 1);
        again.token = again.world->issueToken(devserver::demoUserId);
        again.counts();
        again.clock.advance(devserver::demoNewReminderMs);
        const Json after = again.feed()["data"];
        QCOMPARE(after.size(), seeded.size() + 2);
        QCOMPARE(after[0]["id"].get<qint64>(), after[1]["id"].get<qint64>() + 1);
    }

    // Marking a notice seen is a GET, yet it is written to the demo's file at once: the service
    // started again from the file finds it seen.
    void aNoticeSeenIsWrittenToTheFileAtOnce() {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"world.json"_s);
        NotificationsDemoRig rig;
        QString error;
        QVERIFY2(rig.world->keepIn(file, &error), qPrintable(error));
        const qint64 newest = rig.feed()["data"][0]["id"].get<qint64>();
        QCOMPARE(rig.markRead(newest), 200);

        NotificationsDemoRig again;
        QVERIFY2(again.world->keepIn(file, &error), qPrintable(error));
        again.token = rig.token;
        QVERIFY(again.feed()["data"][0]["is_show"] == true);
        QCOMPARE(again.feed().dump(), rig.feed().dump());
    }
};

BEXLORA_TEST(DemoNotificationsTest)
#include "notifications_test.moc"
