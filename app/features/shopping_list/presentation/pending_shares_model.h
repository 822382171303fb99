#pragma once
// The lists other shops shared to this one, in the order received.
#include "features/shopping_list/data/shopping_list_models.h"

#include <QtCore/QAbstractListModel>

namespace shoppinglist {

class PendingSharesModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        ShopNameRole = Qt::UserRole + 1,
        CreatedByRole,
        ItemsCountRole,
        StatusRole,
        QuoteStatusRole,  // empty unless the share carries a quote with a status
        DateRole,         // the quote's update time, else the share's creation, as shown
        CanAnswerRole,    // false once the quote was accepted
    };

    using QAbstractListModel::QAbstractListModel;

    void setShares(QList<SupplierPendingShare> shares);
    const SupplierPendingShare& share(int row) const { return shares_.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Whether a share may still be rejected or answered: not once its quote was accepted.
    static bool canAnswer(const SupplierPendingShare& share);

private:
    QList<SupplierPendingShare> shares_;
};

}  // namespace shoppinglist
