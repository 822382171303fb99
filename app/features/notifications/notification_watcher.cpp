/*
 * Polls the signed-in user's feed and announces what is new in it. The timer and the realtime
 * event both lead to check, which spawns runCheck; a loaded feed goes to handle, where takeNew
 * compares it with the highest id so far, then the providers are invalidated and popUp shows the
 * newest. busy_ keeps loads from overlapping, and disposed_ stops late answers from acting. The
 * watcher must be owned by a shared_ptr, as its asynchronous parts hold weak pointers to it.
 */
#include "features/notifications/notification_watcher.h"

#include "core/desktop/desktop_notifier.h"
#include "core/desktop/main_window_state.h"
#include "core/realtime/realtime_provider.h"
#include "core/session/session.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/notifications/notifications_controller.h"
#include "features/notifications/notifications_routes.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>

#include <algorithm>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using notifications::AppNotification;

NotificationWatcher::NotificationWatcher(ProviderContainer& container, qint64 userId)
    : container_(container), userId_(userId) {}

NotificationWatcher::~NotificationWatcher() { dispose(); }

QString NotificationWatcher::channelFor(qint64 userId) {
    return u"private-user-notifications."_s + QString::number(userId);
}

void NotificationWatcher::start() {
    if (disposed_) return;
    check();
    timer_ = container_.read(clockProvider).every(periodMs, this, [this] { check(); });
    listenSocket();
}

void NotificationWatcher::dispose() {
    // Set first, so that an answer arriving later sees it. The provider and the destructor both
    // call dispose, so it has to bear a second call.
    disposed_ = true;
    timer_.cancel();
    subscription_.dispose();
}

void NotificationWatcher::listenSocket() {
    const std::shared_ptr<RealtimeService> realtime = container_.read(realtimeServiceProvider);
    if (!realtime) return;
    // Weak, so that a pending configuration request does not keep a dropped watcher alive.
    std::weak_ptr<NotificationWatcher> weak = weak_from_this();
    QPointer<RealtimeService> target(realtime.get());
    realtime->config([weak, target](const ApiResult<RealtimeConnectionConfig>& config) {
        auto self = weak.lock();
        // A late answer after dispose must not subscribe; without the flag the watcher polls only.
        if (!self || self->disposed_ || !target || config.isFailure() || !config.data().userNotifications) return;
        auto again = [weak] {
            if (auto w = weak.lock()) w->check();
        };
        // The event's payload is ignored: it merely triggers a check, and the pop-ups are built
        // from the loaded feed.
        self->subscription_ = target->subscribe(
            channelFor(self->userId_), config.data(), QString::fromLatin1(event), [again](const Json&) { again(); }, {},
            {}, again);
    });
}

void NotificationWatcher::check() {
    // A trigger during a load is dropped, not queued; a later tick or event makes up for it.
    if (disposed_ || busy_) return;
    spawn(runCheck(weak_from_this()), this);
}

// Static and given a weak pointer, so the suspended coroutine neither relies on this nor keeps the
// watcher alive.
QCoro::Task<void> NotificationWatcher::runCheck(std::weak_ptr<NotificationWatcher> weak) {
    auto self = weak.lock();
    if (!self || self->busy_) co_return;
    self->busy_ = true;
    try {
        QCoro::Task<ApiResult<notifications::NotificationsFeed>> loading =
            self->container_.read(notifications::notificationsRepositoryProvider).getFeed();
        // Not held across the wait: the provider owns the watcher.
        self.reset();
        const ApiResult<notifications::NotificationsFeed> feed = co_await std::move(loading);
        self = weak.lock();
        if (!self) co_return;
        // A failed load leaves the highest id as it was, so the next good feed still announces
        // what was missed.
        if (feed.isSuccess() && !self->disposed_) self->handle(feed.data().items);
    } catch (const std::exception& e) {
        qDebug().noquote() << u"Notification check failed: "_s + QString::fromUtf8(e.what());
    }
    // An exception from the wait arrives here with self still released. Without locking again
    // busy_ would stay true and block later checks.
    if (!self) self = weak.lock();
    if (self) self->busy_ = false;
}

QList<AppNotification> NotificationWatcher::takeNew(const QList<AppNotification>& items) {
    if (items.isEmpty()) {
        // An empty first feed sets the mark to 0, so ids 1 and 2 in the next one are new. A later
        // empty feed changes nothing.
        if (!lastMaxId_) lastMaxId_ = 0;
        return {};
    }
    qint64 max = items.front().id;
    for (const AppNotification& n : items) max = std::max(max, n.id);
    const std::optional<qint64> previous = lastMaxId_;
    // Never lowered, also when the service drops old notifications.
    lastMaxId_ = previous ? std::max(*previous, max) : max;
    // What existed before the watcher started is never announced.
    if (!previous) return {};
    QList<AppNotification> fresh;
    // With the mark at 9, a feed of 14, 10, 12, 11, 13, 9 gives 10 to 14 and moves the mark to 14.
    // Seen ones raise the mark without being announced.
    for (const AppNotification& n : items)
        if (n.id > *previous && !n.isShow) fresh.push_back(n);
    // popUp relies on this order: it takes the newest from the end.
    std::stable_sort(fresh.begin(), fresh.end(),
                     [](const AppNotification& a, const AppNotification& b) { return a.id < b.id; });
    return fresh;
}

void NotificationWatcher::handle(const QList<AppNotification>& items) {
    // The mark moves before the window is looked at, so what arrives while the user is in the
    // window is not popped up later.
    const QList<AppNotification> fresh = takeNew(items);
    if (fresh.isEmpty()) return;
    // Done ahead of the pop-ups and outside the try, so the lists reload even when no pop-up is
    // shown or one fails.
    container_.invalidate(notifications::notificationsFeedProvider);
    container_.invalidate(notifications::notificationCountProvider);
    try {
        popUp(fresh);
    } catch (const std::exception&) {
        // A failing window query ends the pop-ups of this check only.
    }
}

void NotificationWatcher::popUp(const QList<AppNotification>& fresh) {
    const MainWindowState& window = container_.read(mainWindowStateProvider);
    if (window.isVisible() && window.isFocused()) return;
    DesktopNotifier& notifier = container_.read(desktopNotifierProvider);
    // Of five new ones the first two are skipped and the three with the highest ids remain.
    const qsizetype first = fresh.size() > maxPopups ? fresh.size() - maxPopups : 0;
    for (qsizetype i = first; i < fresh.size(); ++i) {
        const QString title = fresh[i].title.value_or(QString()).trimmed();
        const QString body = fresh[i].body.value_or(QString()).trimmed();
        // Skipped after the cut, so a blank notification uses up one of the places.
        if (title.isEmpty() && body.isEmpty()) continue;
        notifier.show(title.isEmpty() ? u"Bexlora"_s : title, body, NotificationsRoutes::list.toString());
    }
}

const Provider<std::shared_ptr<NotificationWatcher>> notificationWatcherProvider([](Ref ref) {
    const auto [signedIn, userId] = ref.watch(sessionProvider.select(&Session::signedInUser));
    if (!signedIn || userId == 0) return std::shared_ptr<NotificationWatcher>();
    // start comes after make_shared has finished, because weak_from_this yields an empty pointer
    // inside the constructor.
    auto watcher = std::make_shared<NotificationWatcher>(ref.container(), userId);
    watcher->start();
    // Disposed explicitly, since another holder of the shared_ptr could keep the object and its
    // timer alive after sign-out.
    ref.onDispose([watcher] { watcher->dispose(); });
    return watcher;
});
