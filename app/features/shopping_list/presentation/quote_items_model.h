#pragma once
// The lines of one quote: item, quantity, price and line total.
#include "features/shopping_list/data/shopping_list_models.h"

#include <QtCore/QAbstractListModel>

namespace shoppinglist {

class QuoteItemsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { QuantityRole = Qt::UserRole + 1, PriceRole, TotalRole };

    using QAbstractListModel::QAbstractListModel;

    void setItems(QList<QuoteItem> items);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<QuoteItem> items_;
};

}  // namespace shoppinglist
