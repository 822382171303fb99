/*
 * Saves single switches of a supplier, and one of the whole shop, each as soon as it is changed.
 * All four functions go the same way: read the selected shop, send the change, and on a refusal
 * return the service's failure without reloading anything. On success they invalidate what shows
 * the switch, so its new state comes from the service and is not set locally. The container is
 * kept by reference across the wait and must outlive the task.
 */
#include "features/suppliers/supplier_settings_writes.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "features/suppliers/suppliers_controller.h"
#include "shared/models/json_io.h"

namespace {

SupplierProfileOutcome settingRefused(const ApiFailure& failure) {
    return {.status = SupplierProfileOutcome::Status::refused, .failure = failure};
}

}  // namespace

// The switch goes through the supplier's general update, so the name and phone in the change are
// sent along with it.
QCoro::Task<SupplierProfileOutcome> setSupplierMultiBalance(ProviderContainer& container,
                                                            SupplierMultiBalanceChange change) {
    const qint64 shopId = container.read(supplierShopIdProvider);
    SuppliersRepository& repository = container.read(suppliersRepositoryProvider);
    // Named first: g++ 12 destroys a temporary argument inside co_await twice.
    SupplierUpdate update{
        .name = change.name, .phoneNumber = change.phone, .showMultiBalance = change.showMultiBalance};
    auto updating = repository.update(shopId, change.supplierId, std::move(update));
    auto result = co_await std::move(updating);
    if (!result.isSuccess()) co_return settingRefused(result.failure());
    invalidateSupplierCard(container, change.supplierId);
    co_return SupplierProfileOutcome{};
}

QCoro::Task<SupplierProfileOutcome> setSupplierNotice(ProviderContainer& container, qint64 supplierId,
                                                      SupplierNotice notice, bool on) {
    const qint64 shopId = container.read(supplierShopIdProvider);
    SuppliersRepository& repository = container.read(suppliersRepositoryProvider);
    // Only the switch that was touched gets a value. Turning sms off gives sms = false and push =
    // nullopt: a present false means off, while nullopt marks the one this call is not about.
    const std::optional<bool> sms = notice == SupplierNotice::sms ? std::optional<bool>(on) : std::nullopt;
    const std::optional<bool> push = notice == SupplierNotice::push ? std::optional<bool>(on) : std::nullopt;
    auto saving = repository.updateNotificationSettings(shopId, supplierId, sms, push);
    auto result = co_await std::move(saving);
    if (!result.isSuccess()) co_return settingRefused(result.failure());
    invalidateSupplierCard(container, supplierId);
    co_return SupplierProfileOutcome{};
}

QCoro::Task<SupplierProfileOutcome> setSupplierAutoAccept(ProviderContainer& container, qint64 supplierId,
                                                          SupplierAutoAccept kind, bool on) {
    const qint64 shopId = container.read(supplierShopIdProvider);
    SuppliersRepository& repository = container.read(suppliersRepositoryProvider);
    // Split as in setSupplierNotice: for repayments turned on, debts is nullopt and repayments is
    // true.
    const std::optional<bool> debts = kind == SupplierAutoAccept::debts ? std::optional<bool>(on) : std::nullopt;
    const std::optional<bool> repayments =
        kind == SupplierAutoAccept::repayments ? std::optional<bool>(on) : std::nullopt;
    auto saving = repository.updateAutoAcceptSettings(shopId, supplierId, debts, repayments);
    auto result = co_await std::move(saving);
    if (!result.isSuccess()) co_return settingRefused(result.failure());
    invalidateSupplierCard(container, supplierId);
    co_return SupplierProfileOutcome{};
}

QCoro::Task<SupplierProfileOutcome> setSupplierPaymentsToKassa(ProviderContainer& container, bool on) {
    const qint64 shopId = container.read(supplierShopIdProvider);
    SuppliersRepository& repository = container.read(suppliersRepositoryProvider);
    auto saving = repository.setKassaSyncSupplierChiqim(shopId, on);
    auto result = co_await std::move(saving);
    if (!result.isSuccess()) co_return settingRefused(result.failure());
    // This switch belongs to the shop, not to one supplier, so the shop's info is loaded again in
    // place of a supplier's card. shopId was read before the wait, so it is still the shop that
    // was changed, even if another has been selected since.
    container.invalidate(shopInfoProvider(shopId));
    co_return SupplierProfileOutcome{};
}
