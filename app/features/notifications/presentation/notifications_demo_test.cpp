// The road a new user walks on the demo service: the window waits in the tray, a new debt
// reminder arrives as a desktop pop-up (over a notification service on a private D-Bus), the
// click brings the notifications page, the reminder is opened (both badges drop by one) and
// followed into the other shop to its client, and two news entries are read. Both tabs are saved
// as pictures (build/screenshots/notifications_*.png).
#include "core/desktop/dbus_notification_backend.h"
#include "core/desktop/desktop_notifications.h"
#include "core/desktop/desktop_notifier.h"
#include "core/desktop/notification_bus_test_support.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "devserver/demo/notifications.h"
#include "devserver/demo/world.h"
#include "devserver/realtime_server.h"
#include "features/notifications/notification_watcher.h"
#include "features/notifications/notifications_test_support.h"
#include "features/notifications/presentation/feed_list_models.h"
#include "features/notifications/presentation/notifications_page.h"
#include "router/navigator.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace notificationstest;
using namespace notifications;

// Runs the feature end to end in one test, against a demo service whose clock the test moves by
// hand and a navigator that records calls instead of changing pages. Each step starts from the
// state the one before left, so the order matters: counts are taken before the reminder is
// released, and the page is built after the pop-up was clicked. Results that arrive through
// asynchronous work are awaited with runUntil before they are compared.
class NotificationsDemoTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void theRoadOfANewUser() {
        desktoptest::NotificationBus bus;
        // A machine without the daemon skips the test instead of failing it. The bus has to run
        // before the pop-ups are initialised against it.
        if (!bus.start()) QSKIP("dbus-daemon is not available");
        testkit::RecordingNavigator nav;
        Rig rig(true, false, {navigatorProvider.overrideWithInstance(nav)}, true);
        rig.signIn(devserver::demoUserId);
        rig.selectShop(devserver::demoOwnedShopId);
        DesktopNotifications popups(
            std::make_unique<DBusNotificationBackend>(desktoptest::NotificationBus::clientName()));
        // The payload of a pop-up is the location to open, so the handler passes it to the
        // navigator as it is. A click without a payload goes nowhere.
        popups.setClickHandler([&nav](const std::optional<QString>& payload) {
            if (payload) nav.go(*payload);
        });
        rig.run(popups.init());
        QVERIFY(popups.isInitialized());
        rig.container().read(desktopNotifierProvider).bind(&popups);

        // The callbacks do nothing. The subscriptions are held so that both providers have a
        // listener while no page exists yet.
        Subscription keepCount = rig.container().listen(unreadNotificationsCountProvider, [](int) {});
        Subscription keepWatcher = rig.container().listen(notificationWatcherProvider, [](const auto&) {});
        const QString channel = NotificationWatcher::channelFor(devserver::demoUserId);
        // The reminder must not be released before the channel is subscribed, or its message could
        // pass with nobody listening.
        QVERIFY(
            rig.tc->runUntil([&] { return rig.service.realtime().subscribedChannels().contains(channel); }, 60'000));
        // Waits for a count above zero, so that unreadBefore is a loaded number and not the one
        // from before the first load.
        QVERIFY(rig.tc->runUntil([&] { return rig.container().read(unreadNotificationsCountProvider) > 0; }));
        const int unreadBefore = rig.container().read(unreadNotificationsCountProvider);

        // In the tray: the new reminder comes as a pop-up, and its click opens the page.
        rig.serviceClock.advance(devserver::demoNewReminderMs);
        // The pop-up and the badge are awaited one after the other, as neither proves that the
        // other has been updated.
        QVERIFY(rig.tc->runUntil([&] { return bus.shown().size() == 1; }, 0));
        QVERIFY(rig.tc->runUntil(
            [&] { return rig.container().read(unreadNotificationsCountProvider) == unreadBefore + 1; }));
        bus.click(bus.shown()[0].id);
        QVERIFY(rig.tc->runUntil([&] { return !nav.calls.empty(); }, 0));
        QCOMPARE(nav.lastLocation(), u"/notifications"_s);

        widgettest::HostFixture host;
        auto* page = host.setContent(new NotificationsPage(rig.container(), 0));
        // Waits for real work in flight to end and then lets the test container come to rest, so
        // that pictures and counts are not taken halfway.
        const auto settle = [&] {
            rig.tc->runUntil([&] { return rig.tc->clock().realWorkInFlight() == 0; }, 0);
            rig.tc->settle();
        };
        QVERIFY(rig.tc->runUntil([&] { return page->model()->rowCount() > 0; }));
        settle();
        QVERIFY(page->tabCount(0) == unreadBefore + 1);

        // The newest is the reminder of the shop the user serves in.
        const AppNotification fresh = page->model()->items().front();
        // fresh is a copy: opening the entry refills the model, and a reference into its list
        // would not outlive that.
        QCOMPARE(fresh.shopId, devserver::demoServedShopId);
        QVERIFY(!fresh.isShow);
        page->list()->setFocus();
        page->list()->setCurrentIndex(page->model()->index(0));
        // Return reaches the page through the list's activated signal, the keyboard's way to the
        // same handler as a click.
        QTest::keyClick(page->list(), Qt::Key_Return);
        QVERIFY(rig.tc->runUntil([&] { return page->tabCount(0) == unreadBefore; }));
        // The badge and the row are awaited separately: the count may drop before the list shows
        // the entry as seen.
        QVERIFY(
            rig.tc->runUntil([&] { return page->model()->rowCount() > 0 && page->model()->items().front().isShow; }));
        settle();
        QVERIFY(!testkit::saveScreenshot(host.window.get(), u"notifications_feed"_s).isEmpty());

        auto* open = page->findChild<QPushButton*>(u"openClientAction"_s);
        QVERIFY(open);
        // Forgets the call made by the pop-up's click; otherwise the wait below would end at once
        // on the old entry.
        nav.calls.clear();
        open->setFocus();
        QTest::keyClick(open, Qt::Key_Space);
        QVERIFY(rig.tc->runUntil([&] { return !nav.calls.empty(); }));
        // The page switches the shop before it navigates, so once the navigator has a call the new
        // shop must already be selected.
        QCOMPARE(rig.container().read(selectedShopProvider)->id, devserver::demoServedShopId);
        QCOMPARE(nav.lastLocation(), u"/clients/"_s + QString::number(*fresh.clientId));

        // Two news read.
        page->tabs()->setFocus();
        QTest::keyClick(page->tabs(), Qt::Key_Right);
        QCOMPARE(page->tabs()->currentIndex(), 1);
        QListView* news = page->newsList();
        news->setFocus();
        for (int row : {0, 1}) {
            news->setCurrentIndex(news->model()->index(row, 0));
            QTest::keyClick(news, Qt::Key_Return);
            settle();
        }
        // Ten left after two were read means twelve unread at the start, so adding or removing a
        // built-in news entry changes this number.
        QCOMPARE(page->tabCount(1), 10);
        QVERIFY(!testkit::saveScreenshot(host.window.get(), u"notifications_news"_s).isEmpty());
    }
};

BEXLORA_TEST(NotificationsDemoTest)
#include "notifications_demo_test.moc"
