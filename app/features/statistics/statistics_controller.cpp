/*
 * Holds the reactive state behind the statistics: the chosen currencies, period, pages and list
 * queries, and the loaders that depend on them. A loader watches the shop id, a currency and any
 * filter it needs, then asks the repository, so changing one of these loads it again. Without a
 * selected shop the loaders succeed with an empty value and send nothing. Most controllers also
 * watch the shop id, which puts them back to their defaults when another shop is selected. The
 * refresh functions at the end invalidate loaders and leave the filters as they are.
 */
#include "features/statistics/statistics_controller.h"

#include "core/network/api_client_provider.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/time/clock.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

namespace stats {

namespace {

// The selected shop's id alone, so that nothing else of the shop reloads the statistics.
const Provider<std::optional<qint64>> statsShopIdProvider([](Ref ref) {
    return ref.watch(selectedShopProvider.select(&selectedShopId));
});

// Two kinds of absence end in nullopt here: no value is held yet, or the held value says there is
// no shop information. The pointer is tested before the optional behind it.
std::optional<qint64> statsInfoCurrency(const AsyncValue<std::optional<ShopInfo>>& info) {
    const std::optional<ShopInfo>* held = info.valueIf();
    return held && *held ? (*held)->currencyId : std::nullopt;
}

std::optional<qint64> statsSelectedShopCurrency(const std::optional<UserShop>& shop) {
    if (!shop || !shop->currency) return std::nullopt;
    return shop->currency->id;
}

// The shop information's currency, else the selected shop's, else 1.
const Provider<int> statsShopCurrencyIdProvider([](Ref ref) {
    // The optional is tested, not the number in it, so an id of 0 would still count as present.
    // With no currency in the information and 3 on the selected shop the result is 3; once the
    // information brings 2, it becomes 2.
    if (const std::optional<qint64> info = ref.watch(currentShopInfoProvider.select(&statsInfoCurrency)))
        return int(*info);
    if (const std::optional<qint64> shop = ref.watch(selectedShopProvider.select(&statsSelectedShopCurrency)))
        return int(*shop);
    return 1;
});

// "default_supplier_currency_id": a number's integer part, a text read as an integer.
std::optional<qint64> statsDefaultSupplierCurrency(const AsyncValue<std::optional<ShopInfo>>& info) {
    const std::optional<ShopInfo>* held = info.valueIf();
    if (!held || !*held) return std::nullopt;
    // The field is read from the raw JSON because it may arrive as a number or as text. A missing
    // key, a null, a boolean or a nested value gives nullopt, and the supplier currency then falls
    // back to the shop's.
    const Json& raw = (*held)->raw();
    if (!raw.is_object()) return std::nullopt;
    const auto it = raw.find("default_supplier_currency_id");
    if (it == raw.end()) return std::nullopt;
    if (it->is_number()) return jsonread::numberToInt(*it);
    if (it->is_string()) return jsonread::integerTextToInt(jsonread::toText(*it).value_or(QString()));
    return std::nullopt;
}

// Wraps a loaded value in an optional, so that a loader can use an empty optional for "no shop
// selected". A failure passes through unchanged and never turns into an empty value.
template <class T>
ApiResult<std::optional<T>> statsOptional(ApiResult<T> result) {
    if (result.isFailure()) return result.failure();
    return std::optional<T>(result.takeData());
}

}  // namespace

const ServiceProvider<StatisticsRepository> statisticsRepositoryProvider([](Ref ref) {
    return std::make_unique<StatisticsRepository>(ref.read(apiClientProvider), ref.read(clockProvider));
});

// The shop id is watched for its change alone. If two shops both default to currency 1 and 2 was
// chosen in the first, the default does not change on switching, and only this watch brings the
// state back to 1.
int StatsCurrencyController::build(Ref ref) {
    (void)ref.watch(statsShopIdProvider);
    return ref.watch(statsShopCurrencyIdProvider);
}
const NotifierProvider<StatsCurrencyController> statsCurrencyProvider;

// Starts from the supplier default of the shop information, else from the shop's own currency. It
// does not watch statsCurrencyProvider, so choosing another statistics currency leaves the
// supplier currency alone.
int SupplierCurrencyController::build(Ref ref) {
    (void)ref.watch(statsShopIdProvider);
    if (const std::optional<qint64> id = ref.watch(currentShopInfoProvider.select(&statsDefaultSupplierCurrency)))
        return int(*id);
    return ref.watch(statsShopCurrencyIdProvider);
}
const NotifierProvider<SupplierCurrencyController> supplierCurrencyProvider;

ChartQuery ChartQueryController::build(Ref ref) {
    (void)ref.watch(statsShopIdProvider);
    return ChartQuery{};
}

// Moves the range by n periods of the current format, counted from the range's start, so repeated
// shifts build on one another. Without a start the local day of the clock is the base. The clock
// is read, not watched, because it matters only at the moment of the call.
void ChartQueryController::shift(int n) {
    const ChartQuery& query = state();
    const QDate base = query.start ? *query.start : format::localDay(ref().read(clockProvider).nowMs());
    const format::DayRange range = periodOf(query.format, base, n);
    setState(query.withRange(range.first, range.last));
}
const NotifierProvider<ChartQueryController> chartQueryProvider;

// Selecting the current period again returns early, which keeps the page. A real change goes back
// to page 1, since a page number reached in the old period need not exist in the new one.
void HisobPeriodController::select(HisobPeriod period) {
    if (period == state()) return;
    setState(period);
    ref().notifier(statsTransactionsPageProvider).setPage(1);
}
const NotifierProvider<HisobPeriodController> hisobPeriodProvider;

// The page belongs to one shop and one currency, so a change of either starts again at 1. The
// period resets it separately, through HisobPeriodController::select.
int StatsPageController::build(Ref ref) {
    (void)ref.watch(statsShopIdProvider);
    (void)ref.watch(statsCurrencyProvider);
    return 1;
}
const NotifierProvider<StatsPageController> statsTransactionsPageProvider;

// The callback receives the current query and returns the next one, whose page is then overwritten
// with 1. A filter changed on page 4 therefore shows its first page, and a page set inside the
// callback has no effect.
void StatsDebtorsQueryController::update(const std::function<StatsDebtorsQuery(const StatsDebtorsQuery&)>& change) {
    StatsDebtorsQuery next = change(state());
    next.page = 1;
    setState(std::move(next));
}

StatsDebtorsQuery StatsDebtorsQueryController::build(Ref ref) {
    (void)ref.watch(statsShopIdProvider);
    return StatsDebtorsQuery{};
}
const NotifierProvider<StatsDebtorsQueryController> statsDebtorsQueryProvider;
// Both providers use the same controller class but keep separate states, so filtering or paging
// the debtors leaves the creditors' query untouched.
const NotifierProvider<StatsDebtorsQueryController> statsCreditorsQueryProvider;

// Watching the currency drops the whole query when it changes, including a currency the query
// carried itself, so the newly chosen one takes effect in the list.
InstallmentQuery InstallmentQueryController::build(Ref ref) {
    (void)ref.watch(statsShopIdProvider);
    (void)ref.watch(statsCurrencyProvider);
    return InstallmentQuery{};
}
const NotifierProvider<InstallmentQueryController> installmentQueryProvider;

// All watches come before the shop check and the first co_await, so the dependencies are the same
// with or without a shop. The loaders below keep this order. A missing shop is a success with an
// empty optional, which callers can tell from a failed request.
const FutureProvider<std::optional<ChartStats>> chartStatsProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<std::optional<ChartStats>>> {
        const std::optional<qint64> shopId = ref.watch(statsShopIdProvider);
        const int currencyId = ref.watch(statsCurrencyProvider);
        const ChartQuery query = ref.watch(chartQueryProvider);
        if (!shopId) co_return std::optional<ChartStats>();
        QCoro::Task<ApiResult<ChartStats>> loading =
            ref.read(statisticsRepositoryProvider).getChart(*shopId, currencyId, query);
        co_return statsOptional(co_await std::move(loading));
    });

