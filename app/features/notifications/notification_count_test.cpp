/*
 * Runs both count providers over a fake service. The data-driven test covers the accepted body
 * shapes and the floor at 0; the other covers the signed-out session and a failing request.
 */
#include "features/notifications/notification_count.h"

#include "features/shell/shell_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using devserver::Reply;

class NotificationCountTest : public QObject {
    Q_OBJECT

private slots:
    void readsTheCounts_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("all");
        QTest::addColumn<int>("unread");
        QTest::newRow("data object") << QByteArray(R"({"data":{"all":12,"read":5,"unread":7}})") << 12 << 7;
        // Without an envelope the counts are taken from the body itself, and numbers sent as text
        // are accepted.
        QTest::newRow("bare object") << QByteArray(R"({"all":"4","unread":"3"})") << 4 << 3;
        QTest::newRow("missing counts") << QByteArray(R"({"data":{}})") << 0 << 0;
        QTest::newRow("negative") << QByteArray(R"({"data":{"all":-2,"unread":-1}})") << 0 << 0;
    }
    void readsTheCounts() {
        QFETCH(QByteArray, body);
        QFETCH(int, all);
        QFETCH(int, unread);
        shelltest::Rig rig;
        rig.service.reply("GET", u"api/mobile/notifications/get-all-count"_s,
                          Reply::json(200, Json::parse(body.toStdString())));
        // The count has to settle first, because the unread provider also gives 0 while loading.
        const AsyncValue<NotificationCount> count = rig.tc->waitForSettled(notificationCountProvider);
        QVERIFY(count.hasValue());
        QCOMPARE(count.value().all, all);
        QCOMPARE(count.value().unread, unread);
        QCOMPARE(rig.container().read(unreadNotificationsCountProvider), unread);
    }

    // Signed out nothing is asked; a failing count reads as 0 unread.
    void signedOutAndFailures() {
        shelltest::Rig out(Session{});
        QCOMPARE(out.tc->waitForSettled(notificationCountProvider).value(), NotificationCount{});
        // Zeros could also come from an answer, so the number of requests proves that none was
        // sent.
        QCOMPARE(out.service.count("GET", u"api/mobile/notifications/get-all-count"_s), 0);

        shelltest::Rig rig;
        rig.service.reply("GET", u"api/mobile/notifications/get-all-count"_s, Reply::json(500, Json{{"message", "x"}}));
        // Held to the end of the test, so the unread provider stays listened to while the request
        // fails.
        Subscription keep = rig.container().listen(unreadNotificationsCountProvider, [] {});
        // Waits for the error itself: checking for 0 earlier would pass on the loading state.
        QVERIFY(rig.tc->runUntil([&] { return rig.container().read(notificationCountProvider).hasError(); }));
        QCOMPARE(rig.container().read(unreadNotificationsCountProvider), 0);
    }
};

BEXLORA_TEST(NotificationCountTest)
#include "notification_count_test.moc"
