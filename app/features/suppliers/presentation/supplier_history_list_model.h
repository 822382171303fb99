#pragma once
// A supplier's history as list rows (it comes whole, so a new answer replaces the rows).
#include "features/suppliers/presentation/supplier_history_rows.h"

#include <QtCore/QAbstractListModel>

Q_DECLARE_METATYPE(SupplierHistoryCells)

class SupplierHistoryListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { CellsRole = Qt::UserRole + 1, OpenableRole };

    explicit SupplierHistoryListModel(QObject* parent = nullptr);
    void setHistory(const SupplierHistory& history);
    const QList<SupplierHistoryRow>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<SupplierHistoryRow> rows_;
};
