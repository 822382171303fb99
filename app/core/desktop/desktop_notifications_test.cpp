/*
 * Follows a notification from show() to the click that brings its payload back, with fakes in
 * place of the platform. Most tests drive a DesktopNotifications over one FakeBackend, set
 * failures in its shared State and read there what arrived. Tests that look at shown notifications
 * call settle() first, so that the tasks show() starts can run. The last two put a
 * FallbackNotificationBackend over fakes to check which backend serves and what is reported when
 * none does.
 */
#include "core/desktop/desktop_notifications.h"

#include "core/desktop/desktop_test_support.h"
#include "core/storage/storage_test_support.h"
#include "testkit/pump.h"
#include "testkit/test_registry.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using desktoptest::FakeBackend;
using desktoptest::FakeTray;

// The macro specialises a Qt template, so it has to stand outside the namespaces; the payload
// column of the click test carries this type.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {
// QCoro::Task can be moved but not copied, hence the hand-over.
bool finish(QCoro::Task<void> task) { return storagetest::finishReal(std::move(task)); }
}  // namespace

class DesktopNotificationsTest : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeBackend::State> backend_;
    // Owns the fake; the test reaches its records through its own share of the State.
    std::unique_ptr<DesktopNotifications> notifications_;

    // The cast is unchecked and holds because init() below builds notifications_ over a
    // FakeBackend.
    FakeBackend& fake() { return static_cast<FakeBackend&>(notifications_->backend()); }

private slots:
    // QtTest runs this before every test function and data row, so records and notification ids
    // start afresh each time.
    void init() {
        backend_ = std::make_shared<FakeBackend::State>();
        notifications_ = std::make_unique<DesktopNotifications>(std::make_unique<FakeBackend>(backend_));
    }
    // Drops the handlers too, whose captures refer to locals of the test that just ended.
    void cleanup() { notifications_.reset(); }

    void initSetsUpTheBackendOnce() {
        QVERIFY(finish(notifications_->init()));
        QVERIFY(finish(notifications_->init()));
        QVERIFY(notifications_->isInitialized());
        // The second init() finished without reaching the backend; otherwise this would be 2.
        QCOMPARE(backend_->inits, 1);
        QCOMPARE(backend_->appName, u"Bexlora"_s);
    }

    void nothingIsShownBeforeOrAfterAFailedInit() {
        notifications_->show(u"Bexlora"_s, u"before"_s);
        backend_->initError = u"no notification service"_s;
        // QtTest fails the test if this message never comes, so the line checks the log as well as
        // silencing it.
        QTest::ignoreMessage(QtDebugMsg, "Notifications init failed: no notification service");
        QVERIFY(finish(notifications_->init()));
        QVERIFY(!notifications_->isInitialized());
        notifications_->show(u"Bexlora"_s, u"after"_s);
        // Gives a wrongly started show the chance to arrive; without it the empty list would prove
        // nothing.
        testkit::settle();
        QVERIFY(backend_->shown.isEmpty());
    }

    void clickRestoresTheWindowThenHandsOverThePayload_data() {
        QTest::addColumn<std::optional<QString>>("payload");
        QTest::newRow("location") << std::optional<QString>(u"/notifications/42"_s);
        QTest::newRow("draft location") << std::optional<QString>(u"/kirim/draft/7"_s);
        QTest::newRow("none") << std::optional<QString>();
    }
    void clickRestoresTheWindowThenHandsOverThePayload() {
        QFETCH(std::optional<QString>, payload);
        QStringList calls;
        // Starts as a text no row uses, so that in the "none" row an empty payload can only have
        // come from the handler.
        std::optional<QString> received = u"unset"_s;
        notifications_->setWindowRestorer([&] { calls << u"restore"_s; });
        notifications_->setClickHandler([&](const std::optional<QString>& p) {
            calls << u"handler"_s;
            received = p;
        });
        QVERIFY(finish(notifications_->init()));
        // A decoy with another payload: if ids were mixed up, the click below would deliver
        // "/elsewhere".
        notifications_->show(u"Первое"_s, u"other"_s, u"/elsewhere"_s);
        notifications_->show(u"Yangi xabar"_s, u"Qarz to'landi"_s, payload);
        testkit::settle();
        QCOMPARE(backend_->shown.size(), 2);
        QCOMPARE(backend_->shown[1].title, u"Yangi xabar"_s);
        QCOMPARE(backend_->shown[1].body, u"Qarz to'landi"_s);

        fake().click(backend_->shown[1].id);
        QCOMPARE(calls, (QStringList{u"restore"_s, u"handler"_s}));
        QCOMPARE(received, payload);
    }

    // A failed show must not leave a payload behind. Ids start at 1 in a fresh object, so click(1)
    // aims at the failed notification, while 999 was never given out.
    void aFailedOrUnknownNotificationIsNotClickable() {
        int clicks = 0;
        notifications_->setClickHandler([&](const std::optional<QString>&) { ++clicks; });
        QVERIFY(finish(notifications_->init()));
        backend_->showError = u"service vanished"_s;
        QTest::ignoreMessage(QtDebugMsg, "Notification show failed: service vanished");
        notifications_->show(u"Bexlora"_s, u"x"_s, u"/a"_s);
        testkit::settle();
        fake().click(1);
        fake().click(999);
        QCOMPARE(clicks, 0);
    }

    void trayBalloonsServeWhenThePrimaryFails() {
        auto trayState = std::make_shared<FakeTray::State>();
        FakeTray tray(trayState);
        // FakeTray refuses messages until a menu has been set, even an empty one.
        tray.setMenu({});
        auto primary = std::make_shared<FakeBackend::State>();
        primary->initError = u"no service"_s;
        DesktopNotifications n(std::make_unique<FallbackNotificationBackend>(
            std::make_unique<FakeBackend>(primary), std::make_unique<TrayNotificationBackend>(tray)));
        std::optional<QString> received;
        n.setClickHandler([&](const std::optional<QString>& p) { received = p; });
        QVERIFY(finish(n.init()));
        QVERIFY(n.isInitialized());
        n.show(u"Bexlora"_s, u"first"_s, u"/one"_s);
        n.show(u"Bexlora"_s, u"second"_s, u"/two"_s);
        testkit::settle();
        QCOMPARE(trayState->messages.size(), 2);
        QCOMPARE(trayState->messages[1], std::make_pair(u"Bexlora"_s, u"second"_s));
        // The tray's signal carries no id, so the backend answers with that of the second balloon,
        // which leads to "/two".
        emit tray.messageClicked();  // only the latest balloon is clickable
        QCOMPARE(received, std::optional<QString>(u"/two"_s));

        trayState->messagesWork = false;
        QTest::ignoreMessage(QtDebugMsg, "Notification show failed: the tray cannot show messages");
        n.show(u"Bexlora"_s, u"third"_s);
        testkit::settle();
    }

    // With both backends failing, the reasons are joined in the order tried and active() stays
    // null.
    void noFacilityAtAllReportsEveryReason() {
        auto a = std::make_shared<FakeBackend::State>();
        auto b = std::make_shared<FakeBackend::State>();
        a->initError = u"no bus"_s;
        b->initError = u"no tray"_s;
        FallbackNotificationBackend backend(std::make_unique<FakeBackend>(a), std::make_unique<FakeBackend>(b));
        QCOMPARE(*storagetest::finishReal(backend.init(u"Bexlora"_s)), u"no bus; no tray"_s);
        QCOMPARE(backend.active(), nullptr);
    }
};

BEXLORA_TEST(DesktopNotificationsTest)
#include "desktop_notifications_test.moc"
