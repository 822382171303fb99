/*
 * Holds the items of one list in show order and serves them to a view by role. Each change comes
 * through setItems, which sorts a copy, then either repaints the rows it has or resets the model.
 */
#include "features/shopping_list/presentation/shopping_items_model.h"

#include "features/shopping_list/presentation/shopping_list_dialogs.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace shoppinglist {

QString itemQuantityText(const ShoppingListItem& item) {
    if (!(item.quantity > 0)) return {};
    return formatQty(item.quantity) + u" "_s + item.unit.value_or(QString());
}

QList<ShoppingListItem> itemsInShowOrder(const QList<ShoppingListItem>& items) {
    QList<ShoppingListItem> out = items;
    // Ids 3, 5 (bought) and 8 come out as 8, 3, 5.
    std::stable_sort(out.begin(), out.end(), [](const ShoppingListItem& a, const ShoppingListItem& b) {
        if (a.isPurchased != b.isPurchased) return !a.isPurchased;
        return a.id > b.id;
    });
    return out;
}

void ShoppingItemsModel::setItems(const QList<ShoppingListItem>& items, std::optional<qint64> savingId) {
    QList<ShoppingListItem> next = itemsInShowOrder(items);
    // The same rows in the same order (a tick saved, a mark cleared): repaint them, keep the view.
    bool sameRows = next.size() == items_.size();
    // Compared after sorting, so a tick that moves its row among the bought ones ends in a reset,
    // while one that leaves the order alone only repaints.
    for (qsizetype i = 0; sameRows && i < next.size(); ++i) sameRows = next[i].id == items_[i].id;
    if (sameRows) {
        items_ = std::move(next);
        savingId_ = savingId;
        // An empty list has no last row to name in the signal.
        if (!items_.isEmpty()) emit dataChanged(index(0), index(int(items_.size()) - 1));
        return;
    }
    beginResetModel();
    items_ = std::move(next);
    savingId_ = savingId;
    endResetModel();
}

int ShoppingItemsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(items_.size()); }

QVariant ShoppingItemsModel::data(const QModelIndex& index, int role) const {
    // Turns away invalid, foreign and out-of-range indexes, so at() below stays within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const ShoppingListItem& i = items_.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return i.name;
    case QuantityRole: return itemQuantityText(i);
    case NotesRole: return i.notes.value_or(QString());
    case PurchasedRole: return i.isPurchased;
    case SavingRole: return isSaving(index.row());
    case IdRole: return i.id;
    default: return {};
    }
}

QHash<int, QByteArray> ShoppingItemsModel::roleNames() const {
    return {{Qt::DisplayRole, "name"},    {QuantityRole, "quantity"}, {NotesRole, "notes"},
            {PurchasedRole, "purchased"}, {SavingRole, "saving"},     {IdRole, "id"}};
}

}  // namespace shoppinglist
