#pragma once
// The items of one list as the details pane shows them: not bought first, then bought, each
// group newest (highest id) first, with the item whose tick is being saved marked.
#include "features/shopping_list/data/shopping_list_models.h"

#include <QtCore/QAbstractListModel>

#include <optional>

namespace shoppinglist {

// The quantity with the unit's short name ("2 kg"); nothing at 0 or below.
QString itemQuantityText(const ShoppingListItem& item);
// A sorted copy: the given list stays as it is.
QList<ShoppingListItem> itemsInShowOrder(const QList<ShoppingListItem>& items);

class ShoppingItemsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { QuantityRole = Qt::UserRole + 1, NotesRole, PurchasedRole, SavingRole, IdRole };
    using QAbstractListModel::QAbstractListModel;

    void setItems(const QList<ShoppingListItem>& items, std::optional<qint64> savingId);
    const ShoppingListItem& item(int row) const { return items_.at(row); }
    bool isSaving(int row) const { return savingId_ && items_.at(row).id == *savingId_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<ShoppingListItem> items_;
    std::optional<qint64> savingId_;
};

}  // namespace shoppinglist
