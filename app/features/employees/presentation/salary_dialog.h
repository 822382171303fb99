#pragma once
// An employee's salary schedule in one currency, as one line for his page.
#include "features/employees/data/employees_models.h"

#include <QtCore/QString>

namespace employees {

// "1 500 000 UZS · Har oyning 5-kuni", then " · " and the disabled text when not automatic. The
// code is the given one, else the salary's own.
QString employeeSalarySummary(const EmployeeSalary& salary, const QString& currencyCode = {});

}  // namespace employees
