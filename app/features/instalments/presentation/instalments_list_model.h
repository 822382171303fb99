#pragma once
// One page of agreements as the agreement table shows them, with the day their status is
// judged by.
#include "features/instalments/data/instalment_models.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QDate>

class InstalmentsListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, StatusRole };

    explicit InstalmentsListModel(QObject* parent = nullptr);

    // The same agreements (by id, in order) change in place; another list replaces the rows.
    void setRows(QList<Instalment> rows, QDate today);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const Instalment& at(int row) const { return rows_.at(row); }
    const QList<Instalment>& rows() const { return rows_; }
    QDate today() const { return today_; }
    InstalmentStatus statusAt(int row) const { return rows_.at(row).status(today_); }

private:
    QList<Instalment> rows_;
    QDate today_;
};
