#pragma once
// An employee's salary schedule in one currency: the dialog that sets it, and its one line for
// his page.
#include "features/employees/data/employees_models.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class ProviderContainer;
class QWidget;

namespace employees {

// "1 500 000 UZS · Har oyning 5-kuni", then " · " and the disabled text when not automatic. The
// code is the given one, else the salary's own.
QString employeeSalarySummary(const EmployeeSalary& salary, const QString& currencyCode = {});

// True when a schedule was saved; false when cancelled or dismissed. salary: the one stored for
// this currency, if any.
QCoro::Task<bool> showEmployeeSalaryDialog(QWidget* context, ProviderContainer& container, QString currencyCode,
                                           qint64 currencyId, qint64 employeeId, std::optional<EmployeeSalary> salary);

}  // namespace employees