const FutureProvider<std::optional<StatisticBalances>> statisticBalancesProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<std::optional<StatisticBalances>>> {
        const std::optional<qint64> shopId = ref.watch(statsShopIdProvider);
        const int currencyId = ref.watch(statsCurrencyProvider);
        if (!shopId) co_return std::optional<StatisticBalances>();
        QCoro::Task<ApiResult<StatisticBalances>> loading =
            ref.read(statisticsRepositoryProvider).getStatisticBalances(*shopId, currencyId);
        co_return statsOptional(co_await std::move(loading));
    });

const FutureProvider<std::optional<DebitCreditSum>> debitCreditSumProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<std::optional<DebitCreditSum>>> {
        const std::optional<qint64> shopId = ref.watch(statsShopIdProvider);
        const int currencyId = ref.watch(statsCurrencyProvider);
        if (!shopId) co_return std::optional<DebitCreditSum>();
        QCoro::Task<ApiResult<DebitCreditSum>> loading =
            ref.read(statisticsRepositoryProvider).getDebitAndCreditSum(*shopId, currencyId);
        co_return statsOptional(co_await std::move(loading));
    });

namespace {
// Shared by the debtor and creditor loaders; the list argument picks both the query to watch and
// the list to request. The Ref is taken by value because the calling lambdas return at once, while
// the coroutine's own copy lives on in its frame.
QCoro::Task<ApiResult<Paged<ShopDebtor>>> statsLoadClientList(Ref ref, StatsClientList list) {
    const std::optional<qint64> shopId = ref.watch(statsShopIdProvider);
    const int currencyId = ref.watch(statsCurrencyProvider);
    const StatsDebtorsQuery query = ref.watch(statsListQueryProvider(list));
    if (!shopId) co_return Paged<ShopDebtor>{};
    QCoro::Task<ApiResult<Paged<ShopDebtor>>> loading =
        ref.read(statisticsRepositoryProvider).getClientList(*shopId, currencyId, list, query);
    co_return co_await std::move(loading);
}
}  // namespace

