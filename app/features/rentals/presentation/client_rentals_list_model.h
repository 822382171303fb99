#pragma once
// A client's rental agreements, in the order the service sent them: the whole list at once.
#include "features/rentals/data/rentals_models.h"

#include <QtCore/QAbstractListModel>

class ClientRentalsListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, StatusRole };

    explicit ClientRentalsListModel(QObject* parent = nullptr);

    // The same agreements (by id, in order) change in place; another list replaces the rows.
    void setItems(QList<RentalItem> items);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const RentalItem& at(int row) const { return items_.at(row); }
    const QList<RentalItem>& items() const { return items_; }

private:
    QList<RentalItem> items_;
};
