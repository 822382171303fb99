/*
 * Serves a supplier's history to a view as one flat list, with return adjustments first and
 * transactions after them. rowAt maps a row number to an entry of the stored answer, and data
 * formats that entry for the role asked, relying on rowAt for the range check.
 */
#include "features/suppliers/presentation/supplier_history_list_model.h"

SupplierHistoryListModel::SupplierHistoryListModel(QObject* parent) : QAbstractListModel(parent) {}

void SupplierHistoryListModel::setHistory(const SupplierHistory& history) {
    // Only what the rows show: the totals change no row.
    if (history.returnAdjustments == history_.returnAdjustments && history.transactions == history_.transactions &&
        history.currencyCode.value_or(QString()) == history_.currencyCode.value_or(QString()))
        return;
    // A reset makes views drop their selection and current row, so an answer that changes no row
    // must not get this far.
    beginResetModel();
    history_ = history;
    endResetModel();
}

std::optional<SupplierHistoryRow> SupplierHistoryListModel::rowAt(int row) const {
    if (row < 0 || row >= rowCount()) return std::nullopt;
    const QString code = history_.currencyCode.value_or(QString());
    const qsizetype returns = history_.returnAdjustments.size();
    // With one return and five transactions, row 0 is the return and row 3 is transaction 2.
    if (row < returns) return SupplierHistoryRow{history_.returnAdjustments.at(row), code};
    return SupplierHistoryRow{history_.transactions.at(row - returns), code};
}

int SupplierHistoryListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(history_.returnAdjustments.size() + history_.transactions.size());
}

QVariant SupplierHistoryListModel::data(const QModelIndex& index, int role) const {
    const std::optional<SupplierHistoryRow> made = index.isValid() ? rowAt(index.row()) : std::nullopt;
    if (!made) return {};
    const SupplierHistoryRow& row = *made;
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
