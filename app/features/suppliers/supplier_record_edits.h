#pragma once
// The writes of one supplier record's detail: its edit, its cancel and its deletion, each
// reloading what the supplier shows; the lookup of the delivery its goods receipt belongs to;
// and the goods-receipt dialogs the detail opens, which goods receipt binds at start-up.
#include "core/network/api_result.h"
#include "core/state/provider.h"
#include "features/suppliers/data/supplier_record_edit.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ProviderContainer;
class QWidget;

enum class SupplierRecordChange {
    done,       // the service took it; the supplier's data reloads
    unchanged,  // nothing differed, nothing was sent
    failed,     // failure says why
};
struct SupplierRecordChangeOutcome {
    SupplierRecordChange result = SupplierRecordChange::failed;
    std::optional<QString> message;     // the service's, when done
    std::optional<ApiFailure> failure;  // when failed
};

// Sends what the form changed of the record, in the selected shop (0 without one).
QCoro::Task<SupplierRecordChangeOutcome> editSupplierRecord(ProviderContainer& container, qint64 supplierId,
                                                            SupplierTransactionDetail record, SupplierRecordEdit edit);
// With cancelLinkedInvoice the goods receipt the record came with is cancelled too.
QCoro::Task<SupplierRecordChangeOutcome> cancelSupplierRecord(ProviderContainer& container, qint64 supplierId,
                                                              qint64 transactionId, bool cancelLinkedInvoice);
QCoro::Task<SupplierRecordChangeOutcome> deleteSupplierRecord(ProviderContainer& container, qint64 supplierId,
                                                              qint64 transactionId, bool cancelLinkedInvoice);

// The delivery group of a goods receipt, none when the receipt is cancelled or in none.
QCoro::Task<ApiResult<std::optional<qint64>>> supplierReceiptDeliveryGroup(ProviderContainer& container,
                                                                           qint64 invoiceId);

// The goods-receipt dialogs, each answering true when something was changed there. Unbound
// (a build without goods receipt) they open nothing and answer false.
struct SupplierReceiptDialogs {
    using Open = std::function<QCoro::Task<bool>(QWidget* context, ProviderContainer& container, qint64 id)>;
    Open invoice;  // by goods-receipt id; it may go on into the receipt's delivery
    Open group;    // by delivery group id
};
extern const Provider<SupplierReceiptDialogs> supplierReceiptDialogsProvider;
