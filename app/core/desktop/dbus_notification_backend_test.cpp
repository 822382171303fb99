// Linux only (moc does not see Q_OS_*, so the guard is the compiler's own).
#ifndef _WIN32
#include "core/desktop/dbus_notification_backend.h"

#include "core/storage/storage_test_support.h"
#include "testkit/pump.h"
#include "testkit/test_registry.h"

#include <QtCore/QProcess>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

// The desktop's notification service, as far as the backend uses it, on a private bus.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call {
        QString app, summary, body;
        QStringList actions;
        int timeout = 0;
    };
    QList<Call> calls;
    // Starting at 7 keeps the service's ids apart from the 41 and 42 used by the test, so a
    // backend that mixed them up would fail.
    uint nextId = 7;

public slots:
    // Announcing body-markup makes the backend's init turn on the escaping that the test later
    // finds in the recorded body.
    QStringList GetCapabilities() { return {u"body"_s, u"body-markup"_s, u"actions"_s}; }
    // Qt picks the slot by the D-Bus types of the call, so these parameters must mirror the
    // signature susssasa{sv}i. The icon, the hints and the id to replace are accepted but not
    // recorded.
    uint Notify(const QString& app, uint, const QString&, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap&, int timeout) {
        calls.append({app, summary, body, actions, timeout});
        return nextId++;
    }
};

// Runs the backend against a private bus daemon, with the fake service and the client as two named
// connections in one process. Qt runs the slots in the order they are declared, and the
// connections outlive the slot that opened them: the second test relies on this order when it
// drops the service connection left by the first.
class DBusNotificationBackendTest : public QObject {
    Q_OBJECT

    QProcess daemon_;
    QString address_;

