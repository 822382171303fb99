/*
 * Holds the state behind the supplier pages: loaders that ask the repository, small per-supplier
 * choices, and writes that reload what they changed. A loader watches the values that shape its
 * request, such as the shop id, the list query, the page currency or the reports page, so a change
 * in one of them asks again. The currency falls through a chain from the user's pick to the
 * supplier's preference to the shop. A write reads the shop id once, awaits the repository,
 * invalidates loaders only on success and hands the result back unchanged.
 */
#include "features/suppliers/suppliers_controller.h"

#include "core/permissions/capabilities.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// Two things can be absent: the pointer is null while no value was ever loaded, and the optional
// inside is empty when the load gave no shop. These helpers serve as selectors, so a watcher
// depends on the picked currency and not on the rest of the information.
std::optional<qint64> supplierInfoCurrency(const AsyncValue<std::optional<ShopInfo>>& info) {
    const std::optional<ShopInfo>* loaded = info.valueIf();
    return loaded && *loaded ? (*loaded)->currencyId : std::nullopt;
}

// Passes a 0 on as it is; the reader of this value filters it.
std::optional<qint64> supplierInfoDefaultCurrency(const AsyncValue<std::optional<ShopInfo>>& info) {
    const std::optional<ShopInfo>* loaded = info.valueIf();
    return loaded && *loaded ? (*loaded)->defaultSupplierCurrencyId : std::nullopt;
}

std::optional<qint64> supplierSelectedShopCurrency(const std::optional<UserShop>& shop) {
    return shop && shop->currency ? std::optional<qint64>(shop->currency->id) : std::nullopt;
}

std::optional<qint64> supplierPreferredCurrency(const AsyncValue<SupplierDetail>& detail) {
    const SupplierDetail* loaded = detail.valueIf();
    return loaded ? loaded->preferredCurrencyId : std::nullopt;
}

}  // namespace

// Selecting the id alone keeps a changed name or currency of the same shop from rerunning the
// loaders that watch this.
const Provider<qint64> supplierShopIdProvider([](Ref ref) -> qint64 {
    return ref.watch(selectedShopProvider.select([](const std::optional<UserShop>& s) { return s ? s->id : 0; }));
});

// The watched id is thrown away on purpose: the watch makes this run again when the shop changes,
// and the default query it returns drops the old shop's page, search and sort.
SuppliersQuery SuppliersQueryController::build(Ref ref) {
    (void)ref.watch(supplierShopIdProvider);
    return {};
}

void SuppliersQueryController::setPage(int page) { setState(state().copyWith(page)); }

// A new search starts at page 1, since page 3 of the old result may not exist in the new one.
// Blank text trims to an empty string and clears the search.
void SuppliersQueryController::setSearch(const QString& text) { setState(state().copyWith(1, text.trimmed())); }

// Page 1 again, as a page's rows depend on the order; std::nullopt stands for no new search text.
void SuppliersQueryController::setSort(SupplierSort sort) { setState(state().copyWith(1, std::nullopt, sort)); }

const NotifierProvider<SuppliersQueryController> suppliersQueryProvider;

const Provider<qint64> supplierShopCurrencyIdProvider([](Ref ref) -> qint64 {
    std::optional<qint64> id = ref.watch(currentShopInfoProvider.select(&supplierInfoCurrency));
    // Reached only when the information names no currency. A 0 from the information counts as
    // named, so with 0 there and 5 on the selected shop the result is 1, not 5.
    if (!id) id = ref.watch(selectedShopProvider.select(&supplierSelectedShopCurrency));
    return id && *id >= 1 ? *id : 1;
});

const Provider<qint64> kirimDefaultCurrencyIdProvider([](Ref ref) -> qint64 {
    const std::optional<qint64> id = ref.watch(currentShopInfoProvider.select(&supplierInfoDefaultCurrency));
    // A default of 7 is taken as it is; a missing or 0 default falls through to the shop currency.
    if (id && *id > 0) return *id;
    return ref.watch(supplierShopCurrencyIdProvider);
});

