/*
 * Sends the notification requests through the shared ApiClient and pairs each with the function
 * that reads its answer. A reader that throws ParseError ends as a failed ApiResult for the
 * caller. The repository keeps no state besides the client reference, so the client must outlive
 * it and its running calls.
 */
#include "features/notifications/data/notifications_repository.h"

#include "core/network/api_client.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace notifications {

QCoro::Task<ApiResult<NotificationsFeed>> NotificationsRepository::getFeed() {
    auto call = [](RequestClient& c) { return c.get(u"api/mobile/notifications/get-all"_s); };
    co_return co_await api_.callOffThread(call, &NotificationsFeed::fromBody);
}

QCoro::Task<ApiResult<NotificationCount>> NotificationsRepository::getCount() {
    auto call = [](RequestClient& c) { return c.get(u"api/mobile/notifications/get-all-count"_s); };
    co_return co_await api_.call(call, &NotificationCount::fromBody);
}

QCoro::Task<ApiResult<Unit>> NotificationsRepository::markSeen(qint64 id, qint64 userId) {
    const QString path =
        u"api/mobile/notifications/"_s + QString::number(userId) + u'/' + QString::number(id) + u"/change-show"_s;
    // The path is captured by value, so the request does not depend on this function's local.
    auto call = [path](RequestClient& c) { return c.get(path); };
    auto ignore = [](const Json&) { return Unit{}; };
    co_return co_await api_.call(call, ignore);
}

}  // namespace notifications
