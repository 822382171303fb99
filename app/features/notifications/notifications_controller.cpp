/*
 * Keeps the notification state as a chain of providers: the session's login flag decides whether
 * anything is requested, the repository fetches the feed and the counts, and narrower providers
 * derive the item list and the unread number from those. The news entries the user opened are a
 * separate list, held in local storage and compared with the built-in entries. Marking a
 * notification seen goes to the server first and then invalidates the feed and the counts, so the
 * derived values come from new replies and not from a local edit.
 */
#include "features/notifications/notifications_controller.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/session/session.h"
#include "core/state/container.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "features/notifications/data/news_items.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

namespace notifications {

const ServiceProvider<NotificationsRepository> notificationsRepositoryProvider([](Ref ref) {
    return std::make_unique<NotificationsRepository>(ref.read(apiClientProvider));
});

const FutureProvider<NotificationsFeed> notificationsFeedProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<NotificationsFeed>> {
        // The flag is watched before the early return, so the empty signed-out result also depends
        // on it and is replaced after a sign-in.
        const bool signedIn = ref.watch(sessionProvider.select(&Session::isLoggedIn));
        if (!signedIn) co_return NotificationsFeed{};
        QCoro::Task<ApiResult<NotificationsFeed>> loading = ref.read(notificationsRepositoryProvider).getFeed();
        co_return co_await std::move(loading);
    });

const FutureProvider<QList<AppNotification>> notificationsProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<QList<AppNotification>>> {
        // Waits for the feed provider instead of asking the repository, so the list and the feed
        // share one request; a failed feed becomes this provider's own failure.
        ApiResult<NotificationsFeed> feed = co_await ref.future(notificationsFeedProvider);
        if (!feed.isSuccess()) co_return feed.failure();
        co_return feed.data().items;
    });

const FutureProvider<NotificationCount> notificationCountProvider(
    [](Ref ref) -> QCoro::Task<ApiResult<NotificationCount>> {
        const bool signedIn = ref.watch(sessionProvider.select(&Session::isLoggedIn));
        if (!signedIn) co_return NotificationCount{};
        QCoro::Task<ApiResult<NotificationCount>> loading = ref.read(notificationsRepositoryProvider).getCount();
        co_return co_await std::move(loading);
    });

const Provider<int> unreadNotificationsCountProvider([](Ref ref) {
    const AsyncValue<NotificationCount> count = ref.watch(notificationCountProvider);
    // The error is checked before the value, so a failed reload gives 0 whatever valueIf() would
    // return.
    if (count.hasError()) return 0;
    const NotificationCount* c = count.valueIf();
    return c ? c->unread : 0;
});

QStringList ReadNewsController::build(Ref ref) {
    (void)ref.watch(sessionProvider.select([](const Session& s) { return s.id; }));
    const std::optional<Json> stored = ref.read(localStorageProvider).read<Json>(storeKey.toString());
    QStringList keys;
    if (!stored || !stored->is_array()) return keys;
    // Elements that are not strings are kept as their JSON text and repeats are dropped: ["a", 12,
    // "a"] gives "a", "12".
    for (const Json& v : *stored) {
        const QString text =
            v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString::fromStdString(v.dump());
        if (!keys.contains(text)) keys << text;
    }
    return keys;
}

QCoro::Task<void> ReadNewsController::markRead(QString key) {
    if (state().contains(key)) co_return;
    QStringList next = state();
    next << key;
    // The state changes before the write is awaited, so a second call with the same key returns
    // early even while the first is still writing.
    setState(next);
    Json list = Json::array();
    for (const QString& k : next) list.push_back(k.toStdString());
    const StateGuard keep = guard();
    LocalStorage& store = ref().read(localStorageProvider);
    (void)co_await store.write(storeKey.toString(), list);
}

const NotifierProvider<ReadNewsController> readNewsProvider;

const Provider<int> unreadNewsCountProvider([](Ref ref) {
    const QStringList read = ref.watch(readNewsProvider);
    int unread = 0;
    // Counts over the built-in entries, so a stored key that matches none of them has no effect:
    // entries a, b, c with b, x read give 2.
    for (const NewsItem& item : newsItems())
        if (!read.contains(item.key)) ++unread;
    return unread;
});

// The notification is a copy that lives through the request, but the container is a reference and
// must outlive the task.
QCoro::Task<void> markNotificationSeen(ProviderContainer& container, AppNotification notification) {
    if (notification.isShow) co_return;
    const qint64 userId = container.read(sessionProvider).id;
    QCoro::Task<ApiResult<Unit>> sending =
        container.read(notificationsRepositoryProvider).markSeen(notification.id, userId);
    const ApiResult<Unit> result = co_await std::move(sending);
    if (!result.isSuccess()) co_return;
    // Both are invalidated because the feed and the counts come from separate requests.
    container.invalidate(notificationsFeedProvider);
    container.invalidate(notificationCountProvider);
}

}  // namespace notifications