const FutureProvider<Paged<SupplierListItem>> suppliersListProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<Paged<SupplierListItem>>> {
        const qint64 shopId = ref.watch(supplierShopIdProvider);
        // An empty page is a value, not a failure. Returning before the query is watched also
        // means that query changes ask nothing while there is no shop.
        if (shopId == 0) co_return Paged<SupplierListItem>{};
        const SuppliersQuery query = ref.watch(suppliersQueryProvider);
        // The currency is watched too, so a list asked in the fallback currency is asked again
        // once the shop's information brings another one.
        SupplierListRequest request{.page = query.page,
                                    .search = query.search,
                                    .shopId = shopId,
                                    .currencyId = ref.watch(supplierShopCurrencyIdProvider),
                                    .includeBalances = true,
                                    .sort = supplierSortWireText(query.sort)};
        // Read rather than watched, and after the watches: a reload follows from the shop, the
        // query or the currency. The watches all come before the co_await.
        SuppliersRepository& repository = ref.read(suppliersRepositoryProvider);
        co_return co_await repository.list(std::move(request));
    });

const FutureProviderFamily<SupplierDetail, qint64> supplierDetailProvider(
    AutoDispose, [](Ref ref, qint64 supplierId) -> QCoro::Task<ApiResult<SupplierDetail>> {
        // Unlike the list, this has no early return: without a shop the repository is asked with
        // shop 0.
        const qint64 shopId = ref.watch(supplierShopIdProvider);
        SuppliersRepository& repository = ref.read(suppliersRepositoryProvider);
        co_return co_await repository.detail(shopId, supplierId);
    });

// One state per supplier, so a currency picked for supplier 8 leaves supplier 7's pages alone.
const NotifierProviderFamily<SupplierCurrencyController, qint64> supplierSelectedCurrencyProvider(AutoDispose);
const NotifierProviderFamily<SupplierShowCancelledController, qint64> supplierShowCancelledProvider(AutoDispose);

const ProviderFamily<qint64, qint64> supplierCurrencyIdProvider(AutoDispose, [](Ref ref, qint64 supplierId) -> qint64 {
    // A pick returns at once, before the detail is watched here.
    if (const std::optional<qint64> picked = ref.watch(supplierSelectedCurrencyProvider(supplierId))) return *picked;
    // Watching the detail also loads it. Until it arrives the shop currency answers, so for a
    // supplier preferring 4 in a shop of currency 2 the result moves from 2 to 4, and whatever
    // watches it asks again.
    if (const std::optional<qint64> preferred =
            ref.watch(supplierDetailProvider(supplierId).select(&supplierPreferredCurrency)))
        return *preferred;
    return ref.watch(supplierShopCurrencyIdProvider);
});

const FutureProviderFamily<SupplierHistory, qint64> supplierHistoryProvider(
    AutoDispose, [](Ref ref, qint64 supplierId) -> QCoro::Task<ApiResult<SupplierHistory>> {
        const qint64 shopId = ref.watch(supplierShopIdProvider);
        // Through this watch an open history keeps the supplier's detail in use as well, as long
        // as no currency is picked.
        const qint64 currencyId = ref.watch(supplierCurrencyIdProvider(supplierId));
        const bool includeCancelled = ref.watch(supplierShowCancelledProvider(supplierId));
        SuppliersRepository& repository = ref.read(suppliersRepositoryProvider);
        co_return co_await repository.history(shopId, supplierId, currencyId, includeCancelled);
    });

const NotifierProviderFamily<SupplierReportsPageController, qint64> supplierReportsPageProvider(AutoDispose);

