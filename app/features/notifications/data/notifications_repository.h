#pragma once
// The notifications' REST calls: the feed, the counts and marking one seen.
#include "core/network/api_result.h"
#include "features/notifications/data/notification_models.h"

#include <qcoro/qcorotask.h>

class ApiClient;

namespace notifications {

class NotificationsRepository {
public:
    explicit NotificationsRepository(ApiClient& api) : api_(api) {}

    QCoro::Task<ApiResult<NotificationsFeed>> getFeed();
    QCoro::Task<ApiResult<NotificationCount>> getCount();
    // The user's id comes first in the path.
    QCoro::Task<ApiResult<Unit>> markSeen(qint64 id, qint64 userId);

private:
    ApiClient& api_;
};

}  // namespace notifications
