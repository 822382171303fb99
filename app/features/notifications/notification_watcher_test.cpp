// The notification watcher follows the session like the other background watchers.
#include "features/notifications/notification_watcher.h"

#include "router/router_test_support.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class NotificationWatcherTest : public QObject {
    Q_OBJECT

private slots:
    void followsTheSession() {
        QTemporaryDir dir;
        testkit::TestContainer tc(routertest::overrides(dir.path(), routertest::signedIn(7)));
        ProviderContainer& c = tc.container();
        Subscription keep = c.listen(notificationWatcherProvider, [](const std::shared_ptr<NotificationWatcher>&) {});
        const std::shared_ptr<NotificationWatcher> first = c.read(notificationWatcherProvider);
        QVERIFY(first && first->isRunning());
        QCOMPARE(first->userId(), 7);

        routertest::session(c).set(Session{.isLoggedIn = true, .id = 0});
        tc.settle();
        QVERIFY(!c.read(notificationWatcherProvider));
        QVERIFY(!first->isRunning());
    }

    void channelName() { QCOMPARE(NotificationWatcher::channelFor(42), u"private-user-notifications.42"_s); }
};

BEXLORA_TEST(NotificationWatcherTest)
#include "notification_watcher_test.moc"
