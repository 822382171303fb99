#include "features/employees/presentation/salary_dialog.h"

#include "features/employees/employees_texts.h"
#include "shared/format/money_format.h"

using namespace Qt::StringLiterals;

namespace employees {

QString employeeSalarySummary(const EmployeeSalary& salary, const QString& currencyCode) {
    const QString code = !currencyCode.isEmpty() ? currencyCode : salary.currencyCode.value_or(QString());
    const QString amount = format::formatMoney(salary.amount, code).trimmed();
    const EmpText t;
    QString line = salary.period == salaryPeriodDaily ? t.salaryDailySummary(amount)
                                                      : t.salaryMonthlySummary(amount, salary.dayOfMonth);
    if (!salary.isActive) line += u" · "_s + t.salaryAutoDisabled();
    return line;
}

}  // namespace employees
