/*
 * Builds the statistics requests and hands each answer to its reader. A request method makes a
 * path and query, wraps them in a lambda that takes the RequestClient, awaits the ApiClient with
 * that lambda and a reader from the models, and returns the ApiResult. Periods are worked out from
 * the clock's day at the time of the request. Two methods turn a 404 or 405 into a successful
 * answer that says there is nothing to show. The repository keeps only references to the client
 * and the clock, so both must outlive it and its running tasks; the calls need no order among
 * themselves.
 */
#include "features/statistics/data/statistics_repository.h"

#include "core/network/api_client.h"
#include "core/time/clock.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace stats {

namespace {

// The rest is appended as it stands and must not begin with a slash: shop 7 and "chart" give
// "api/mobile/monitoring/7/chart".
QString monitoringPath(qint64 shopId, QStringView rest) {
    return u"api/mobile/monitoring/"_s + QString::number(shopId) + u'/' + rest.toString();
}
QString shopPath(qint64 shopId, QStringView rest) {
    return u"api/mobile/shops/"_s + QString::number(shopId) + u'/' + rest.toString();
}

Query currencyQuery(int currencyId) { return {{u"currency_id"_s, QString::number(currencyId)}}; }

// Without a range neither date is sent, which is how HisobPeriod::all asks for no limit. Otherwise
// both days go, and both belong to the period: for today they are the same day.
void addRange(Query& query, const std::optional<format::DayRange>& range) {
    if (!range) return;
    query.append({u"start_date"_s, format::isoDay(range->first)});
    query.append({u"end_date"_s, format::isoDay(range->last)});
}

// Amounts are kept as typed, so grouping spaces go here: "1 500" becomes "1500". Other characters
// stay.
QString withoutSpaces(QString text) {
    text.remove(u' ');
    return text;
}

// A service without the endpoint answers 404 or 405.
bool statsNotOffered(const ApiFailure& failure) { return failure.statusCode == 404 || failure.statusCode == 405; }

// Fills the reader's place for a call whose answer body isn't used.
Unit statsIgnored(const Json&) { return {}; }

}  // namespace

