#include "features/debtors/presentation/debtor_dialogs.h"

// Being written; until then the dialogs open nothing.
QCoro::Task<void> showDebtorsFilterDialog(QWidget*, ProviderContainer&) { co_return; }
QCoro::Task<void> applySavedDebtorFilter(QWidget*, ProviderContainer&) { co_return; }
QCoro::Task<void> showExportsDialog(QWidget*, ProviderContainer&) { co_return; }
