#pragma once
// Two dialogs about one employee as a whole: in which of the shop's currencies his balance is
// held, and deleting him.
#include "features/employees/data/employees_models.h"

#include <qcoro/qcorotask.h>

#include <optional>

class ProviderContainer;
class QWidget;

namespace employees {

// Each switch is saved at once and the service's list is shown. The last answer when closed
// with its button; none when no change was saved or the dialog was dismissed.
QCoro::Task<std::optional<PartyCurrencies>> showEmployeeCurrenciesDialog(QWidget* context, ProviderContainer& container,
                                                                         qint64 employeeId, QList<qint64> switchedOn,
                                                                         std::optional<qint64> mainId,
                                                                         QList<ShopCurrencyOption> options);

// Asks, then deletes under the modal loader; true only when the employee was deleted.
QCoro::Task<bool> confirmDeleteEmployee(QWidget* context, ProviderContainer& container, Employee employee);

}  // namespace employees