    // The signals have to be sent on the connection that owns the service name, because the
    // backend subscribes to signals of that service only.
    static void emitSignal(QDBusConnection& bus, const QString& name, const QVariantList& args) {
        QDBusMessage m =
            QDBusMessage::createSignal(u"/org/freedesktop/Notifications"_s, u"org.freedesktop.Notifications"_s, name);
        m.setArguments(args);
        QVERIFY(bus.send(m));
    }

private slots:
    void initTestCase() {
        // Without forking, the daemon stays the child of this process and can be killed at the
        // end. It prints its address as a line on standard output, which is read below.
        daemon_.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address"_s});
        // A skip in initTestCase skips the whole class, so a machine without the daemon does not
        // report failures.
        if (!daemon_.waitForStarted(5000) || !daemon_.waitForReadyRead(5000)) QSKIP("dbus-daemon is not available");
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    void cleanupTestCase() {
        // Named connections stay in Qt's own table after the local QDBusConnection objects are
        // gone, so they are dropped by name, and before the daemon that serves them is killed.
        QDBusConnection::disconnectFromBus(u"bexlora-test-client"_s);
        QDBusConnection::disconnectFromBus(u"bexlora-test-service"_s);
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }

    void showsAndReportsClicksThroughTheService() {
        QDBusConnection server = QDBusConnection::connectToBus(address_, u"bexlora-test-service"_s);
        QDBusConnection client = QDBusConnection::connectToBus(address_, u"bexlora-test-client"_s);
        QVERIFY(server.isConnected() && client.isConnected());
        FakeNotificationService service;
        // The object is registered before the name, so a caller that finds the service also finds
        // its methods.
        QVERIFY(server.registerObject(u"/org/freedesktop/Notifications"_s, &service, QDBusConnection::ExportAllSlots));
        QVERIFY(server.registerService(u"org.freedesktop.Notifications"_s));

        DBusNotificationBackend backend(u"bexlora-test-client"_s);
        QCOMPARE(*storagetest::finishReal(backend.init(u"Bexlora"_s)), QString());
        QCOMPARE(*storagetest::finishReal(backend.show(41, u"Yangi"_s, u"<i>Ali</i>"_s)), QString());
        QCOMPARE(*storagetest::finishReal(backend.show(42, u"Bexlora"_s, u"two"_s)), QString());
        QCOMPARE(service.calls.size(), 2);
        QCOMPARE(service.calls[0].app, u"Bexlora"_s);
        QCOMPARE(service.calls[0].summary, u"Yangi"_s);
        QCOMPARE(service.calls[0].body, u"&lt;i&gt;Ali&lt;/i&gt;"_s);  // the service renders markup
        QCOMPARE(service.calls[0].actions.value(0), u"default"_s);

        QList<quint64> clicked;
        connect(&backend, &NotificationBackend::activated, this, [&](quint64 id) { clicked << id; });
        // The service gave out 7 for notification 41 and 8 for 42, so this click must come back as
        // 42.
        emitSignal(server, u"ActionInvoked"_s, {uint(8), u"default"_s});
        emitSignal(server, u"ActionInvoked"_s, {uint(7), u"other"_s});     // not a click on the bubble
        emitSignal(server, u"ActionInvoked"_s, {uint(99), u"default"_s});  // another program's
        QVERIFY(testkit::waitFor([&] { return !clicked.isEmpty(); }));
        emitSignal(server, u"NotificationClosed"_s, {uint(7), uint(2)});
        emitSignal(server, u"ActionInvoked"_s, {uint(7), u"default"_s});  // closed: forgotten
        // The wait above ends with the first click, so this pause gives the later signals time to
        // arrive; otherwise a wrongly accepted one could go unnoticed.
        testkit::settle(50);
        QCOMPARE(clicked, QList<quint64>{42});
    }

    void absentServiceFailsInit() {
        QDBusConnection client = QDBusConnection::connectToBus(address_, u"bexlora-test-client"_s);
        // Closing the connection releases the service name, so the GetCapabilities call is
        // answered with an error by the bus itself. init puts the error name first in its text,
        // which is what the prefix check below relies on.
        QDBusConnection::disconnectFromBus(u"bexlora-test-service"_s);
        testkit::settle(50);
        DBusNotificationBackend backend(u"bexlora-test-client"_s);
        const QString error = *storagetest::finishReal(backend.init(u"Bexlora"_s));
        QVERIFY2(error.startsWith(u"org.freedesktop.DBus.Error"_s), qPrintable(error));
    }

    void dbusNotifyCallHasTheServiceShape_data() {
        QTest::addColumn<bool>("markup");
        // This column holds the expected body; both rows pass the same raw text to
        // notifyArguments.
        QTest::addColumn<QString>("body");
        QTest::newRow("plain service") << false << u"<b>Ali & Vali</b>"_s;
        QTest::newRow("markup service: escaped") << true << u"&lt;b&gt;Ali &amp; Vali&lt;/b&gt;"_s;
    }
    void dbusNotifyCallHasTheServiceShape() {
        QFETCH(bool, markup);
        QFETCH(QString, body);
        const QVariantList a =
            DBusNotificationBackend::notifyArguments(u"Bexlora"_s, u"Заголовок"_s, u"<b>Ali & Vali</b>"_s, markup);
        // Notify(susssasa{sv}i): the service rejects a call whose types differ.
        const QList<int> types{QMetaType::QString, QMetaType::UInt,        QMetaType::QString,     QMetaType::QString,
                               QMetaType::QString, QMetaType::QStringList, QMetaType::QVariantMap, QMetaType::Int};
        // The sizes are compared first because the loop indexes both lists with the same counter.
        QCOMPARE(a.size(), types.size());
        for (qsizetype i = 0; i < a.size(); ++i) QCOMPARE(a[i].typeId(), types[i]);
        QCOMPARE(a.value(0).toString(), u"Bexlora"_s);
        QCOMPARE(a.value(1).toUInt(), 0u);  // a new notification, replacing none
        QCOMPARE(a.value(3).toString(), u"Заголовок"_s);
        QCOMPARE(a.value(4).toString(), body);
        QCOMPARE(a.value(5).toStringList().value(0), u"default"_s);  // the click on the bubble
        QCOMPARE(a.value(7).toInt(), -1);
    }

    void dbusBackendWithoutABusFailsInit() {
        // No connection was opened under this name, so init gives up at its isConnected test
        // without sending a call. As the name is not empty, the result does not depend on the
        // session bus of the environment.
        DBusNotificationBackend backend(u"bexlora-no-such-bus"_s);
        const QString error = *storagetest::finishReal(backend.init(u"Bexlora"_s));
        QCOMPARE(error, u"no D-Bus session bus"_s);
    }
};

BEXLORA_TEST(DBusNotificationBackendTest)
#include "dbus_notification_backend_test.moc"
#endif