const FutureProviderFamily<SupplierSummary, SupplierCurrencyKey> supplierSummaryProvider(
    AutoDispose, [](Ref ref, SupplierCurrencyKey key) -> QCoro::Task<ApiResult<SupplierSummary>> {
        const qint64 shopId = ref.watch(supplierShopIdProvider);
        SuppliersRepository& repository = ref.read(suppliersRepositoryProvider);
        // The key holds the currency first, while the repository takes the supplier first. Both
        // are qint64, so the compiler would not notice a swap; the field names keep them apart.
        co_return co_await repository.summary(shopId, key.supplierId, key.currencyId);
    });

// Keyed by the record alone. The supplier is not part of the key, which is why a reload for one
// supplier has to cover the whole family.
const FutureProviderFamily<SupplierTransactionDetail, qint64> supplierTransactionDetailProvider(
    AutoDispose, [](Ref ref, qint64 transactionId) -> QCoro::Task<ApiResult<SupplierTransactionDetail>> {
        const qint64 shopId = ref.watch(supplierShopIdProvider);
        SuppliersRepository& repository = ref.read(suppliersRepositoryProvider);
        co_return co_await repository.transactionDetail(shopId, transactionId);
    });

// None of the reload functions below touches the orders; here they ask again when the selected
// shop changes.
const FutureProviderFamily<QList<UserOrder>, qint64> supplierOrdersProvider(
    AutoDispose, [](Ref ref, qint64 supplierId) -> QCoro::Task<ApiResult<QList<UserOrder>>> {
        const qint64 shopId = ref.watch(supplierShopIdProvider);
        SuppliersRepository& repository = ref.read(suppliersRepositoryProvider);
        co_return co_await repository.outgoingOrders(shopId, supplierId);
    });

const FutureProviderFamily<SupplierCatalog, qint64> supplierCatalogProvider(
    AutoDispose, [](Ref ref, qint64 supplierId) -> QCoro::Task<ApiResult<SupplierCatalog>> {
        const qint64 shopId = ref.watch(supplierShopIdProvider);
        SuppliersRepository& repository = ref.read(suppliersRepositoryProvider);
        co_return co_await repository.catalog(shopId, supplierId);
    });

const FutureProviderFamily<Paged<SupplierReport>, qint64> supplierReportsProvider(
    AutoDispose, [](Ref ref, qint64 supplierId) -> QCoro::Task<ApiResult<Paged<SupplierReport>>> {
        // The page is the only thing watched, so selecting another shop does not reload the
        // reports.
        const int page = ref.watch(supplierReportsPageProvider(supplierId));
        SuppliersRepository& repository = ref.read(suppliersRepositoryProvider);
        co_return co_await repository.reports(supplierId, page);
    });

const FutureProviderFamily<SupplierReport, qint64> supplierReportByIdProvider(
    AutoDispose, [](Ref ref, qint64 reportId) -> QCoro::Task<ApiResult<SupplierReport>> {
        SuppliersRepository& repository = ref.read(suppliersRepositoryProvider);
        co_return co_await repository.reportById(reportId);
    });

void invalidateSupplierLoaders(const ReloadTarget& target) {
    target.invalidate(suppliersListProvider);
    // Without an id the whole family is invalidated, so the detail of each supplier in use loads
    // again, not just one.
    target.invalidate(supplierDetailProvider);
    target.invalidate(supplierHistoryProvider);
}

void invalidateSupplierData(const ReloadTarget& target, qint64 supplierId) {
    target.invalidate(supplierDetailProvider(supplierId));
    target.invalidate(supplierHistoryProvider(supplierId));
    // Summaries are keyed by currency and supplier together, and only the supplier is known here,
    // so the whole family goes; the same holds for the records' details.
    target.invalidate(supplierSummaryProvider);
    target.invalidate(supplierTransactionDetailProvider);
    target.invalidate(suppliersListProvider);
}

// Leaves the history and the summaries alone. A history can still move by itself when the reloaded
// detail brings another preferred currency.
void invalidateSupplierCard(const ReloadTarget& target, qint64 supplierId) {
    target.invalidate(supplierDetailProvider(supplierId));
    target.invalidate(suppliersListProvider);
}

