/*
 * Builds the paths and queries of the feed's requests and hands each to the ApiClient together
 * with the reader for its answer. Each call is a coroutine that ends in an ApiResult, and an error
 * thrown by a reader arrives there as a failure instead of an exception. The repository keeps no
 * data between calls, only a reference to the client, which must outlive it.
 */
#include "features/transactions_feed/data/transactions_feed_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/state/container.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace feed {

namespace {

// Shop 3 with the supplier source and the tail "history" gives
// "api/mobile/monitoring/3/supplier-transactions/history".
QString monitoringPath(FeedSource source, qint64 shopId, QStringView tail) {
    return u"api/mobile/monitoring/"_s + QString::number(shopId) + u'/' + feedSourcePath(source) + u'/' +
           tail.toString();
}

}  // namespace

QString historyPath(FeedSource source, qint64 shopId) { return monitoringPath(source, shopId, u"history"); }
QString summaryPath(FeedSource source, qint64 shopId) { return monitoringPath(source, shopId, u"summary"); }

// The strings are taken by value so that the coroutine's frame owns them; references to a caller's
// temporaries could dangle once the call suspends.
QCoro::Task<ApiResult<QList<FeedItem>>> TransactionsFeedRepository::getHistory(qint64 shopId, FeedSource source,
                                                                               int currencyId,
                                                                               std::optional<QString> direction,
                                                                               QString startDate, QString endDate,
                                                                               int page) {
    const QString path = historyPath(source, shopId);
    Query params{{u"currency_id"_s, QString::number(currencyId)}};
    // Without a direction the parameter is left out altogether, not sent empty. The tests compare
    // the query as an ordered list, so it has to stay between the currency and the dates.
    if (direction) params.append({u"direction"_s, *direction});
    params.append({u"start_date"_s, startDate});
    params.append({u"end_date"_s, endDate});
    params.append({u"page"_s, QString::number(page)});
    params.append({u"per_page"_s, QString::number(feedPageSize)});
    // Captures copies, so the request does not depend on the locals of this function.
    auto call = [path, params](RequestClient& c) { return c.get(path, params); };
    ApiResult<QList<FeedItem>> result = co_await api_.call(call, &feedPageFromJson);
    co_return result;
}

// Takes no direction: the answer carries the kirim and chiqim totals side by side, whatever
// direction the rows are filtered by.
QCoro::Task<ApiResult<FeedSummary>> TransactionsFeedRepository::getSummary(qint64 shopId, FeedSource source,
                                                                           int currencyId, QString startDate,
                                                                           QString endDate) {
    const QString path = summaryPath(source, shopId);
    const Query params{
        {u"currency_id"_s, QString::number(currencyId)}, {u"start_date"_s, startDate}, {u"end_date"_s, endDate}};
    auto call = [path, params](RequestClient& c) { return c.get(path, params); };
    ApiResult<FeedSummary> result = co_await api_.call(call, &FeedSummary::fromJson);
    co_return result;
}

// This path hangs under the shop itself and not under monitoring, so monitoringPath does not serve
// here. The reader accepts odd shapes, so an object without permissions is a success with an empty
// map.
QCoro::Task<ApiResult<QMap<QString, bool>>> TransactionsFeedRepository::getShopPermissions(qint64 shopId) {
    const QString path = u"api/mobile/shops/"_s + QString::number(shopId) + u"/permissions"_s;
    auto call = [path](RequestClient& c) { return c.get(path); };
    ApiResult<QMap<QString, bool>> result = co_await api_.call(call, &feedPermissionsFromJson);
    co_return result;
}

const ServiceProvider<TransactionsFeedRepository> transactionsFeedRepositoryProvider([](Ref ref) {
    return std::make_unique<TransactionsFeedRepository>(ref.read(apiClientProvider));
});

}  // namespace feed
