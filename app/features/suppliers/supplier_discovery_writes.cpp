/*
 * Runs a search and an addition through the repository, both for the shop that is selected when
 * the call starts. The search hands its result back unchanged and touches no provider, while a
 * successful addition invalidates the list of suppliers.
 */
#include "features/suppliers/supplier_discovery_writes.h"

#include "core/state/container.h"
#include "features/suppliers/suppliers_controller.h"

QCoro::Task<ApiResult<QList<DiscoveredSupplier>>> searchNearbySuppliers(ProviderContainer& container, double latitude,
                                                                        double longitude) {
    const qint64 shopId = container.read(supplierShopIdProvider);
    SuppliersRepository& repository = container.read(suppliersRepositoryProvider);
    auto searching = repository.discover(shopId, latitude, longitude);
    ApiResult<QList<DiscoveredSupplier>> result = co_await std::move(searching);
    co_return result;
}

QCoro::Task<SupplierFromShopOutcome> addSupplierFromShop(ProviderContainer& container, qint64 sourceShopId) {
    const qint64 shopId = container.read(supplierShopIdProvider);
    SuppliersRepository& repository = container.read(suppliersRepositoryProvider);
    auto adding = repository.addFromShop(shopId, sourceShopId);
    ApiResult<qint64> result = co_await std::move(adding);
    // A refusal returns before the invalidation, so the list stays as loaded and supplierId keeps
    // its 0.
    if (!result.isSuccess())
        co_return SupplierFromShopOutcome{
            .outcome = {.status = SupplierProfileOutcome::Status::refused, .failure = result.failure()}};
    // Invalidated before the outcome is returned, so the caller resumes with the old list already
    // marked stale.
    container.invalidate(suppliersListProvider);
    co_return SupplierFromShopOutcome{.supplierId = result.data()};
}
