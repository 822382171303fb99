/*
 * Edits, cancels and deletes one supplier record, and finds the delivery group of a goods receipt.
 * The three writes end alike: a success goes through supplierRecordChanged, which invalidates the
 * affected data, and then either result goes through supplierRecordChangeOf to become the caller's
 * outcome. The edit has one exit more, before any request, when the form changed nothing. The file
 * also holds the default for the receipt dialogs.
 */
#include "features/suppliers/supplier_record_edits.h"

#include "core/shop/ledger_reloads.h"
#include "core/state/container.h"
#include "features/kirim/kirim_controller.h"
#include "features/suppliers/suppliers_controller.h"

#include "shared/models/json_io.h"

namespace {

// Fills the message or the failure according to the result. The unchanged outcome never comes from
// here; editSupplierRecord returns it before sending.
SupplierRecordChangeOutcome supplierRecordChangeOf(const ApiResult<std::optional<QString>>& result) {
    if (result.isFailure()) return {SupplierRecordChange::failed, std::nullopt, result.failure()};
    return {SupplierRecordChange::done, result.data(), std::nullopt};
}

// The supplier's book changed; a goods receipt cancelled with the record gives its stock back.
void supplierRecordChanged(ProviderContainer& container, qint64 supplierId, bool receiptCancelled) {
    invalidateSupplierBook(container, supplierId);
    // The flag is what the caller asked for, not something read from the answer, so the stock data
    // is invalidated whenever a cancel or deletion with the linked receipt succeeds.
    if (receiptCancelled) invalidateAfterStockMove(container);
}

}  // namespace

QCoro::Task<SupplierRecordChangeOutcome> editSupplierRecord(ProviderContainer& container, qint64 supplierId,
                                                            SupplierTransactionDetail record, SupplierRecordEdit edit) {
    // The body holds just the fields that differ. For a record of 500, a form with 500 and the
    // same other fields gives an empty body, while 600 gives an amount alone.
    Json body = supplierRecordEditBody(record, edit);
    if (body.empty()) co_return SupplierRecordChangeOutcome{SupplierRecordChange::unchanged};
    const qint64 shopId = container.read(supplierShopIdProvider);
    SuppliersRepository& repository = container.read(suppliersRepositoryProvider);
    ApiResult<std::optional<QString>> result =
        co_await repository.updateTransaction(shopId, record.id, std::move(body));
    // An edit doesn't cancel the goods receipt, hence false: the book reloads and the stock data
    // stays.
    if (result.isSuccess()) supplierRecordChanged(container, supplierId, false);
    co_return supplierRecordChangeOf(result);
}

QCoro::Task<SupplierRecordChangeOutcome> cancelSupplierRecord(ProviderContainer& container, qint64 supplierId,
                                                              qint64 transactionId, bool cancelLinkedInvoice) {
    const qint64 shopId = container.read(supplierShopIdProvider);
    SuppliersRepository& repository = container.read(suppliersRepositoryProvider);
    ApiResult<std::optional<QString>> result =
        co_await repository.cancelTransaction(shopId, transactionId, cancelLinkedInvoice);
    if (result.isSuccess()) supplierRecordChanged(container, supplierId, cancelLinkedInvoice);
    co_return supplierRecordChangeOf(result);
}

QCoro::Task<SupplierRecordChangeOutcome> deleteSupplierRecord(ProviderContainer& container, qint64 supplierId,
                                                              qint64 transactionId, bool cancelLinkedInvoice) {
    const qint64 shopId = container.read(supplierShopIdProvider);
    SuppliersRepository& repository = container.read(suppliersRepositoryProvider);
    ApiResult<std::optional<QString>> result =
        co_await repository.deleteTransaction(shopId, transactionId, cancelLinkedInvoice);
    if (result.isSuccess()) supplierRecordChanged(container, supplierId, cancelLinkedInvoice);
    co_return supplierRecordChangeOf(result);
}

// Has three answers to keep apart: a failure when the receipt couldn't be read, a success without
// a value when there is no delivery to open, and a success with the group id.
QCoro::Task<ApiResult<std::optional<qint64>>> supplierReceiptDeliveryGroup(ProviderContainer& container,
                                                                           qint64 invoiceId) {
    const qint64 shopId = container.read(supplierShopIdProvider);
    KirimRepository& repository = container.read(kirimRepositoryProvider);
    const ApiResult<SupplierInvoice> invoice = co_await repository.getInvoice(shopId, invoiceId);
    if (invoice.isFailure()) co_return invoice.failure();
    const SupplierInvoice& loaded = invoice.data();
    // The cancelled flag wins over the group id: a cancelled receipt that still names group 9
    // gives none.
    co_return loaded.isCancelled ? std::nullopt : loaded.deliveryGroupId;
}

const Provider<SupplierReceiptDialogs> supplierReceiptDialogsProvider([](Ref) {
    // The return type is spelled out because a coroutine lambda can't have it deduced. It captures
    // nothing, so one lambda can serve both dialogs.
    const auto none = [](QWidget*, ProviderContainer&, qint64) -> QCoro::Task<bool> { co_return false; };
    return SupplierReceiptDialogs{none, none};
});
