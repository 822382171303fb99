#pragma once
// One income or expense of a supplier without opening its profile: find the supplier (or
// create one on the spot), then direction, amount, currency and a note.
#include <qcoro/qcorotask.h>

class ProviderContainer;
class QWidget;

// True when a record was saved.
QCoro::Task<bool> showSupplierQuickTransactionDialog(QWidget* context, ProviderContainer& container);
