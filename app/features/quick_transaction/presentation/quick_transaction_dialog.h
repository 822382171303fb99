#pragma once
// The quick debt/repayment dialog, opened from the sidebar's quick action and the debtors page.
#include <qcoro/qcorotask.h>

class ProviderContainer;
class QWidget;

// True when a transaction was saved; false when the dialog was closed without one.
QCoro::Task<bool> showQuickTransactionDialog(QWidget* context, ProviderContainer& container);
