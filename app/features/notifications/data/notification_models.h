#pragma once
// The service's notifications: one notification, the feed with its retention, and the counts.
#include "shared/models/json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace notifications {

struct AppNotification {
    qint64 id = 0;
    std::optional<QString> type;
    std::optional<QString> title;
    std::optional<QString> body;
    bool isShow = false;  // already seen
    std::optional<QDateTime> createdAt;
    std::optional<qint64> supplierId;
    std::optional<qint64> transactionConfirmationId;
    std::optional<qint64> clientShopId;
    std::optional<qint64> clientId;
    std::optional<qint64> userOrderId;
    std::optional<qint64> shopId;
    std::optional<QString> sellerActivityTarget;

    // A notification without a type counts as a debt reminder.
    bool isDebt() const;

    // "type", "title" and "body" must be text or null: anything else throws ParseError.
    static AppNotification fromJson(const Json& o);
    bool operator==(const AppNotification&) const = default;
};

struct NotificationsFeed {
    QList<AppNotification> items;
    std::optional<qint64> retentionDays;

    // Non-object entries of "data" are skipped; a "data" that is no list throws ParseError.
    static NotificationsFeed fromJson(const Json& o);
    // Any body: a non-object is an empty feed.
    static NotificationsFeed fromBody(const Json& body);
    bool operator==(const NotificationsFeed&) const = default;
};

struct NotificationCount {
    int all = 0;
    int read = 0;
    int unread = 0;

    // From the top level of an object body; anything else throws ParseError.
    static NotificationCount fromBody(const Json& body);
    bool operator==(const NotificationCount&) const = default;
};

}  // namespace notifications
