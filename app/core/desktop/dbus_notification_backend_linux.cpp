/*
 * Shows notifications over D-Bus and maps clicks back to the ids of the caller. init asks the
 * service for its capabilities, which decides whether bodies are escaped, and subscribes to its
 * signals; show sends Notify and files the returned id in ids_, which the signal handlers read and
 * prune. Both return an error text, empty on success. init must come first, because show uses the
 * application name and the markup flag it stores.
 */
#include "core/desktop/dbus_notification_backend.h"

#include "core/desktop/session_bus.h"
#include "core/desktop/tray_icon.h"
#include "shared/l10n/l10n.h"

#include <QtCore/QVariantMap>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>

#include <qcoro/qcorosignal.h>

using namespace Qt::StringLiterals;

namespace {
const QString service = u"org.freedesktop.Notifications"_s;
const QString path = u"/org/freedesktop/Notifications"_s;
const QString interface = u"org.freedesktop.Notifications"_s;
const QString defaultAction = u"default"_s;

// Awaits the answer of a call made on bus.
QCoro::Task<QDBusMessage> callAsync(QDBusConnection bus, QDBusMessage message) {
    QDBusPendingCallWatcher watcher(bus.asyncCall(message));
    // A call that has already finished, for instance because it could not be sent, needs no
    // waiting. The watcher lives in the coroutine frame and so survives the suspension.
    if (!watcher.isFinished()) co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    co_return watcher.reply();
}

QDBusConnection busNamed(const QString& name) {
    // A name only looks up a connection opened earlier. An unknown name gives an unconnected
    // object, which init detects with isConnected.
    return name.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(name);
}
}  // namespace

DBusNotificationBackend::DBusNotificationBackend(QString connectionName) : connectionName_(std::move(connectionName)) {}

DBusNotificationBackend::~DBusNotificationBackend() = default;

QVariantList DBusNotificationBackend::notifyArguments(const QString& appName, const QString& title, const QString& body,
                                                      bool bodyMarkup) {
    // Actions are a flat list of pairs, a key followed by its label.
    const QStringList actions{defaultAction, l10n::tr(u"Открыть", u"Ochish")};
    // The explicit uint and int matter, since the D-Bus signature is derived from the variant
    // types. Id 0 replaces no earlier notification, and -1 leaves the display time to the service.
    return {appName, uint(0),       QString(), title, bodyMarkup ? body.toHtmlEscaped() : body,
            actions, QVariantMap(), int(-1)};
}

QCoro::Task<QString> DBusNotificationBackend::init(QString appName) {
    // Asking for the session bus where there is none would launch one.
    if (connectionName_.isEmpty() && !sessionbus::inEnvironment()) co_return u"no D-Bus session bus"_s;
    QDBusConnection bus = busNamed(connectionName_);
    if (!bus.isConnected()) co_return u"no D-Bus session bus"_s;
    appName_ = appName;
    QPointer<DBusNotificationBackend> self(this);
    const QDBusMessage reply =
        co_await callAsync(bus, QDBusMessage::createMethodCall(service, path, interface, u"GetCapabilities"_s));
    if (!self) co_return u"gone"_s;
    if (reply.type() != QDBusMessage::ReplyMessage) co_return reply.errorName() + u": "_s + reply.errorMessage();
    const QStringList capabilities = reply.arguments().value(0).toStringList();
    bodyMarkup_ = capabilities.contains(u"body-markup"_s);
    // Once both subscriptions have succeeded, a repeated init only refreshes the name and the
    // markup flag.
    if (!connected_) {
        connected_ =
            bus.connect(service, path, interface, u"ActionInvoked"_s, this, SLOT(onActionInvoked(uint, QString))) &&
            bus.connect(service, path, interface, u"NotificationClosed"_s, this, SLOT(onClosed(uint, uint)));
        if (!connected_) co_return u"cannot listen to the notification service"_s;
    }
    co_return QString();
}

QCoro::Task<QString> DBusNotificationBackend::show(quint64 id, QString title, QString body) {
    QPointer<DBusNotificationBackend> self(this);
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, u"Notify"_s);
    call.setArguments(notifyArguments(appName_, title, body, bodyMarkup_));
    const QDBusMessage reply = co_await callAsync(busNamed(connectionName_), call);
    if (reply.type() != QDBusMessage::ReplyMessage) co_return reply.errorName() + u": "_s + reply.errorMessage();
    // The backend may be destroyed during the wait. The notification was still accepted, so this
    // counts as success, but there is no map left to file its id in.
    if (!self) co_return QString();
    self->ids_.insert(reply.arguments().value(0).toUInt(), id);
    co_return QString();
}

void DBusNotificationBackend::onActionInvoked(uint serverId, const QString& action) {
    if (action != defaultAction) return;
    // Signals about notifications of other programs can arrive here too; their ids are not in the
    // map and are ignored.
    const auto it = ids_.constFind(serverId);
    if (it != ids_.constEnd()) emit activated(it.value());
}

void DBusNotificationBackend::onClosed(uint serverId, uint) { ids_.remove(serverId); }

std::unique_ptr<NotificationBackend> makePlatformNotificationBackend(TrayIcon* tray) {
    std::unique_ptr<NotificationBackend> fallback;
    // Without a tray the fallback stays null and D-Bus is the one real backend handed over.
    if (tray) fallback = std::make_unique<TrayNotificationBackend>(*tray);
    return std::make_unique<FallbackNotificationBackend>(std::make_unique<DBusNotificationBackend>(),
                                                         std::move(fallback));
}
