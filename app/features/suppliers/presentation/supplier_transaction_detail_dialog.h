#pragma once
// One supplier record in full, with what may be done to it. Other features open it too (the
// shop chat; the transactions feed with supplier id 0 when its row names none).
#include <qcoro/qcorotask.h>

#include <QtCore/QtGlobal>

class ProviderContainer;
class QWidget;

// True when the record was changed, cancelled or deleted.
QCoro::Task<bool> showSupplierTransactionDetailDialog(QWidget* context, ProviderContainer& container, qint64 supplierId,
                                                      qint64 transactionId);
