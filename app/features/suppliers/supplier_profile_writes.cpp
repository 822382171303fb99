/*
 * Sends the writes of a supplier's page and reloads the providers that a success makes stale. The
 * five writes share one course: read the shop id and the repository from the container, await the
 * request, turn a failure into a refused outcome, and only then invalidate. Returning before the
 * invalidation is what keeps a refused write from causing reloads. How much reloads differs: the
 * list after a deletion, the whole profile after a sync, the detail after an answered request or a
 * currency change, nothing after marking as seen. The container is held by reference across the
 * await, so it must outlive the task.
 */
#include "features/suppliers/supplier_profile_writes.h"

#include "core/state/container.h"
#include "features/suppliers/suppliers_controller.h"
#include "shared/models/json_io.h"

namespace {

// Sets status and failure together, so a refused outcome from here has its failure filled.
// Deletion and sync wrap it in their own outcome types.
SupplierProfileOutcome profileWriteRefused(const ApiFailure& failure) {
    return {.status = SupplierProfileOutcome::Status::refused, .failure = failure};
}

}  // namespace

void reloadSupplierProfile(const ReloadTarget& target, qint64 supplierId) {
    invalidateSupplierData(target, supplierId);
    target.invalidate(supplierReportsProvider(supplierId));
    target.invalidate(supplierOrdersProvider(supplierId));
}

QCoro::Task<SupplierDeleteOutcome> deleteSupplier(ProviderContainer& container, qint64 supplierId,
                                                  bool excludeFromStatistics) {
    const qint64 shopId = container.read(supplierShopIdProvider);
    SuppliersRepository& repository = container.read(suppliersRepositoryProvider);
    // The task gets a name and is then moved into co_await, which keeps the call's argument
    // temporaries out of the await expression.
    auto removing = repository.remove(shopId, supplierId, excludeFromStatistics);
    ApiResult<std::optional<QString>> result = co_await std::move(removing);
    if (!result.isSuccess()) co_return SupplierDeleteOutcome{.outcome = profileWriteRefused(result.failure())};
    container.invalidate(suppliersListProvider);
    // The outcome member keeps its default status, done. An empty message is therefore still a
    // success.
    co_return SupplierDeleteOutcome{.message = result.data()};
}

QCoro::Task<SupplierSyncOutcome> syncSupplierTransactions(ProviderContainer& container, qint64 supplierId) {
    const qint64 shopId = container.read(supplierShopIdProvider);
    SuppliersRepository& repository = container.read(suppliersRepositoryProvider);
    auto syncing = repository.sync(shopId, supplierId);
    ApiResult<std::optional<qint64>> result = co_await std::move(syncing);
    if (!result.isSuccess()) co_return SupplierSyncOutcome{.outcome = profileWriteRefused(result.failure())};
    reloadSupplierProfile(container, supplierId);
    co_return SupplierSyncOutcome{.syncedCount = result.data()};
}

QCoro::Task<SupplierProfileOutcome> markSupplierTransactionsSeen(ProviderContainer& container, qint64 supplierId) {
    const qint64 shopId = container.read(supplierShopIdProvider);
    // Checked before the repository is read, so shop 0 with supplier 7 ends here as skipped, which
    // callers can tell from both done and refused.
    if (shopId == 0 || supplierId == 0)
        co_return SupplierProfileOutcome{.status = SupplierProfileOutcome::Status::skipped};
    SuppliersRepository& repository = container.read(suppliersRepositoryProvider);
    auto marking = repository.markTransactionsSeen(shopId, supplierId);
    ApiResult<Json> result = co_await std::move(marking);
    if (!result.isSuccess()) co_return profileWriteRefused(result.failure());
    co_return SupplierProfileOutcome{};
}

QCoro::Task<SupplierProfileOutcome> answerSupplierEntryRequest(ProviderContainer& container, qint64 supplierId,
                                                               qint64 requestId, bool accept) {
    const qint64 shopId = container.read(supplierShopIdProvider);
    SuppliersRepository& repository = container.read(suppliersRepositoryProvider);
    auto answering = repository.answerEntryRequest(shopId, supplierId, requestId, accept);
    ApiResult<Json> result = co_await std::move(answering);
    if (!result.isSuccess()) co_return profileWriteRefused(result.failure());
    container.invalidate(supplierDetailProvider(supplierId));
    co_return SupplierProfileOutcome{};
}

QCoro::Task<SupplierProfileOutcome> setSupplierPreferredCurrency(ProviderContainer& container,
                                                                 SupplierPreferredCurrencyChange change) {
    const qint64 shopId = container.read(supplierShopIdProvider);
    SuppliersRepository& repository = container.read(suppliersRepositoryProvider);
    // Named first: g++ 12 destroys a temporary argument inside co_await twice.
    SupplierUpdate update{.name = change.name,
                          .phoneNumber = change.phone,
                          .address = change.address,
                          .clearPreferredCurrency = !change.currencyId.has_value(),
                          .preferredCurrencyId = change.currencyId};
    // Both currency fields come from one optional, so they can't contradict each other: currency 3
    // gives clear = false with id 3, no currency gives clear = true with no id.
    auto updating = repository.update(shopId, change.supplierId, std::move(update));
    auto result = co_await std::move(updating);
    if (!result.isSuccess()) co_return profileWriteRefused(result.failure());
    // The change was taken by value and lives in the coroutine's frame, so its supplier id is
    // still readable after the await.
    container.invalidate(supplierDetailProvider(change.supplierId));
    co_return SupplierProfileOutcome{};
}