std::optional<QString> statsDebtorSortWire(StatsDebtorSort sort) {
    switch (sort) {
    case StatsDebtorSort::none: return std::nullopt;
    case StatsDebtorSort::newest: return u"newest"_s;
    case StatsDebtorSort::oldest: return u"oldest"_s;
    case StatsDebtorSort::highestDebt: return u"highest_debt"_s;
    case StatsDebtorSort::lowestDebt: return u"lowest_debt"_s;
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new sort lacks its case.
    return std::nullopt;
}

// Works on a copy, so the query it is called on stays as it was. Changing a filter doesn't reset
// the page: a caller that wants to start again at page 1 must give the page too.
StatsDebtorsQuery StatsDebtorsQuery::copyWith(const Change& change) const {
    StatsDebtorsQuery q = *this;
    if (change.page) q.page = *change.page;
    if (change.sort) q.sort = *change.sort;
    // An empty function leaves the amount alone. One that is set gets the old amount, and its
    // result replaces it; returning nullopt clears the filter.
    if (change.fromAmount) q.fromAmount = change.fromAmount(fromAmount);
    if (change.toAmount) q.toAmount = change.toAmount(toAmount);
    if (change.dueDebts) q.dueDebts = *change.dueDebts;
    if (change.overpayment) q.overpayment = *change.overpayment;
    return q;
}

int StatsDebtorsQuery::activeCount() const {
    // An amount counts when it is set, even if its text is empty. With both amounts and dueDebts
    // on, the sum is 0 + 1 + 0 + 1 = 2.
    return int(sort != StatsDebtorSort::none) + int(dueDebts) + int(overpayment) + int(fromAmount || toAmount);
}

Query StatsDebtorsQuery::toQueryParameters(int currencyId) const {
    Query query{{u"page"_s, QString::number(page)}, {u"currency_id"_s, QString::number(currencyId)}};
    // An amount that is only spaces still goes, empty.
    if (fromAmount) query.append({u"from_amount"_s, withoutSpaces(*fromAmount)});
    if (toAmount) query.append({u"to_amount"_s, withoutSpaces(*toAmount)});
    // A flag that is off is left out rather than sent as "0"; the same holds for overpayment.
    if (dueDebts) query.append({u"due_debts"_s, u"1"_s});
    if (overpayment) query.append({u"overpayment"_s, u"1"_s});
    // With no sort there is no wire value, so the key is left out.
    if (const std::optional<QString> wire = statsDebtorSortWire(sort)) query.append({u"sort"_s, *wire});
    return query;
}

// Goes through the injected clock, not the system date, so a supplied clock decides which day the
// periods are built around.
QDate StatisticsRepository::today() const { return format::localDay(clock_.nowMs()); }

format::DayRange StatisticsRepository::chartRange(const ChartQuery& query) const {
    // Both ends must be set. With just one of them the query falls back to the current period and
    // the lone date is ignored.
    if (query.hasRange()) return {*query.start, *query.end};
    return periodOf(query.format, today());
}

// The query is taken by value because a coroutine can outlive its caller's arguments; a reference
// could dangle after the first suspension.
QCoro::Task<ApiResult<ChartStats>> StatisticsRepository::getChart(qint64 shopId, int currencyId, ChartQuery query) {
    const format::DayRange range = chartRange(query);
    const QString path = monitoringPath(shopId, u"chart");
    const Query params{{u"type"_s, chartFormatType(query.format)},
                       {u"start"_s, format::isoDay(range.first)},
                       {u"end"_s, format::isoDay(range.last)},
                       {u"currency_id"_s, QString::number(currencyId)}};
    // Path and parameters are copied into the lambda, so it refers to nothing in this coroutine's
    // frame. The other requests do the same.
    auto call = [path, params](RequestClient& c) { return c.get(path, params); };
    ApiResult<ChartStats> result = co_await api_.callOffThread(call, &ChartStats::fromJson);
    co_return result;
}

QCoro::Task<ApiResult<DebitCreditSum>> StatisticsRepository::getDebitAndCreditSum(qint64 shopId, int currencyId) {
    const QString path = monitoringPath(shopId, u"get-sum-debit-and-credit");
    const Query params = currencyQuery(currencyId);
    auto call = [path, params](RequestClient& c) { return c.get(path, params); };
    ApiResult<DebitCreditSum> result = co_await api_.callOffThread(call, &DebitCreditSum::fromJson);
    co_return result;
}

QCoro::Task<ApiResult<StatisticBalances>> StatisticsRepository::getStatisticBalances(qint64 shopId, int currencyId) {
    const QString path = shopPath(shopId, u"balances");
    const Query params = currencyQuery(currencyId);
    auto call = [path, params](RequestClient& c) { return c.get(path, params); };
    // This reader turns figures it can't read into 0, so a zero balance may also mean a missing or
    // unreadable value.
    ApiResult<StatisticBalances> result = co_await api_.callOffThread(call, &StatisticBalances::fromJson);
    co_return result;
}

QCoro::Task<ApiResult<Paged<ShopDebtor>>> StatisticsRepository::getClientList(qint64 shopId, int currencyId,
                                                                              StatsClientList list,
                                                                              StatsDebtorsQuery query) {
    // The list chooses only the path segment; filters, page and reader are the same for every
    // list.
    const QString path = shopPath(shopId, statsClientListSegment(list));
    const Query params = query.toQueryParameters(currencyId);
    auto call = [path, params](RequestClient& c) { return c.get(path, params); };
    ApiResult<Paged<ShopDebtor>> result = co_await api_.callOffThread(call, &shopDebtorsPage);
    co_return result;
}

QCoro::Task<ApiResult<std::optional<HisobTotals>>> StatisticsRepository::getHisobTotals(qint64 shopId, int currencyId,
                                                                                        HisobPeriod period) {
    const QString path = monitoringPath(shopId, u"shop-transactions");
    // Uses the same endpoint as getShopTransactions, but wants just the summary, so it asks for a
    // single row per page and none of the rows are read.
    Query params{{u"currency_id"_s, QString::number(currencyId)}, {u"per_page"_s, u"1"_s}, {u"with_summary"_s, u"1"_s}};
    // The period ends today: for week on 10 March it runs from 4 to 10 March, seven days.
    addRange(params, hisobRange(period, today()));
    auto call = [path, params](RequestClient& c) { return c.get(path, params); };
    ApiResult<std::optional<HisobTotals>> result = co_await api_.callOffThread(call, &hisobTotalsOf);
    co_return result;
}

QCoro::Task<ApiResult<Paged<ShopTransaction>>> StatisticsRepository::getShopTransactions(qint64 shopId, int currencyId,
                                                                                         int page, HisobPeriod period) {
    const QString path = monitoringPath(shopId, u"shop-transactions");
    Query params{{u"page"_s, QString::number(page)}, {u"currency_id"_s, QString::number(currencyId)}};
    // Built the same way as in getHisobTotals, so the rows and the totals cover the same days when
    // the period and the day are the same.
    addRange(params, hisobRange(period, today()));
    auto call = [path, params](RequestClient& c) { return c.get(path, params); };
    ApiResult<Paged<ShopTransaction>> result = co_await api_.callOffThread(call, &shopTransactionsPage);
    co_return result;
}

QCoro::Task<ApiResult<std::optional<ClientStatsSummary>>> StatisticsRepository::getClientSummary(qint64 shopId,
                                                                                                 int currencyId) {
    const QString path = shopPath(shopId, u"client-summary");
    const Query params = currencyQuery(currencyId);
    auto call = [path, params](RequestClient& c) { return c.get(path, params); };
    ApiResult<std::optional<ClientStatsSummary>> result = co_await api_.callOffThread(call, &clientSummaryOf);
    // Here the failure becomes a success holding none, so callers can't tell a service without the
    // endpoint from an answer without a summary. Other failures are returned unchanged.
    if (result.isFailure() && statsNotOffered(result.failure())) co_return std::optional<ClientStatsSummary>();
    co_return result;
}

QCoro::Task<ApiResult<StatsDebtTotal>> StatisticsRepository::getShopDebts(qint64 shopId, int currencyId) {
    const QString path = shopPath(shopId, u"debts");
    const Query params = currencyQuery(currencyId);
    auto call = [path, params](RequestClient& c) { return c.get(path, params); };
    ApiResult<StatsDebtTotal> result = co_await api_.callOffThread(call, &StatsDebtTotal::fromJson);
    co_return result;
}

QCoro::Task<ApiResult<InstallmentClientsState>> StatisticsRepository::getInstallmentClients(qint64 shopId,
                                                                                            int currencyId, int page) {
    const QString path = shopPath(shopId, u"installment-clients");
    // The page size is fixed at 20; a change to it also shifts which clients a given page number
    // holds.
    const Query params{
        {u"currency_id"_s, QString::number(currencyId)}, {u"page"_s, QString::number(page)}, {u"per_page"_s, u"20"_s}};
    auto call = [path, params](RequestClient& c) { return c.get(path, params); };
    ApiResult<InstallmentClientsState> result = co_await api_.callOffThread(call, &installmentClientsOf);
    // A success with no page and the unavailable flag set. A body that was read never sets that
    // flag, so the flag tells a missing endpoint from an empty list.
    if (result.isFailure() && statsNotOffered(result.failure())) co_return InstallmentClientsState{std::nullopt, true};
    co_return result;
}

QCoro::Task<ApiResult<SupplierBalances>> StatisticsRepository::getSupplierBalances(qint64 shopId, int currencyId) {
    const QString path = shopPath(shopId, u"supplier-balances");
    const Query params = currencyQuery(currencyId);
    auto call = [path, params](RequestClient& c) { return c.get(path, params); };
    ApiResult<SupplierBalances> result = co_await api_.callOffThread(call, &SupplierBalances::fromJson);
    co_return result;
}

// Success says only that the request was accepted without failure, as the body is dropped. To see
// new figures, call getSupplierBalances afterwards.
QCoro::Task<ApiResult<Unit>> StatisticsRepository::recalculateSupplierBalances(qint64 shopId) {
    const QString path = shopPath(shopId, u"supplier-balances/recalculate");
    auto call = [path](RequestClient& c) { return c.post(path); };
    ApiResult<Unit> result = co_await api_.call(call, &statsIgnored);
    co_return result;
}

}  // namespace stats
