/*
 * Serves the lists to the view, one role for each thing a row paints. The choice is stored as a
 * list id and not as a row, so it survives setLists and marks the same list wherever it lands.
 */
#include "features/shopping_list/presentation/shopping_lists_model.h"

#include "shared/format/date_format.h"

namespace shoppinglist {

qint64 listItemsCount(const ShoppingList& list) {
    return list.items.isEmpty() ? list.itemsCount : qint64(list.items.size());
}

void ShoppingListsModel::setLists(const QList<ShoppingList>& lists) {
    beginResetModel();
    lists_ = lists;
    endResetModel();
}

void ShoppingListsModel::setChosen(std::optional<qint64> id) {
    if (chosen_ == id) return;
    chosen_ = id;
    // Repaints all rows, as both the old and the new choice change; with no rows there is no valid
    // index to report.
    if (!lists_.isEmpty()) emit dataChanged(index(0), index(int(lists_.size()) - 1), {ChosenRole});
}

// A flat list: a valid parent is a row, and rows have no children.
int ShoppingListsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(lists_.size()); }

QVariant ShoppingListsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const ShoppingList& l = lists_.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return l.name;
    case NotesRole: return l.notes.value_or(QString());
    case StatusRole: return l.status.value_or(QString());
    case CountRole: return listItemsCount(l);
    case CreatedRole: return format::formatDate(l.createdAt);
    // False for each row while nothing is chosen.
    case ChosenRole: return chosen_ && *chosen_ == l.id;
    case IdRole: return l.id;
    default: return {};
    }
}

QHash<int, QByteArray> ShoppingListsModel::roleNames() const {
    return {{Qt::DisplayRole, "name"}, {NotesRole, "notes"},   {StatusRole, "status"}, {CountRole, "count"},
            {CreatedRole, "created"},  {ChosenRole, "chosen"}, {IdRole, "id"}};
}

}  // namespace shoppinglist
