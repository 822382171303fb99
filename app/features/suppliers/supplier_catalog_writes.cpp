/*
 * Sends an order and sorts the answer by what it makes stale. A failure goes through outOfStockOf,
 * and only a recognised stock refusal invalidates the supplier's catalog; a success invalidates
 * the supplier's orders instead.
 */
#include "features/suppliers/supplier_catalog_writes.h"

#include "core/state/container.h"
#include "features/suppliers/data/supplier_models.h"
#include "features/suppliers/suppliers_controller.h"
#include "shared/models/json_io.h"

std::optional<SupplierOutOfStock> outOfStockOf(const ApiFailure& failure) {
    if (failure.statusCode != 422 || !failure.raw || !failure.raw->is_object()) return std::nullopt;
    const Json& body = *failure.raw;
    const auto error = body.find("error");
    if (error == body.end() || !error->is_object()) return std::nullopt;
    const auto code = error->find("code");
    // The type is tested before get, which throws when the value is not a string.
    if (code == error->end() || !code->is_string() || code->get<std::string>() != "out_of_stock") return std::nullopt;
    const auto product = error->find("product_id");
    // A missing product id still counts as out of stock, only without naming the product.
    return SupplierOutOfStock{product == error->end() ? std::nullopt : toIntOrNull(*product)};
}

// The draft is taken by value so that it lives in the coroutine across the wait; the container is
// a reference and must outlive the task.
QCoro::Task<SupplierOrderOutcome> placeSupplierOrder(ProviderContainer& container, SupplierOrderDraft draft) {
    const qint64 shopId = container.read(supplierShopIdProvider);
    SuppliersRepository& repository = container.read(suppliersRepositoryProvider);
    auto sending = repository.createOrder(shopId, draft.supplierId, draft.lines, draft.note, draft.deliveryAt);
    ApiResult<UserOrder> result = co_await std::move(sending);
    if (result.isFailure()) {
        SupplierOrderOutcome refused{.status = SupplierOrderOutcome::Status::refused,
                                     .failure = result.failure(),
                                     .outOfStock = outOfStockOf(result.failure())};
        if (refused.outOfStock) container.invalidate(supplierCatalogProvider(draft.supplierId));
        co_return refused;
    }
    container.invalidate(supplierOrdersProvider(draft.supplierId));
    co_return SupplierOrderOutcome{.order = result.data()};
}
