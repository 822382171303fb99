#pragma once
// Watches the signed-in user's notifications for as long as the program runs.
#include "core/state/provider.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>

class NotificationWatcher : public QObject {
    Q_OBJECT
public:
    explicit NotificationWatcher(qint64 userId) : userId_(userId) {}

    // The user's private realtime channel of notifications.
    static QString channelFor(qint64 userId);

    qint64 userId() const { return userId_; }
    bool isRunning() const { return running_; }
    void start() { running_ = true; }
    void stop() { running_ = false; }

private:
    qint64 userId_;
    bool running_ = false;
};

// A running watcher while a user with an id is signed in; null otherwise.
extern const Provider<std::shared_ptr<NotificationWatcher>> notificationWatcherProvider;
