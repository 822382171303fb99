#pragma once
// The feed's two monitoring calls for one shop and source: a page of rows and the period's
// totals.
#include "core/network/api_result.h"
#include "core/state/provider.h"
#include "features/transactions_feed/data/transactions_feed_models.h"

#include <qcoro/qcorotask.h>

class ApiClient;

namespace feed {

inline constexpr int feedPageSize = 20;

QString historyPath(FeedSource source, qint64 shopId);
QString summaryPath(FeedSource source, qint64 shopId);

class TransactionsFeedRepository {
public:
    explicit TransactionsFeedRepository(ApiClient& api) : api_(api) {}

    // No direction: both.
    QCoro::Task<ApiResult<QList<FeedItem>>> getHistory(qint64 shopId, FeedSource source, int currencyId,
                                                       std::optional<QString> direction, QString startDate,
                                                       QString endDate, int page);
    QCoro::Task<ApiResult<FeedSummary>> getSummary(qint64 shopId, FeedSource source, int currencyId, QString startDate,
                                                   QString endDate);
    // GET "api/mobile/shops/{id}/permissions".
    QCoro::Task<ApiResult<QMap<QString, bool>>> getShopPermissions(qint64 shopId);

private:
    ApiClient& api_;
};

extern const ServiceProvider<TransactionsFeedRepository> transactionsFeedRepositoryProvider;

}  // namespace feed
