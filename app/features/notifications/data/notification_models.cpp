/*
 * Turns the service's JSON into single notifications, a feed and the counts. The two fromBody
 * readers settle what a body that is no object means: an empty feed, or a ParseError for the
 * counts. The feed then reads the objects of its "data" list one by one through
 * AppNotification::fromJson. Ids and counts are read leniently and become empty or 0 when
 * unusable, while a wrongly typed text or list throws and takes the whole feed with it.
 */
#include "features/notifications/data/notification_models.h"

#include "core/network/parse_date.h"
#include "core/network/parse_error.h"
#include "core/shop/strict_json.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace notifications {

namespace {

std::optional<qint64> intAt(const Json& o, const char* key) {
    const Json* v = strictjson::find(o, key);
    return v ? jsonread::toIntLiteralText(*v) : std::nullopt;
}

int countAt(const Json& o, const char* key) {
    // A missing or unreadable count is 0. Clamping happens in 64 bits, before the cast, so 1e12
    // gives 2147483647 and not a wrapped number.
    const qint64 n = intAt(o, key).value_or(0);
    // A count below zero counts nothing: the badge shows only what is there.
    return static_cast<int>(std::clamp<qint64>(n, 0, std::numeric_limits<int>::max()));
}

// Any non-null value as text: a number as it was sent, anything else as its JSON.
std::optional<QString> anyText(const Json& o, const char* key) {
    const Json* v = strictjson::find(o, key);
    if (!v || v->is_null()) return std::nullopt;
    // Tried before dump(), which would put quotes around a plain text.
    if (const auto t = jsonread::toText(*v)) return t;
    return QString::fromStdString(v->dump());
}

}  // namespace

bool AppNotification::isDebt() const {
    return !type || *type == u"debt_reminder" || *type == u"overdue_debt_reminder" || *type == u"due_debt";
}

AppNotification AppNotification::fromJson(const Json& o) {
    AppNotification n;
    n.id = intAt(o, "id").value_or(0);
    n.type = strictjson::text(o, "type");
    n.title = strictjson::text(o, "title");
    n.body = strictjson::text(o, "body");
    const Json* show = strictjson::find(o, "is_show");
    // Seen means true or a number equal to 1. The text "1" does not count, although the ids below
    // accept numbers sent as text.
    n.isShow = show && ((show->is_boolean() && show->get<bool>()) || (show->is_number() && *show == 1));
    if (const Json* d = strictjson::find(o, "created_at")) n.createdAt = parseDate(*d);
    n.supplierId = intAt(o, "supplier_id");
    n.transactionConfirmationId = intAt(o, "transaction_confirmation_id");
    n.clientShopId = intAt(o, "client_shop_id");
    n.clientId = intAt(o, "client_id");
    n.userOrderId = intAt(o, "user_order_id");
    n.shopId = intAt(o, "shop_id");
    n.sellerActivityTarget = anyText(o, "seller_activity_target");
    return n;
}

NotificationsFeed NotificationsFeed::fromJson(const Json& o) {
    NotificationsFeed feed;
    // A missing or null list leaves the feed empty, and the retention is still read.
    if (const Json* data = strictjson::find(o, "data"); data && !data->is_null()) {
        if (!data->is_array()) throw ParseError("\"data\" must be a list");
        for (const Json& item : *data)
            if (item.is_object()) feed.items.push_back(AppNotification::fromJson(item));
    }
    feed.retentionDays = intAt(o, "retention_days");
    return feed;
}

NotificationsFeed NotificationsFeed::fromBody(const Json& body) {
    return body.is_object() ? fromJson(body) : NotificationsFeed{};
}

NotificationCount NotificationCount::fromBody(const Json& body) {
    strictjson::requireObject(body, "the count");
    return {countAt(body, "all"), countAt(body, "read"), countAt(body, "unread")};
}

}  // namespace notifications
