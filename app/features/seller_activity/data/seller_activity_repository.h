#pragma once
// The seller-activity REST calls: the shop's Telegram group (status, link code, unlink) under
// api/mobile/shops/{shop}/seller-activity/telegram-group, and the account's push setting.
// Every call but the push setting's read answers 404 and 405 as coming soon.
#include "core/network/api_result.h"
#include "features/seller_activity/data/seller_activity_models.h"

#include <qcoro/qcorotask.h>

#include <optional>

class ApiClient;

namespace seller_activity {

class SellerActivityRepository {
public:
    // defaultBot: the bot username a status without one carries.
    SellerActivityRepository(ApiClient& api, QString defaultBot) : api_(api), defaultBot_(std::move(defaultBot)) {}

    QCoro::Task<SellerActivityResult<SellerActivityGroupStatus>> groupStatus(qint64 shopId);
    QCoro::Task<SellerActivityResult<SellerActivityLinkCode>> linkCode(qint64 shopId);
    // The status after unlinking.
    QCoro::Task<SellerActivityResult<SellerActivityGroupStatus>> unlink(qint64 shopId);
    // None when the setting is not a JSON boolean.
    QCoro::Task<ApiResult<std::optional<bool>>> getPushEnabled();
    // The service's answer: whether the setting is now on.
    QCoro::Task<SellerActivityResult<bool>> setPushEnabled(bool enabled);

private:
    ApiClient& api_;
    QString defaultBot_;
};

}  // namespace seller_activity
