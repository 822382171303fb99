#pragma once
// An employee's transactions in one currency, in the service's order, as the row delegate paints
// them; each row knows whether the user may delete it.
#include "features/employees/data/employees_models.h"

#include <QtCore/QAbstractListModel>

namespace employees {

class EmployeeTransactionsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IncomeRole = Qt::UserRole + 1,  // bool: kirim
        TypeTextRole,                   // "Kirim" / "Chiqim"
        AmountTextRole,                 // "+50 000 UZS"
        DescriptionRole,                // "—" for none
        DeductedRole,                   // bool: taken from the cash register
        DateRole,                       // "dd.MM.yyyy HH:mm" or "—"
        UserRole,                       // "—" for none
        DeletableRole,                  // bool
        TransactionIdRole,
    };

    using QAbstractListModel::QAbstractListModel;

    // Equal rows and rights change nothing; anything else replaces the rows.
    void setHistory(QString currencyCode, QList<EmployeeTransactionItem> items, bool canManage, bool canDeleteCash);
    const QList<EmployeeTransactionItem>& items() const { return items_; }
    const QString& currencyCode() const { return code_; }
    bool isDeletable(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QString code_;
    QList<EmployeeTransactionItem> items_;
    bool canManage_ = false;
    bool canDeleteCash_ = false;
};

}  // namespace employees
