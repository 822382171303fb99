#pragma once
// One server page of suppliers and the balance columns computed from it.
#include "features/suppliers/data/supplier_models.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QStringList>

class SuppliersListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, PhoneRole, AddressRole, CreatorRole, BalancesRole };

    explicit SuppliersListModel(QObject* parent = nullptr);

    // The same suppliers (by id, in order) under the same columns change in place; anything
    // else replaces the rows.
    void setPage(QList<SupplierListItem> items);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const SupplierListItem& at(int row) const { return items_.at(row); }
    const QList<SupplierListItem>& items() const { return items_; }
    // supplierBalanceColumns of the rows.
    const QStringList& columns() const { return columns_; }

private:
    QList<SupplierListItem> items_;
    QStringList columns_;
};
