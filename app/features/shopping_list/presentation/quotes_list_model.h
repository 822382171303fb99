/*
 * Declares a read-only list model that offers quotes in two ways: as display roles for painting
 * and as the full Quote through quote().
 */
#pragma once
// The quotes received for one list, in the order received.
#include "features/shopping_list/data/shopping_list_models.h"

#include <QtCore/QAbstractListModel>

namespace shoppinglist {

class QuotesListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { PhoneRole = Qt::UserRole + 1, ItemsCountRole, TotalRole, CreatedRole, StatusRole, IdRole };

    using QAbstractListModel::QAbstractListModel;

    void setQuotes(QList<Quote> quotes);
    // The row must lie between 0 and rowCount() - 1. The reference is into quotes_, so it must not
    // be kept past the next setQuotes().
    const Quote& quote(int row) const { return quotes_.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<Quote> quotes_;
};

}  // namespace shoppinglist
