#pragma once
// The statistics' state: the repository, the currencies, the queries of the chart, the period
// totals, the client lists, the transactions and the instalments, one loader per endpoint, the
// instalment total and the reload helpers. A new shop resets every query but the period; a new
// statistics currency resets the transactions page and the instalment query. Without a selected
// shop every loader yields its empty value and sends nothing.
#include "core/network/api_result.h"
#include "core/state/notifier.h"
#include "features/statistics/data/statistics_repository.h"

#include <optional>

class ProviderContainer;

namespace stats {

extern const ServiceProvider<StatisticsRepository> statisticsRepositoryProvider;

// Starts at the shop's currency; the currency selector sets it.
class StatsCurrencyController : public Notifier<int> {
public:
    void set(int currencyId) { setState(currencyId); }

protected:
    int build(Ref ref) override;
};
extern const NotifierProvider<StatsCurrencyController> statsCurrencyProvider;

// The shop's default supplier currency, else the shop's currency; the suppliers tab sets it.
class SupplierCurrencyController : public Notifier<int> {
public:
    void set(int currencyId) { setState(currencyId); }

protected:
    int build(Ref ref) override;
};
extern const NotifierProvider<SupplierCurrencyController> supplierCurrencyProvider;

class ChartQueryController : public Notifier<ChartQuery> {
public:
    static format::DayRange periodOf(ChartFormat format, QDate date, int offset = 0) {
        return stats::periodOf(format, date, offset);
    }
    // The period n periods away from the one holding the range's start (today without one).
    void shift(int n);
    void setRange(QDate start, QDate end) { setState(state().withRange(start, end)); }
    void clearRange() { setState(ChartQuery{state().format, {}, {}}); }
    void setFormat(ChartFormat format) { setState(ChartQuery{format, {}, {}}); }

protected:
    ChartQuery build(Ref ref) override;
};
extern const NotifierProvider<ChartQueryController> chartQueryProvider;

class HisobPeriodController : public Notifier<HisobPeriod> {
public:
    // Another period starts the transactions list at page 1.
    void select(HisobPeriod period);

protected:
    HisobPeriod build(Ref) override { return HisobPeriod::month; }
};
extern const NotifierProvider<HisobPeriodController> hisobPeriodProvider;

class StatsPageController : public Notifier<int> {
public:
    void setPage(int page) { setState(page); }

protected:
    int build(Ref ref) override;
};
extern const NotifierProvider<StatsPageController> statsTransactionsPageProvider;

class StatsDebtorsQueryController : public Notifier<StatsDebtorsQuery> {
public:
    // Applies the change and goes back to page 1.
    void update(const std::function<StatsDebtorsQuery(const StatsDebtorsQuery&)>& change);
    void clear() { setState(StatsDebtorsQuery{}); }
    void setPage(int page) { setState(state().copyWith({.page = page})); }

protected:
    StatsDebtorsQuery build(Ref ref) override;
};
extern const NotifierProvider<StatsDebtorsQueryController> statsDebtorsQueryProvider;
extern const NotifierProvider<StatsDebtorsQueryController> statsCreditorsQueryProvider;

struct InstallmentQuery {
    std::optional<int> currencyId;  // none: the statistics currency
    int page = 1;
    bool operator==(const InstallmentQuery&) const = default;
};

class InstallmentQueryController : public Notifier<InstallmentQuery> {
public:
    void setCurrency(int currencyId) { setState(InstallmentQuery{currencyId, 1}); }
    void setPage(int page) { setState(InstallmentQuery{state().currencyId, page}); }

protected:
    InstallmentQuery build(Ref ref) override;
};
extern const NotifierProvider<InstallmentQueryController> installmentQueryProvider;

extern const FutureProvider<std::optional<ChartStats>> chartStatsProvider;
extern const FutureProvider<std::optional<StatisticBalances>> statisticBalancesProvider;
extern const FutureProvider<std::optional<DebitCreditSum>> debitCreditSumProvider;
extern const FutureProvider<Paged<ShopDebtor>> shopDebtorsProvider;
extern const FutureProvider<Paged<ShopDebtor>> shopCreditorsProvider;
extern const FutureProvider<std::optional<HisobTotals>> hisobTotalsProvider;
extern const FutureProvider<Paged<ShopTransaction>> shopTransactionsProvider;
extern const FutureProvider<std::optional<ClientStatsSummary>> clientStatsSummaryProvider;
extern const FutureProvider<std::optional<StatsDebtTotal>> statsDebtTotalProvider;
extern const FutureProvider<InstallmentClientsState> installmentClientsProvider;
extern const FutureProvider<std::optional<SupplierBalances>> supplierBalancesProvider;

// The clients' instalment debt in the statistics currency: the instalment list's entry for it,
// else (no list from the service) the balances' figure.
extern const Provider<double> installmentTotalProvider;

const NotifierProvider<StatsDebtorsQueryController>& statsListQueryProvider(StatsClientList list);
const FutureProvider<Paged<ShopDebtor>>& statsClientListProvider(StatsClientList list);

// The clients tab's data, in this order: sums, open debt, balances, summary, chart,
// transactions, totals, debtors, creditors, instalments. Never the supplier balances.
void refreshStatistics(ProviderContainer& container);
// The sums and the balances.
void refreshClientTotals(ProviderContainer& container);
// Asks the service to recalculate; the supplier balances reload whatever the outcome. The
// failure, or none; without a selected shop nothing is sent.
QCoro::Task<std::optional<ApiFailure>> recalculateSupplierBalances(ProviderContainer& container);

}  // namespace stats
