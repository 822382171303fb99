#pragma once
// The user's notification counts, polled by the shell and shown as the sidebar's badge.
#include "core/state/provider.h"
#include "shared/models/json.h"

struct NotificationCount {
    int all = 0;
    int read = 0;
    int unread = 0;

    // {"data": {"all", "read", "unread"}} or the object alone; a missing count is 0.
    static NotificationCount fromJson(const Json& body);
    bool operator==(const NotificationCount&) const = default;
};

// GET "api/mobile/notifications/get-all-count"; all zero while signed out.
extern const FutureProvider<NotificationCount> notificationCountProvider;
// The unread count; 0 while loading or when the count failed.
extern const Provider<int> unreadNotificationsCountProvider;
