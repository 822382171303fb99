/*
 * Holds the state of one report view and loads its pages for the selected shop. Building the state
 * schedules a first load; after that each setter copies the state, changes it, stores it and calls
 * load, which stores a loading state, asks the repository and stores the answer. The counter
 * loads_ ties these together: a load remembers its number and drops its answer when a newer load
 * or a rebuild has raised the counter. The access provider at the end works out the user's report
 * rights separately, from the capabilities and then the shop's permissions.
 */
#include "features/operation_reports/operation_reports_controller.h"

#include "core/permissions/capabilities.h"
#include "core/session/session.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/time/clock.h"
#include "shared/format/calendar_days.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace opreports {

// Mixes the same two fields that equality compares, so equal keys hash alike; a field added to the
// key belongs here too.
size_t qHash(const ReportKey& key, size_t seed) { return qHashMulti(seed, int(key.period), int(key.type)); }

FeedDateRange OperationReportState::range(QDate today) const {
    if (period == FeedPeriod::custom && customRange) return *customRange;
    // Custom without days is replaced before resolving, because the result below is dereferenced
    // without a check. On 5 March 2024 it gives 1 to 5 March.
    const FeedPeriod shown = period == FeedPeriod::custom ? FeedPeriod::thisMonth : period;
    return *feed::resolve(shown, today);
}

namespace {
// The build cannot set state: the first load starts at the next turn of the event loop.
QCoro::Task<void> loadAfterBuild(std::weak_ptr<state_detail::NotifierBase> weak, Clock& clock) {
    co_await clock.sleep(0);
    // Only a weak pointer is held across the sleep, so waiting does not keep a released controller
    // alive; the strong one then holds it until the load ends.
    const std::shared_ptr<state_detail::NotifierBase> strong = weak.lock();
    if (!strong) co_return;
    co_await static_cast<OperationReportController&>(*strong).load();
}
}  // namespace

OperationReportState OperationReportController::build(Ref ref) {
    // Watching the shop runs the build again when it changes, which resets filters, rows and any
    // type or period set since to the key's values.
    const std::optional<UserShop> shop = ref.watch(selectedShopProvider);
    shopId_ = selectedShopId(shop);
    // Raised here as well, so an answer for the previous shop cannot land in the new state before
    // the next load starts.
    ++loads_;
    OperationReportState s;
    s.type = key_.type;
    s.period = key_.period;
    s.currencyId = shop && shop->currency ? shop->currency->id : 1;
    spawn(loadAfterBuild(weak_from_this(), ref.read(clockProvider)));
    return s;
}

QDate OperationReportController::today() const { return format::localDay(ref().read(clockProvider).nowMs()); }

QCoro::Task<void> OperationReportController::load(bool more) {
    const StateGuard guard = this->guard();
    if (!guard.alive()) co_return;
    OperationReportState s = state();
    // Returning before the counter is raised matters: a refused request for more must not cancel
    // the load under way.
    if (more && (s.loadingMore || !s.hasMore || s.loading)) co_return;
    if (!shopId_) {
        s.loading = false;
        s.rows.clear();
        s.summary.reset();
        setState(s);
        co_return;
    }
    // Taken before the wait and compared after it. If load 4 waits while load 5 starts, the answer
    // to 4 finds loads_ at 5 and is dropped.
    const quint64 load = ++loads_;
    const int page = more ? s.page + 1 : 1;
    if (more) {
        s.loadingMore = true;
    } else {
        s.loading = true;
        s.error.reset();
        s.errorStatus.reset();
        s.summary.reset();
        s.rows.clear();
        s.currencySummaries.clear();
        s.hasMore = false;
    }
    setState(s);

    const FeedDateRange range = s.range(today());
    OperationReportsRepository& repo = ref().read(operationReportsRepositoryProvider);
    QCoro::Task<ApiResult<OperationReportPageData>> loading = repo.load(
        *shopId_, s.type, s.currencyId, s.currencyOption, s.paymentMethod, range.startParam(), range.endParam(), page);
    ApiResult<OperationReportPageData> result = co_await std::move(loading);
    // The guard comes first, since the controller may be gone after the wait and its members must
    // not be read then.
    if (!guard.alive() || load != loads_) co_return;
    s = state();
    if (result.isSuccess()) {
        OperationReportPageData p = result.takeData();
        if (more)
            s.rows += p.rows;
        else
            s.rows = std::move(p.rows);
        s.page = int(p.currentPage);
        // Page 1 of 3 offers more, page 3 of 3 does not.
        s.hasMore = p.currentPage < p.lastPage;
        s.loading = false;
        s.loadingMore = false;
        s.error.reset();
        s.errorStatus.reset();
        // Further pages are asked without totals, so taking these fields from them would wipe what
        // the first page brought.
        if (!more) {
            s.summary = p.summary;
            s.currencyOptions = p.currencyOptions;
            s.currencySummaries = p.currencySummaries;
        }
    } else if (more) {
        // The rows, the page and the offer of more stay: the next try asks the same page.
        s.loadingMore = false;
    } else {
        const ApiFailure& f = result.failure();
        s.loading = false;
        s.loadingMore = false;
        s.error = f.message;
        s.errorStatus = f.statusCode;
    }
    setState(s);
}

