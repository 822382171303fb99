#pragma once
// The shown page of one kind's entries, and whether they are drawn as money in.
#include "features/cash_register/data/kassa_models.h"

#include <QtCore/QAbstractListModel>

class KassaEntriesListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, AmountTextRole, PositiveRole };

    explicit KassaEntriesListModel(bool incomes, QObject* parent = nullptr);

    // The same entries (by id, in order) change in place; another page replaces the rows.
    void setEntries(QList<KassaTransaction> entries);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    bool incomes() const { return incomes_; }
    const KassaTransaction& at(int row) const { return entries_.at(row); }
    const QList<KassaTransaction>& entries() const { return entries_; }
    // In an incomes table every entry is money in; in an expenses table all but income rows.
    bool isPositive(const KassaTransaction& entry) const { return incomes_ || !entry.isExpense(); }
    // "+" or "-", then the amount in the entry's currency.
    QString amountText(const KassaTransaction& entry) const;

private:
    bool incomes_;
    QList<KassaTransaction> entries_;
};
