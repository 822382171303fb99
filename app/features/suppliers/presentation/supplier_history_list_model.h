#pragma once
// A supplier's history as list rows (it comes whole, so a new answer replaces the rows). The
// model keeps the answer's own lists (shared, not copied) and makes a row when it is asked for:
// a history of a hundred thousand records costs what its answer does.
#include "features/suppliers/presentation/supplier_history_rows.h"

#include <QtCore/QAbstractListModel>

Q_DECLARE_METATYPE(SupplierHistoryCells)

class SupplierHistoryListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { CellsRole = Qt::UserRole + 1, OpenableRole };

    explicit SupplierHistoryListModel(QObject* parent = nullptr);
    void setHistory(const SupplierHistory& history);
    // The row at row, none out of range.
    std::optional<SupplierHistoryRow> rowAt(int row) const;
    // Every row, made now.
    QList<SupplierHistoryRow> rows() const { return supplierHistoryRows(history_); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    SupplierHistory history_;
};