void addSuppliersLedgerReloads(LedgerReloads& reloads) {
    reloads.add(LedgerChange::confirmationDecided,
                [](const ReloadTarget& target, std::optional<qint64>) { invalidateSupplierLoaders(target); });
    reloads.add(LedgerChange::supplierBook, [](const ReloadTarget& target, std::optional<qint64> supplierId) {
        // Tests whether an id was given, not its value: a given 0 still takes the single-supplier
        // path.
        if (supplierId)
            invalidateSupplierData(target, *supplierId);
        else
            invalidateSupplierLoaders(target);
    });
}

bool canRecordSupplierTransaction(const Capabilities& capabilities, bool income) {
    // The owner passes whatever the single permissions say.
    if (capabilities.isOwner) return true;
    return income ? capabilities.permissions.addSupplierIncome : capabilities.permissions.addSupplierExpense;
}

bool canRecordAnySupplierTransaction(const Capabilities& capabilities) {
    return canRecordSupplierTransaction(capabilities, true) || canRecordSupplierTransaction(capabilities, false);
}

QCoro::Task<ApiResult<SupplierListItem>> addSupplier(ProviderContainer& container, NewSupplier supplier) {
    // Read before the await, so the write goes to the shop selected at the call even if the user
    // switches meanwhile. The container is held by reference and must outlive the task; the
    // supplier is taken by value, so the coroutine keeps its own.
    const qint64 shopId = container.read(supplierShopIdProvider);
    SuppliersRepository& repository = container.read(suppliersRepositoryProvider);
    ApiResult<SupplierListItem> result = co_await repository.add(
        shopId, std::move(supplier.name), std::move(supplier.phone), std::move(supplier.address));
    if (result.isSuccess()) container.invalidate(suppliersListProvider);
    co_return result;
}

QCoro::Task<ApiResult<std::optional<SupplierDetail>>> updateSupplierCard(ProviderContainer& container,
                                                                         SupplierCardChange change) {
    const qint64 shopId = container.read(supplierShopIdProvider);
    SuppliersRepository& repository = container.read(suppliersRepositoryProvider);
    // Named first: g++ 12 destroys a temporary argument inside co_await twice.
    SupplierUpdate update{.name = change.name, .phoneNumber = change.phone, .address = change.address};
    // The change is copied from, not moved, and lives in the coroutine's frame, so its supplier id
    // is still there for the reload after the await.
    auto updating = repository.update(shopId, change.supplierId, std::move(update));
    auto result = co_await std::move(updating);
    // The detail in the answer only goes back to the caller; the pages get theirs from the reload.
    if (result.isSuccess()) invalidateSupplierCard(container, change.supplierId);
    co_return result;
}

QCoro::Task<ApiResult<Json>> uploadSupplierPhoto(ProviderContainer& container, qint64 supplierId, QString filePath) {
    const qint64 shopId = container.read(supplierShopIdProvider);
    SuppliersRepository& repository = container.read(suppliersRepositoryProvider);
    ApiResult<Json> result = co_await repository.uploadImage(shopId, supplierId, std::move(filePath));
    if (result.isSuccess()) invalidateSupplierCard(container, supplierId);
    co_return result;
}

QCoro::Task<ApiResult<qint64>> quickCreateSupplier(ProviderContainer& container, QString name, QString phone) {
    const qint64 shopId = container.read(supplierShopIdProvider);
    SuppliersRepository& repository = container.read(suppliersRepositoryProvider);
    ApiResult<qint64> result = co_await repository.quickCreate(shopId, std::move(name), std::move(phone));
    // The list is enough here: the caller gets just the new id, and no detail of that supplier was
    // shown before.
    if (result.isSuccess()) container.invalidate(suppliersListProvider);
    co_return result;
}