const FutureProvider<Paged<ShopDebtor>> shopDebtorsProvider(AutoDispose, [](Ref ref) {
    return statsLoadClientList(std::move(ref), StatsClientList::debtors);
});
const FutureProvider<Paged<ShopDebtor>> shopCreditorsProvider(AutoDispose, [](Ref ref) {
    return statsLoadClientList(std::move(ref), StatsClientList::creditors);
});

const FutureProvider<std::optional<HisobTotals>> hisobTotalsProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<std::optional<HisobTotals>>> {
        const std::optional<qint64> shopId = ref.watch(statsShopIdProvider);
        const int currencyId = ref.watch(statsCurrencyProvider);
        const HisobPeriod period = ref.watch(hisobPeriodProvider);
        if (!shopId) co_return std::optional<HisobTotals>();
        // The repository already answers with an optional here, so the result goes on without
        // statsOptional. An empty value can thus come from a missing shop or from the answer
        // itself.
        QCoro::Task<ApiResult<std::optional<HisobTotals>>> loading =
            ref.read(statisticsRepositoryProvider).getHisobTotals(*shopId, currencyId, period);
        co_return co_await std::move(loading);
    });

const FutureProvider<Paged<ShopTransaction>> shopTransactionsProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<Paged<ShopTransaction>>> {
        const std::optional<qint64> shopId = ref.watch(statsShopIdProvider);
        const int page = ref.watch(statsTransactionsPageProvider);
        const int currencyId = ref.watch(statsCurrencyProvider);
        const HisobPeriod period = ref.watch(hisobPeriodProvider);
        if (!shopId) co_return Paged<ShopTransaction>{};
        QCoro::Task<ApiResult<Paged<ShopTransaction>>> loading =
            ref.read(statisticsRepositoryProvider).getShopTransactions(*shopId, currencyId, page, period);
        co_return co_await std::move(loading);
    });

const FutureProvider<std::optional<ClientStatsSummary>> clientStatsSummaryProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<std::optional<ClientStatsSummary>>> {
        const std::optional<qint64> shopId = ref.watch(statsShopIdProvider);
        const int currencyId = ref.watch(statsCurrencyProvider);
        if (!shopId) co_return std::optional<ClientStatsSummary>();
        QCoro::Task<ApiResult<std::optional<ClientStatsSummary>>> loading =
            ref.read(statisticsRepositoryProvider).getClientSummary(*shopId, currencyId);
        co_return co_await std::move(loading);
    });

const FutureProvider<std::optional<StatsDebtTotal>> statsDebtTotalProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<std::optional<StatsDebtTotal>>> {
        const std::optional<qint64> shopId = ref.watch(statsShopIdProvider);
        const int currencyId = ref.watch(statsCurrencyProvider);
        if (!shopId) co_return std::optional<StatsDebtTotal>();
        QCoro::Task<ApiResult<StatsDebtTotal>> loading =
            ref.read(statisticsRepositoryProvider).getShopDebts(*shopId, currencyId);
        co_return statsOptional(co_await std::move(loading));
    });

const FutureProvider<InstallmentClientsState> installmentClientsProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<InstallmentClientsState>> {
        const std::optional<qint64> shopId = ref.watch(statsShopIdProvider);
        const int currencyId = ref.watch(statsCurrencyProvider);
        const InstallmentQuery query = ref.watch(installmentQueryProvider);
        if (!shopId) co_return InstallmentClientsState{};
        // A currency in the query wins over the statistics currency: with 1 chosen for the
        // statistics and 2 in the query, 2 is requested. Without one, the statistics currency is
        // used.
        QCoro::Task<ApiResult<InstallmentClientsState>> loading =
            ref.read(statisticsRepositoryProvider)
                .getInstallmentClients(*shopId, query.currencyId.value_or(currencyId), query.page);
        co_return co_await std::move(loading);
    });

