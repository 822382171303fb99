#pragma once
// The rows of one page of employees, as the row delegate paints them.
#include "features/employees/data/employees_models.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QMetaType>

namespace employees {

class EmployeesListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        InitialsRole = Qt::UserRole + 1,
        NameRole,          // "—" for an empty name
        PhoneRole,         // "—" for none
        BalanceRole,       // the balance's text
        BalanceColorRole,  // QColor
        CreatedRole,       // "dd.MM.yyyy" or "—"
        EmployeeIdRole,
    };

    using QAbstractListModel::QAbstractListModel;

    // A new page replaces the rows.
    void setEmployees(QList<Employee> employees);
    const QList<Employee>& employees() const { return employees_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<Employee> employees_;
};

}  // namespace employees
