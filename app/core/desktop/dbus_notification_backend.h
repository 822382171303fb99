#pragma once
// Notifications through the desktop's notification service (org.freedesktop.Notifications on
// the session bus): Notify to show, ActionInvoked "default" for a click, NotificationClosed to
// forget. Linux only.
#include "core/desktop/notification_backend.h"

#include <QtCore/QHash>
#include <QtCore/QVariantList>

class DBusNotificationBackend final : public NotificationBackend {
    Q_OBJECT
public:
    // connectionName: a D-Bus connection made elsewhere; empty: the session bus.
    explicit DBusNotificationBackend(QString connectionName = {});
    ~DBusNotificationBackend() override;

    QCoro::Task<QString> init(QString appName) override;
    QCoro::Task<QString> show(quint64 id, QString title, QString body) override;

    // The arguments of the Notify call (susssasa{sv}i) for one notification. The service may
    // render the body as markup, so with bodyMarkup the body is escaped and shows as the plain
    // text it is.
    static QVariantList notifyArguments(const QString& appName, const QString& title, const QString& body,
                                        bool bodyMarkup);

private slots:
    void onActionInvoked(uint serverId, const QString& action);
    void onClosed(uint serverId, uint reason);

private:
    QString connectionName_;
    QString appName_;
    bool bodyMarkup_ = false;
    bool connected_ = false;
    QHash<uint, quint64> ids_;  // the service's id -> ours
};
