// The products tab's four calls of the statistics repository.
#include "features/statistics/data/statistics_repository.h"

#include "core/network/api_client.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace stats {

namespace {

// rest brings its own leading slash: shop 3 with "/daily" gives
// "api/mobile/monitoring/3/product-statistics/daily", and an empty rest gives the base path.
QString productStatsPath(qint64 shopId, QStringView rest) {
    return u"api/mobile/monitoring/"_s + QString::number(shopId) + u"/product-statistics"_s + rest.toString();
}

// Appends at the end, so the place of the call decides the place in the query, which the tests
// compare in order. Only presence is checked: none leaves the key out, while an id of 0 is still
// sent.
void productStatsAddId(Query& query, const QString& key, const std::optional<qint64>& id) {
    if (id) query.append({key, QString::number(*id)});
}

}  // namespace

// The texts are taken by value because a coroutine can outlive its caller's arguments; a reference
// could dangle after the first suspension.
QCoro::Task<ApiResult<ProductStatistics>> StatisticsRepository::getProductStatistics(
    qint64 shopId, int currencyId, QString basis, QString startDate, QString endDate, std::optional<qint64> supplierId,
    std::optional<qint64> productId, std::optional<qint64> clientId) {
    const QString path = productStatsPath(shopId, u"");
    // dead_days is fixed at 30 here; the answer carries its own value, which is the one the caller
    // reads.
    Query params{{u"currency_id"_s, QString::number(currencyId)}, {u"basis"_s, basis}, {u"dead_days"_s, u"30"_s}};
    productStatsAddId(params, u"supplier_id"_s, supplierId);
    productStatsAddId(params, u"product_id"_s, productId);
    productStatsAddId(params, u"client_id"_s, clientId);
    params.append({u"start_date"_s, startDate});
    params.append({u"end_date"_s, endDate});
    // Captures copies, so the request does not refer to this coroutine's locals while it runs
    // elsewhere.
    auto call = [path, params](RequestClient& c) { return c.get(path, params); };
    // The reader travels with the call, so the result comes back already typed, or as a failure.
    ApiResult<ProductStatistics> result = co_await api_.callOffThread(call, &ProductStatistics::fromJson);
    co_return result;
}

QCoro::Task<ApiResult<ProductKirims>> StatisticsRepository::getProductKirims(qint64 shopId, int currencyId,
                                                                             QString startDate, QString endDate,
                                                                             std::optional<qint64> supplierId,
                                                                             std::optional<qint64> productId) {
    const QString path = productStatsPath(shopId, u"/kirims");
    Query params{
        {u"start_date"_s, startDate}, {u"end_date"_s, endDate}, {u"currency_id"_s, QString::number(currencyId)}};
    productStatsAddId(params, u"supplier_id"_s, supplierId);
    productStatsAddId(params, u"product_id"_s, productId);
    // Fixed at five history entries, and added last so that it follows the optional ids.
    params.append({u"history_limit"_s, u"5"_s});
    auto call = [path, params](RequestClient& c) { return c.get(path, params); };
    ApiResult<ProductKirims> result = co_await api_.callOffThread(call, &ProductKirims::fromJson);
    co_return result;
}

QCoro::Task<ApiResult<DailyProductSales>> StatisticsRepository::getDailyProductSales(
    qint64 shopId, int currencyId, QString date, std::optional<QString> endDate, std::optional<qint64> supplierId,
    std::optional<qint64> productId, std::optional<qint64> clientId) {
    const QString path = productStatsPath(shopId, u"/daily");
    // Without endDate only "date" is sent. With it, date doubles as the start: 2024-03-05 and
    // 2024-03-09 give date=2024-03-05, start_date=2024-03-05, end_date=2024-03-09. An endDate
    // equal to date still sends the range.
    Query params{{u"date"_s, date}};
    if (endDate) {
        params.append({u"start_date"_s, date});
        params.append({u"end_date"_s, *endDate});
    }
    params.append({u"currency_id"_s, QString::number(currencyId)});
    productStatsAddId(params, u"supplier_id"_s, supplierId);
    productStatsAddId(params, u"product_id"_s, productId);
    productStatsAddId(params, u"client_id"_s, clientId);
    auto call = [path, params](RequestClient& c) { return c.get(path, params); };
    ApiResult<DailyProductSales> result = co_await api_.callOffThread(call, &DailyProductSales::fromJson);
    co_return result;
}

QCoro::Task<ApiResult<QList<ProductFilterOption>>> StatisticsRepository::searchProductFilterOptions(
    qint64 shopId, int currencyId, QString type, QString search, std::optional<qint64> supplierId,
    std::optional<QString> source) {
    const QString path = productStatsPath(shopId, u"/filter-options");
    // The search text is sent even when empty, as "search=", and at most 20 options are asked for.
    Query params{{u"type"_s, type},
                 {u"search"_s, search},
                 {u"currency_id"_s, QString::number(currencyId)},
                 {u"limit"_s, u"20"_s}};
    productStatsAddId(params, u"supplier_id"_s, supplierId);
    // Presence decides here too: an empty source would still be sent.
    if (source) params.append({u"source"_s, *source});
    auto call = [path, params](RequestClient& c) { return c.get(path, params); };
    ApiResult<QList<ProductFilterOption>> result = co_await api_.callOffThread(call, &productFilterOptionsOf);
    co_return result;
}

}  // namespace stats
