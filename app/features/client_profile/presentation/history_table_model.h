#pragma once
#include "features/client_profile/data/client_profile_models.h"

#include <QtCore/QAbstractTableModel>

#include <optional>

// The table view's rows: date, income, expense and the balance after the row.
class HistoryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit HistoryTableModel(QObject* parent = nullptr);
    void setRows(QList<HistoryItem> rows, QList<std::optional<double>> balances);
    const QList<HistoryItem>& rows() const { return rows_; }
    // The "Balans" cell of a row as shown.
    QString balanceText(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<HistoryItem> rows_;
    QList<std::optional<double>> balances_;
};
