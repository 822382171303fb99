#pragma once
// The statistics' REST calls: one coroutine per endpoint, each for one shop. The chart asks for
// the current period of its format when its query has no range, so the repository reads the
// day from the container's clock.
#include "core/network/api_result.h"
#include "core/network/request_types.h"
#include "features/statistics/data/product_statistics_models.h"
#include "features/statistics/data/statistics_models.h"

#include <qcoro/qcorotask.h>

#include <functional>

class ApiClient;
class Clock;

namespace stats {

struct ChartQuery {
    ChartFormat format = ChartFormat::month;
    std::optional<QDate> start;
    std::optional<QDate> end;

    bool hasRange() const { return start && end; }
    ChartQuery withRange(QDate from, QDate to) const { return {format, from, to}; }
    bool operator==(const ChartQuery&) const = default;
};

enum class StatsDebtorSort { none, newest, oldest, highestDebt, lowestDebt };
// The "sort" value; none for none.
std::optional<QString> statsDebtorSortWire(StatsDebtorSort sort);

struct StatsDebtorsQuery {
    int page = 1;
    StatsDebtorSort sort = StatsDebtorSort::none;
    std::optional<QString> fromAmount;  // as typed
    std::optional<QString> toAmount;
    bool dueDebts = false;
    bool overpayment = false;

    // Each field given replaces its value; an amount is given as a function of the old one, so
    // that it can be cleared.
    struct Change {
        std::optional<int> page;
        std::optional<StatsDebtorSort> sort;
        std::function<std::optional<QString>(const std::optional<QString>&)> fromAmount;
        std::function<std::optional<QString>(const std::optional<QString>&)> toAmount;
        std::optional<bool> dueDebts;
        std::optional<bool> overpayment;
    };
    StatsDebtorsQuery copyWith(const Change& change) const;
    // The filters on: a sort, due debts, overpayment, and either amount (once for both).
    int activeCount() const;
    bool hasFilters() const { return activeCount() > 0; }
    Query toQueryParameters(int currencyId) const;
    bool operator==(const StatsDebtorsQuery&) const = default;
};

class StatisticsRepository {
public:
    StatisticsRepository(ApiClient& api, Clock& clock) : api_(api), clock_(clock) {}

    QCoro::Task<ApiResult<ChartStats>> getChart(qint64 shopId, int currencyId, ChartQuery query);
    QCoro::Task<ApiResult<DebitCreditSum>> getDebitAndCreditSum(qint64 shopId, int currencyId);
    QCoro::Task<ApiResult<StatisticBalances>> getStatisticBalances(qint64 shopId, int currencyId);
    QCoro::Task<ApiResult<Paged<ShopDebtor>>> getClientList(qint64 shopId, int currencyId, StatsClientList list,
                                                            StatsDebtorsQuery query);
    // None when the answer has no summary object.
    QCoro::Task<ApiResult<std::optional<HisobTotals>>> getHisobTotals(qint64 shopId, int currencyId,
                                                                      HisobPeriod period);
    QCoro::Task<ApiResult<Paged<ShopTransaction>>> getShopTransactions(qint64 shopId, int currencyId, int page,
                                                                       HisobPeriod period);
    // None when the service has no such endpoint (404, 405) or the answer no summary.
    QCoro::Task<ApiResult<std::optional<ClientStatsSummary>>> getClientSummary(qint64 shopId, int currencyId);
    QCoro::Task<ApiResult<StatsDebtTotal>> getShopDebts(qint64 shopId, int currencyId);
    // Unavailable when the service has no such endpoint (404, 405).
    QCoro::Task<ApiResult<InstallmentClientsState>> getInstallmentClients(qint64 shopId, int currencyId, int page);
    QCoro::Task<ApiResult<SupplierBalances>> getSupplierBalances(qint64 shopId, int currencyId);
    QCoro::Task<ApiResult<Unit>> recalculateSupplierBalances(qint64 shopId);

    // The products tab (product_statistics_repository.cpp). Dates are "yyyy-MM-dd"; the ids go
    // only when given.
    QCoro::Task<ApiResult<ProductStatistics>> getProductStatistics(qint64 shopId, int currencyId, QString basis,
                                                                   QString startDate, QString endDate,
                                                                   std::optional<qint64> supplierId = {},
                                                                   std::optional<qint64> productId = {},
                                                                   std::optional<qint64> clientId = {});
    QCoro::Task<ApiResult<ProductKirims>> getProductKirims(qint64 shopId, int currencyId, QString startDate,
                                                           QString endDate, std::optional<qint64> supplierId = {},
                                                           std::optional<qint64> productId = {});
    // With an end date the period goes as well, from date.
    QCoro::Task<ApiResult<DailyProductSales>> getDailyProductSales(qint64 shopId, int currencyId, QString date,
                                                                   std::optional<QString> endDate = {},
                                                                   std::optional<qint64> supplierId = {},
                                                                   std::optional<qint64> productId = {},
                                                                   std::optional<qint64> clientId = {});
    // type: "supplier", "product" or "client".
    QCoro::Task<ApiResult<QList<ProductFilterOption>>> searchProductFilterOptions(qint64 shopId, int currencyId,
                                                                                  QString type, QString search,
                                                                                  std::optional<qint64> supplierId = {},
                                                                                  std::optional<QString> source = {});

    // The days a chart query asks for: its range, else the period of its format holding today.
    format::DayRange chartRange(const ChartQuery& query) const;
    QDate today() const;

private:
    ApiClient& api_;
    Clock& clock_;
};

}  // namespace stats
