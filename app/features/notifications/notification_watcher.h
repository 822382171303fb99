#pragma once
// Watches the signed-in user's notifications for as long as the program runs: checks the feed
// at start, every minute and on every realtime notice, reloads the lists when something new
// arrived and shows the new unread ones on the desktop while the user looks elsewhere.
#include "core/realtime/realtime_service.h"
#include "core/state/provider.h"
#include "core/time/clock.h"
#include "features/notifications/data/notification_models.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class ProviderContainer;

class NotificationWatcher : public QObject, public std::enable_shared_from_this<NotificationWatcher> {
    Q_OBJECT
public:
    static constexpr qint64 periodMs = 60'000;
    static constexpr int maxPopups = 3;
    static constexpr const char* event = "notification.created";

    NotificationWatcher(ProviderContainer& container, qint64 userId);
    ~NotificationWatcher() override;

    // The user's private realtime channel of notifications; other watchers listen on it too.
    static QString channelFor(qint64 userId);

    qint64 userId() const { return userId_; }
    std::optional<qint64> lastMaxId() const { return lastMaxId_; }
    bool isBusy() const { return busy_; }
    bool isDisposed() const { return disposed_; }
    bool isListening() const { return subscription_.active(); }

    // A check now, then every minute, and the realtime channel when the configuration allows.
    void start();
    void dispose();
    // One check; a no-op while a feed load runs.
    void check();

    // The bookkeeping of one loaded feed; gives the notifications to announce, ascending.
    QList<notifications::AppNotification> takeNew(const QList<notifications::AppNotification>& items);

private:
    static QCoro::Task<void> runCheck(std::weak_ptr<NotificationWatcher> weak);
    void listenSocket();
    void handle(const QList<notifications::AppNotification>& items);
    void popUp(const QList<notifications::AppNotification>& fresh);

    ProviderContainer& container_;
    qint64 userId_;
    Timer timer_;
    RealtimeSubscription subscription_;
    std::optional<qint64> lastMaxId_;
    bool busy_ = false;
    bool disposed_ = false;
};

// A running watcher while a user with an id is signed in; null otherwise.
extern const Provider<std::shared_ptr<NotificationWatcher>> notificationWatcherProvider;
