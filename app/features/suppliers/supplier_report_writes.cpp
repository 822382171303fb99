/*
 * Asks the service for a supplier's report and finds the address of its file. Creating one sends
 * the request in the shop selected at that moment and, once accepted, resets and reloads the
 * supplier's list, which is where the new report shows up. The address comes from the caller when
 * it has one, otherwise from a single request for the report. Both tasks keep the container by
 * reference while they wait, so it must outlive them.
 */
#include "features/suppliers/supplier_report_writes.h"

#include "core/state/container.h"
#include "features/suppliers/suppliers_controller.h"
#include "shared/models/json_io.h"

QCoro::Task<SupplierReportOutcome> createSupplierReport(ProviderContainer& container, SupplierReportDraft draft) {
    const qint64 shopId = container.read(supplierShopIdProvider);
    SuppliersRepository& repository = container.read(suppliersRepositoryProvider);
    SupplierReportRequest request{.supplierId = draft.supplierId,
                                  .shopId = shopId,
                                  .fromDate = draft.from.toString(Qt::ISODate),
                                  .toDate = draft.to.toString(Qt::ISODate),
                                  .type = draft.type,
                                  .currencyId = draft.currencyId,
                                  .format = draft.format};
    auto creating = repository.createReport(std::move(request));
    const ApiResult<Json> result = co_await std::move(creating);
    if (!result.isSuccess())
        co_return SupplierReportOutcome{.status = SupplierReportOutcome::Status::refused, .failure = result.failure()};
    // A new report heads the list: back to its first page, which loads again even when shown.
    container.notifier(supplierReportsPageProvider(draft.supplierId)).setPage(1);
    container.invalidate(supplierReportsProvider(draft.supplierId));
    co_return SupplierReportOutcome{};
}

QCoro::Task<std::optional<QString>> supplierReportDownloadUrl(ProviderContainer& container, qint64 reportId,
                                                              std::optional<QString> known) {
    // An empty address counts as missing, the same as none at all.
    if (known && !known->isEmpty()) co_return known;
    SuppliersRepository& repository = container.read(suppliersRepositoryProvider);
    auto asking = repository.reportById(reportId);
    const ApiResult<SupplierReport> asked = co_await std::move(asking);
    if (!asked.isSuccess()) co_return std::nullopt;
    const std::optional<QString> url = asked.data().downloadUrl;
    // An empty address in the answer becomes none, so a caller has only to test whether there is a
    // value.
    if (!url || url->isEmpty()) co_return std::nullopt;
    co_return url;
}
