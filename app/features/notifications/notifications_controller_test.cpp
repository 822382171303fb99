/*
 * Runs the notification providers against a fake service: a test scripts the replies, waits until
 * the providers settle, and then compares their values and the number of requests made on each
 * route. The cases cover a signed-out user, a good load followed by failed reloads, and marking a
 * notification seen. Subscriptions are held through the longer tests because the feed and the list
 * are auto-disposed and need a listener to stay alive between steps.
 */
#include "features/notifications/notifications_controller.h"

#include "features/notifications/notifications_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace notificationstest;
using namespace notifications;

// Qt Test runs each private slot as a test of its own, and each one builds a new rig, so scripted
// replies and request counts do not carry over.
class NotificationsControllerTest : public QObject {
    Q_OBJECT
private slots:
    void signedOutAsksNothing() {
        Rig rig(false, false);
        QCOMPARE(rig.tc->waitForSettled(notificationCountProvider).value(), NotificationCount{});
        QCOMPARE(rig.tc->waitForSettled(notificationsFeedProvider).value(), NotificationsFeed{});
        QVERIFY(rig.tc->waitForSettled(notificationsProvider).value().isEmpty());
        // Neither count can be negative, so a sum of 0 proves that both routes were left alone.
        QCOMPARE(rig.service.count("GET", countRoute) + rig.service.count("GET", feedRoute), 0);
    }

    void listAndUnreadCount() {
        Rig rig;
        rig.replyFeed(feed({item(3), item(2, true)}, 10));
        rig.replyCount(5, 2);
        Subscription keep = rig.container().listen(unreadNotificationsCountProvider, [](int) {});
        Subscription keepList = rig.container().listen(notificationsProvider, [](const auto&) {});
        const auto list = rig.tc->waitForSettled(notificationsProvider);
        QCOMPARE(list.value().size(), 2);
        QCOMPARE(list.value()[1].id, 2);
        // The count has its own request, so a settled list does not mean that the count has
        // arrived; the test waits for it separately.
        QVERIFY(rig.tc->runUntil([&] { return rig.container().read(unreadNotificationsCountProvider) == 2; }));

        // Status 200 with an object under "data" where the feed has a list: the reply succeeds as
        // HTTP, yet the provider must end in an error.
        rig.service.reply("GET", feedRoute, Reply::json(200, Json{{"data", {{"x", 1}}}}));
        rig.service.reply("GET", countRoute, Reply::json(500, Json{{"message", "x"}}));
        rig.container().invalidate(notificationsFeedProvider);
        rig.container().invalidate(notificationCountProvider);
        QVERIFY(rig.tc->runUntil([&] { return rig.container().read(notificationsProvider).hasError(); }));
        QCOMPARE(rig.container().read(notificationsProvider).error().message,
                 u"Kechirasiz, noma'lum xatolik yuz berdi"_s);
        QVERIFY(rig.tc->runUntil([&] { return rig.container().read(notificationCountProvider).hasError(); }));
        // The number was 2 before the reload; after the error it has to be 0 and not the old
        // value.
        QCOMPARE(rig.container().read(unreadNotificationsCountProvider), 0);
    }

    // A seen one sends nothing; an unread one is sent on every opening until one succeeds,
    // and only a success reloads the feed and the counts.
    void markingSeen() {
        Rig rig;
        rig.replyFeed(feed({item(3)}));
        rig.replyCount(1, 1);
        Subscription keepFeed = rig.container().listen(notificationsProvider, [](const auto&) {});
        Subscription keepCount = rig.container().listen(notificationCountProvider, [](const auto&) {});
        rig.tc->waitForSettled(notificationsProvider);
        rig.tc->waitForSettled(notificationCountProvider);
        // The counts so far are the baseline, so the later checks measure only the requests that
        // marking causes.
        const int feeds = rig.service.count("GET", feedRoute);
        const int counts = rig.service.count("GET", countRoute);

        AppNotification seen;
        seen.id = 2;
        seen.isShow = true;
        rig.run(markNotificationSeen(rig.container(), seen));
        QCOMPARE(rig.service.count("GET", seenRoute), 0);

        AppNotification unread;
        unread.id = 3;
        rig.service.reply("GET", seenRoute, Reply::json(404, Json{{"message", "no"}}));
        rig.run(markNotificationSeen(rig.container(), unread));
        // Settling gives an unwanted reload the time to show up before the counts are compared.
        rig.tc->settle();
        QCOMPARE(rig.service.count("GET", seenRoute), 1);
        QCOMPARE(rig.service.count("GET", feedRoute), feeds);
        QCOMPARE(rig.service.count("GET", countRoute), counts);

        rig.service.reply("GET", seenRoute, Reply::json(200, Json::object()));
        // The first call worked on a copy, so this notification still has isShow false and is sent
        // again.
        rig.run(markNotificationSeen(rig.container(), unread));
        // 7 is the user the rig signs in by default and 3 is the notification's id.
        QCOMPARE(rig.service.lastRequest("GET", seenRoute)->path, u"api/mobile/notifications/7/3/change-show"_s);
        rig.tc->settle();
        QCOMPARE(rig.service.count("GET", seenRoute), 2);
        // The reloads run after the marking task has ended, so the test waits for exactly one more
        // request on each route.
        QVERIFY(rig.tc->runUntil([&] {
            return rig.service.count("GET", feedRoute) == feeds + 1 &&
                   rig.service.count("GET", countRoute) == counts + 1;
        }));
    }
};

BEXLORA_TEST(NotificationsControllerTest)
#include "notifications_controller_test.moc"
