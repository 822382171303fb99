/*
 * Serves the records of a flat list to Qt views: setRows() swaps in the whole list under a model
 * reset, and rowCount() and data() read from it.
 */
#include "features/client_profile/presentation/column_rows_list_model.h"

using namespace Qt::StringLiterals;

void ColumnRowsModel::setRows(QList<ColumnRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int ColumnRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant ColumnRowsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const ColumnRow& row = rows_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    // Cells "Debt" and "100" with chip "Paid" read as "Debt · 100 · Paid".
    case Qt::AccessibleTextRole: return QStringList(row.cells + QStringList{row.chip.label}).join(u" · "_s);
    case RowRole: return index.row();
    default: return {};
    }
}
