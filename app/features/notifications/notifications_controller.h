#pragma once
// The notifications' state: the feed, the list, the counts that the shell's badge shows, and
// marking a notification seen.
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/notifications/data/notifications_repository.h"

#include <QtCore/QStringList>

class ProviderContainer;

namespace notifications {

extern const ServiceProvider<NotificationsRepository> notificationsRepositoryProvider;
// Empty without a request while signed out.
extern const FutureProvider<NotificationsFeed> notificationsFeedProvider;
extern const FutureProvider<QList<AppNotification>> notificationsProvider;
// Kept for the run; all zero without a request while signed out.
extern const FutureProvider<NotificationCount> notificationCountProvider;
// The unread count; 0 while loading or when the count failed.
extern const Provider<int> unreadNotificationsCountProvider;

// Nothing for a seen one. On success the feed and the counts reload; a failure is silent and
// the notification stays unread.
// The built-in news entries the user opened, in the order first opened; read again when
// another user signs in. The stored list goes with logout.
class ReadNewsController : public Notifier<QStringList> {
public:
    static constexpr QStringView storeKey = u"notifications.read_news";

    // A new key is added and the whole list written once; a known one changes nothing.
    QCoro::Task<void> markRead(QString key);
    bool isRead(const QString& key) const { return state().contains(key); }

protected:
    QStringList build(Ref ref) override;
};

extern const NotifierProvider<ReadNewsController> readNewsProvider;
// The news entries not opened yet.
extern const Provider<int> unreadNewsCountProvider;

QCoro::Task<void> markNotificationSeen(ProviderContainer& container, AppNotification notification);

}  // namespace notifications

using notifications::notificationCountProvider;
using notifications::readNewsProvider;
using notifications::unreadNotificationsCountProvider;
