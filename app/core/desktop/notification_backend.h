#pragma once
// The platform side of DesktopNotifications. The program takes makePlatformNotificationBackend;
// tests give a fake. A backend reports a click on one of its notifications by the id
// DesktopNotifications gave it.
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>

class TrayIcon;

class NotificationBackend : public QObject {
    Q_OBJECT
public:
    // Each returns an empty text on success, else what went wrong.
    virtual QCoro::Task<QString> init(QString appName) = 0;
    virtual QCoro::Task<QString> show(quint64 id, QString title, QString body) = 0;

signals:
    void activated(quint64 id);
};

// Balloon messages of the tray icon; only the latest one can be clicked.
class TrayNotificationBackend final : public NotificationBackend {
    Q_OBJECT
public:
    explicit TrayNotificationBackend(TrayIcon& tray);
    QCoro::Task<QString> init(QString appName) override;
    QCoro::Task<QString> show(quint64 id, QString title, QString body) override;

private:
    QPointer<TrayIcon> tray_;  // may go first at shutdown
    quint64 latest_ = 0;
};

// The first backend whose init succeeds serves every notification.
class FallbackNotificationBackend final : public NotificationBackend {
    Q_OBJECT
public:
    FallbackNotificationBackend(std::unique_ptr<NotificationBackend> primary,
                                std::unique_ptr<NotificationBackend> fallback);
    QCoro::Task<QString> init(QString appName) override;
    QCoro::Task<QString> show(quint64 id, QString title, QString body) override;
    // The backend in use after init, or null.
    NotificationBackend* active() const { return active_; }

private:
    std::unique_ptr<NotificationBackend> primary_;
    std::unique_ptr<NotificationBackend> fallback_;
    NotificationBackend* active_ = nullptr;
};

// Linux: the desktop's notification service over D-Bus, else the tray's balloons.
// Windows: the tray's balloons (shown as toasts). tray may be null (no fallback).
std::unique_ptr<NotificationBackend> makePlatformNotificationBackend(TrayIcon* tray);
