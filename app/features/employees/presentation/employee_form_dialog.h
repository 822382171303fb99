#pragma once
// Adding an employee to the selected shop, or changing one's name and phone.
#include "features/employees/data/employees_models.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class ProviderContainer;
class QWidget;

namespace employees {

// The phone as it is sent ("+998901234567"), or none when the text is no usable number: nine
// local digits, twelve starting with 998, or "+" (or "00") and 8 to 15 digits; spaces,
// brackets, dashes and dots between them are dropped.
std::optional<QString> normalizeEmployeePhone(const QString& text);

// True when an employee was created; false when cancelled or dismissed.
QCoro::Task<bool> showAddEmployeeDialog(QWidget* context, ProviderContainer& container);
// True when the employee was saved.
QCoro::Task<bool> showEditEmployeeDialog(QWidget* context, ProviderContainer& container, Employee employee);

}  // namespace employees
