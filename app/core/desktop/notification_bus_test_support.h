#pragma once
// A desktop notification service on a private D-Bus of the test's own: a dbus-daemon started
// for the test and a stand-in for org.freedesktop.Notifications that records what it is asked
// to show and can report a click. A test program that includes this links Qt6::DBus.
//
//   desktoptest::NotificationBus bus;
//   if (!bus.start()) QSKIP("dbus-daemon is not available");
//   DesktopNotifications n(std::make_unique<DBusNotificationBackend>(bus.clientName()));
//   ... bus.shown()[0].summary ...; bus.click(bus.shown()[0].id);
#include "core/desktop/dbus_notification_backend.h"
#include "testkit/pump.h"

#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVirtualObject>

namespace desktoptest {

class NotificationBus {
public:
    struct Notice {
        uint id = 0;
        QString app, summary, body;
    };

    NotificationBus() = default;
    NotificationBus(const NotificationBus&) = delete;
    NotificationBus& operator=(const NotificationBus&) = delete;
    ~NotificationBus() {
        QDBusConnection::disconnectFromBus(clientName());
        QDBusConnection::disconnectFromBus(serviceName());
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.kill();
            daemon_.waitForFinished(5000);
        }
    }

    // Starts the daemon and registers the service; false when dbus-daemon cannot run here.
    bool start() {
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!daemon_.waitForStarted(5000) || !daemon_.waitForReadyRead(5000)) return false;
        const QString address = QString::fromUtf8(daemon_.readLine()).trimmed();
        QDBusConnection server = QDBusConnection::connectToBus(address, serviceName());
        QDBusConnection client = QDBusConnection::connectToBus(address, clientName());
        return server.isConnected() && client.isConnected() &&
               server.registerVirtualObject(path(), &service_, QDBusConnection::SingleNode) &&
               server.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }

    // The connection the program's side uses: DBusNotificationBackend(clientName()).
    static QString clientName() { return QStringLiteral("bexlora-test-notify-client"); }

    const QList<Notice>& shown() const { return service_.shown; }
    // The user clicks the bubble of this notification.
    void click(uint id) {
        QDBusMessage m = QDBusMessage::createSignal(path(), iface(), QStringLiteral("ActionInvoked"));
        m.setArguments({id, QStringLiteral("default")});
        QDBusConnection(serviceName()).send(m);
    }

private:
    static QString serviceName() { return QStringLiteral("bexlora-test-notify-service"); }
    static QString path() { return QStringLiteral("/org/freedesktop/Notifications"); }
    static QString iface() { return QStringLiteral("org.freedesktop.Notifications"); }

    // Answers the two calls the backend makes; a virtual object needs no meta-object of its own.
    class Service final : public QDBusVirtualObject {
    public:
        QList<Notice> shown;
        uint nextId = 7;

        QString introspect(const QString&) const override { return {}; }
        bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
            if (message.interface() != iface()) return false;
            if (message.member() == u"GetCapabilities") {
                connection.send(
                    message.createReply(QVariant(QStringList{QStringLiteral("body"), QStringLiteral("actions")})));
                return true;
            }
            if (message.member() == u"Notify") {
                const QVariantList a = message.arguments();
                const uint id = nextId++;
                shown.append({id, a.value(0).toString(), a.value(3).toString(), a.value(4).toString()});
                connection.send(message.createReply(QVariant::fromValue(id)));
                return true;
            }
            return false;
        }
    };

    QProcess daemon_;
    Service service_;
};

}  // namespace desktoptest
