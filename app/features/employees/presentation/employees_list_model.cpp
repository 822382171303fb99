/*
 * Serves one page of employees to a view as a flat, read-only list. The page hands over whole
 * lists, and data() works out each role's value from the stored employee when asked.
 */
#include "features/employees/presentation/employees_list_model.h"

#include "features/employees/presentation/employee_display.h"
#include "shared/format/date_format.h"

#include <QtGui/QColor>

namespace employees {

void EmployeesListModel::setEmployees(QList<Employee> employees) {
    // A reset makes the view drop its current row and selection, so rendering an equal list again
    // leaves both alone.
    if (employees == employees_) return;
    beginResetModel();
    employees_ = std::move(employees);
    endResetModel();
}

int EmployeesListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(employees_.size());
}

QVariant EmployeesListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Employee& e = employees_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    // Only an empty name gets the placeholder; one made of spaces comes back as it is.
    case NameRole: return e.name.isEmpty() ? format::missingValue() : e.name;
    case InitialsRole: return employeeInitials(e.name);
    case PhoneRole: return e.phoneNumber && !e.phoneNumber->isEmpty() ? *e.phoneNumber : format::missingValue();
    case BalanceRole: return employeeBalanceText(e.currencyCode, e.balance);
    case BalanceColorRole: return employeeBalanceColor(e.balance);
    case CreatedRole: return format::formatDate(e.createdAt);
    case EmployeeIdRole: return e.id;
    default: return {};
    }
}

}  // namespace employees