QCoro::Task<void> OperationReportController::setPeriod(FeedPeriod period, std::optional<FeedDateRange> custom) {
    if (period == FeedPeriod::custom && !custom) co_return;
    OperationReportState s = state();
    s.period = period;
    s.customRange = period == FeedPeriod::custom ? custom : std::nullopt;
    setState(s);
    co_await load();
}

QCoro::Task<void> OperationReportController::setType(OperationReportType type) {
    if (state().type == type) co_return;
    OperationReportState s = state();
    s.type = type;
    // Filters and options belong to the old type's answers; the currency is kept.
    s.paymentMethod.reset();
    s.currencyOption.reset();
    s.currencyOptions.clear();
    setState(s);
    co_await load();
}

QCoro::Task<void> OperationReportController::setCurrency(qint64 currencyId) {
    OperationReportState s = state();
    s.currencyId = currencyId;
    setState(s);
    co_await load();
}

QCoro::Task<void> OperationReportController::setCurrencyOption(QString key) {
    OperationReportState s = state();
    QList<qint64> ids;
    for (const OperationReportCurrencyOption& option : s.currencyOptions)
        if (option.key == key) {
            ids = option.currencyIds;
            break;
        }
    s.currencyOption = key;
    // An option with ids {2} switches the currency to 2. With {1, 2}, or a key not found among the
    // options, the currency stays.
    if (ids.size() == 1) s.currencyId = ids.first();
    setState(s);
    co_await load();
}

QCoro::Task<void> OperationReportController::togglePaymentMethod(QString method) {
    OperationReportState s = state();
    // An unset optional never equals a method, so the first call sets the filter and a repeat
    // clears it.
    if (s.paymentMethod == method)
        s.paymentMethod.reset();
    else
        s.paymentMethod = method;
    setState(s);
    co_await load();
}

const NotifierProviderFamily<OperationReportController, ReportKey> operationReportProvider(AutoDispose);

const FutureProvider<OperationReportsAccess> operationReportsAccessProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<OperationReportsAccess>> {
        // Selecting just the flag, and just the shop's id below, avoids a new read when other
        // session or shop details change.
        const bool signedIn = ref.watch(sessionProvider.select(&Session::isLoggedIn));
        const std::optional<qint64> shopId = ref.watch(selectedShopProvider.select(&selectedShopId));
        if (!signedIn || !shopId) co_return OperationReportsAccess{};
        // The rights follow the shop: owning one's own shop says nothing about another's.
        const ApiResult<Capabilities> caps = co_await ref.future(capabilitiesProvider);
        // Capabilities for another shop are not accepted, and a failed capabilities read is no
        // error here: both fall through to the permissions.
        if (caps.isSuccess() && caps.data().isFor(*shopId) && caps.data().isOwner)
            co_return OperationReportsAccess::all();
        // The provider may have been released during the wait, and ref must not be read after
        // that.
        if (!ref.mounted()) co_return OperationReportsAccess{};
        OperationReportsRepository& repo = ref.read(operationReportsRepositoryProvider);
        ApiResult<std::shared_ptr<const Json>> permissions = co_await repo.sellerPermissions(*shopId);
        if (permissions.isFailure()) co_return ApiResult<OperationReportsAccess>::fail(permissions.failure());
        co_return OperationReportsAccess::fromPermissions(*permissions.data());
    });

// The default is an empty std::function, which throws when called, so a caller has to test it
// first.
const Provider<SaleReceiptOpener> saleReceiptOpenerProvider([](Ref) { return SaleReceiptOpener(); });

}  // namespace opreports
