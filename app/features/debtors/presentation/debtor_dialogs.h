#pragma once
// The debtors toolbar's filter dialog with the saved filter of each folder, and the client-list
// export dialog.
#include <qcoro/qcorotask.h>

class ProviderContainer;
class QWidget;

// Completes when the dialog closes; what was chosen is in the debtors query and view.
QCoro::Task<void> showDebtorsFilterDialog(QWidget* context, ProviderContainer& container);
// Applies the filter saved on the service for the query's folder (or for no folder).
QCoro::Task<void> applySavedDebtorFilter(QWidget* context, ProviderContainer& container);
// The shop's exports: create one, follow it, download the file.
QCoro::Task<void> showExportsDialog(QWidget* context, ProviderContainer& container);
