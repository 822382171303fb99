#include "features/notifications/notification_watcher.h"

#include "core/session/session.h"

using namespace Qt::StringLiterals;

QString NotificationWatcher::channelFor(qint64 userId) {
    return u"private-user-notifications."_s + QString::number(userId);
}

const Provider<std::shared_ptr<NotificationWatcher>> notificationWatcherProvider([](Ref ref) {
    const auto [signedIn, userId] = ref.watch(sessionProvider.select(&Session::signedInUser));
    if (!signedIn || userId == 0) return std::shared_ptr<NotificationWatcher>();
    auto watcher = std::make_shared<NotificationWatcher>(userId);
    watcher->start();
    ref.onDispose([watcher] { watcher->stop(); });
    return watcher;
});
