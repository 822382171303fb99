#include "features/suppliers/presentation/supplier_history_list_model.h"

SupplierHistoryListModel::SupplierHistoryListModel(QObject* parent) : QAbstractListModel(parent) {}

void SupplierHistoryListModel::setHistory(const SupplierHistory& history) {
    QList<SupplierHistoryRow> rows = supplierHistoryRows(history);
    if (rows == rows_) return;
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int SupplierHistoryListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant SupplierHistoryListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const SupplierHistoryRow& row = rows_.at(index.row());
    switch (role) {
    case CellsRole:
        // Texts in the language of the moment: a change of language repaints them.
        return QVariant::fromValue(supplierHistoryCells(row));
    case OpenableRole: return row.isSale() || row.opensRecord().has_value();
    case Qt::AccessibleTextRole: {
        const SupplierHistoryCells c = supplierHistoryCells(row);
        return QStringList{c.date, c.kind.label, c.amount, c.description}.join(u", ");
    }
    default: return {};
    }
}
