#pragma once
// What was received: one posted receipt, edited in place, and one delivery (the receipts posted
// together), revised in the form or cancelled. Each completes with true when it changed
// something, and the opener then reloads what it shows.
#include <QtCore/QtGlobal>

#include <qcoro/qcorotask.h>

#include <optional>

class ProviderContainer;
class QWidget;

namespace kirim {

// A receipt that belongs to a delivery gives way to the delivery's dialog once it has loaded;
// the result is then that dialog's.
QCoro::Task<bool> showKirimInvoiceDialog(ProviderContainer& container, QWidget* context, qint64 invoiceId);
QCoro::Task<bool> showDeliveryGroupDialog(ProviderContainer& container, QWidget* context, qint64 groupId);
// The delivery when there is one, else the receipt; false at once with neither.
QCoro::Task<bool> openKirimDetail(ProviderContainer& container, QWidget* context, std::optional<qint64> groupId,
                                  std::optional<qint64> invoiceId);

}  // namespace kirim