const FutureProvider<std::optional<SupplierBalances>> supplierBalancesProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<std::optional<SupplierBalances>>> {
        const std::optional<qint64> shopId = ref.watch(statsShopIdProvider);
        // The supplier currency drives this loader, so changing the statistics currency does not
        // by itself reload the supplier balances.
        const int currencyId = ref.watch(supplierCurrencyProvider);
        if (!shopId) co_return std::optional<SupplierBalances>();
        QCoro::Task<ApiResult<SupplierBalances>> loading =
            ref.read(statisticsRepositoryProvider).getSupplierBalances(*shopId, currencyId);
        co_return statsOptional(co_await std::move(loading));
    });

// Gives the remaining instalment sum in the statistics currency. The per-currency totals of the
// client list come first, then the instalment balance of the general balances, then 0. Both
// sources are watched up front, so the figure is worked out again when either one changes.
const Provider<double> installmentTotalProvider(AutoDispose, [](Ref ref) {
    const int currencyId = ref.watch(statsCurrencyProvider);
    const AsyncValue<InstallmentClientsState> instalments = ref.watch(installmentClientsProvider);
    const AsyncValue<std::optional<StatisticBalances>> balances = ref.watch(statisticBalancesProvider);
    if (const InstallmentClientsState* state = instalments.valueIf(); state && !state->unavailable && state->page) {
        // With rows of 500 in currency 1 and 300 in currency 2, choosing 2 gives 300. A loaded
        // page without a row for the currency gives 0 and does not fall back to the balances,
        // which serve only while the list has no usable page.
        for (const ShopInstallmentCurrency& c : state->page->currencies)
            if (c.currencyId == currencyId) return c.totalRemaining;
        return 0.0;
    }
    if (const std::optional<StatisticBalances>* held = balances.valueIf(); held && *held)
        return (*held)->installmentBalance;
    return 0.0;
});

// Returns a reference to one of the two providers defined above, so callers watch or change the
// same state as the loader of that list. Any value other than creditors selects the debtors.
const NotifierProvider<StatsDebtorsQueryController>& statsListQueryProvider(StatsClientList list) {
    return list == StatsClientList::creditors ? statsCreditorsQueryProvider : statsDebtorsQueryProvider;
}

const FutureProvider<Paged<ShopDebtor>>& statsClientListProvider(StatsClientList list) {
    return list == StatsClientList::creditors ? shopCreditorsProvider : shopDebtorsProvider;
}

// Supplier balances are left out; recalculateSupplierBalances invalidates those. The instalment
// total needs no entry, because it watches two of the loaders invalidated here.
void refreshStatistics(ProviderContainer& container) {
    container.invalidate(debitCreditSumProvider);
    container.invalidate(statsDebtTotalProvider);
    container.invalidate(statisticBalancesProvider);
    container.invalidate(clientStatsSummaryProvider);
    container.invalidate(chartStatsProvider);
    container.invalidate(shopTransactionsProvider);
    container.invalidate(hisobTotalsProvider);
    container.invalidate(shopDebtorsProvider);
    container.invalidate(shopCreditorsProvider);
    container.invalidate(installmentClientsProvider);
}

// A narrower refresh for the summed figures only: the client lists, transactions and chart keep
// what they have loaded.
void refreshClientTotals(ProviderContainer& container) {
    container.invalidate(debitCreditSumProvider);
    container.invalidate(statisticBalancesProvider);
}

// An empty result means either success or that no shop was selected and nothing was sent; a
// failure is returned only when the request failed. The container is held by reference across the
// co_await, so it must outlive the task.
QCoro::Task<std::optional<ApiFailure>> recalculateSupplierBalances(ProviderContainer& container) {
    const std::optional<qint64> shopId = container.read(statsShopIdProvider);
    if (!shopId) co_return std::nullopt;
    QCoro::Task<ApiResult<Unit>> sending =
        container.read(statisticsRepositoryProvider).recalculateSupplierBalances(*shopId);
    const ApiResult<Unit> result = co_await std::move(sending);
    // Invalidated before the result is examined, so the balances are fetched anew even when the
    // request reports a failure.
    container.invalidate(supplierBalancesProvider);
    if (result.isFailure()) co_return result.failure();
    co_return std::nullopt;
}

}  // namespace stats
