#pragma once
// The rows of the share dialogs' lists: the items to share (ticked when chosen), the suppliers
// to pick from, and the shops a phone lookup found (marked when chosen). Each row has an id, a
// title, a subtitle that may be empty and a mark; a new mark repaints the rows, new rows reset.
#include "features/shopping_list/data/shopping_list_models.h"

#include <QtCore/QAbstractListModel>

#include <optional>

namespace shoppinglist {

struct ShareRow {
    qint64 id = 0;
    QString title;
    QString subtitle;
    bool marked = false;
    bool operator==(const ShareRow&) const = default;
};

// The item's name with quantity and unit below, unless the quantity is zero.
QList<ShareRow> shareRowsOf(const QList<ShoppingListItem>& items, const QList<qint64>& chosen);
// The supplier's name with its phone below.
QList<ShareRow> shareRowsOf(const QList<Supplier>& suppliers);
// The shop's name with its address below; the chosen one marked.
QList<ShareRow> shareRowsOf(const QList<LookupShop>& shops, std::optional<qint64> chosen);

class ShareRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { SubtitleRole = Qt::UserRole + 1, MarkedRole, IdRole, InitialRole };
    using QAbstractListModel::QAbstractListModel;

    void setRows(QList<ShareRow> rows);
    const ShareRow& row(int r) const { return rows_.at(r); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<ShareRow> rows_;
};

}  // namespace shoppinglist
