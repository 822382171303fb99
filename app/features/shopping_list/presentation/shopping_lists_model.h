#pragma once
// The shop's lists in the left pane of the lists page, newest first as the holder keeps them,
// with the chosen one marked.
#include "features/shopping_list/data/shopping_list_models.h"

#include <QtCore/QAbstractListModel>

#include <optional>

namespace shoppinglist {

// The items a list row counts: those the list carries, else the count the service gave.
qint64 listItemsCount(const ShoppingList& list);

class ShoppingListsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { NotesRole = Qt::UserRole + 1, StatusRole, CountRole, CreatedRole, ChosenRole, IdRole };
    using QAbstractListModel::QAbstractListModel;

    void setLists(const QList<ShoppingList>& lists);
    void setChosen(std::optional<qint64> id);
    const ShoppingList& list(int row) const { return lists_.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<ShoppingList> lists_;
    std::optional<qint64> chosen_;
};

}  // namespace shoppinglist
