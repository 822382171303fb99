/*
 * Turns items, suppliers and found shops into one common row type and serves those rows to the
 * list views. The shareRowsOf overloads build complete lists, marks included, and setRows compares
 * the new list with the old one to decide between no signal, a repaint and a reset. Callers can
 * therefore rebuild all rows after each change of choice without disturbing the view.
 */
#include "features/shopping_list/presentation/share_rows_model.h"

#include "features/shopping_list/presentation/shopping_list_dialogs.h"

#include <QtCore/QHash>

using namespace Qt::StringLiterals;

namespace shoppinglist {

QList<ShareRow> shareRowsOf(const QList<ShoppingListItem>& items, const QList<qint64>& chosen) {
    QList<ShareRow> rows;
    rows.reserve(items.size());
    for (const ShoppingListItem& i : items) {
        // 2 with "kg" becomes "2 kg"; a quantity of 0 gives an empty subtitle, even when there is
        // a unit.
        const QString qty = i.quantity != 0 ? formatQty(i.quantity) + u" "_s + i.unit.value_or(QString()) : QString();
        rows.push_back({i.id, i.name, qty, chosen.contains(i.id)});
    }
    return rows;
}

QList<ShareRow> shareRowsOf(const QList<Supplier>& suppliers) {
    QList<ShareRow> rows;
    rows.reserve(suppliers.size());
    for (const Supplier& s : suppliers) rows.push_back({s.id, s.name, s.phoneNumber.value_or(QString()), false});
    return rows;
}

QList<ShareRow> shareRowsOf(const QList<LookupShop>& shops, std::optional<qint64> chosen) {
    QList<ShareRow> rows;
    rows.reserve(shops.size());
    // Comparing an empty optional with an id is false, so without a choice no shop is marked.
    for (const LookupShop& s : shops) rows.push_back({s.id, s.name, s.address.value_or(QString()), chosen == s.id});
    return rows;
}

void ShareRowsModel::setRows(QList<ShareRow> rows) {
    if (rows == rows_) return;
    bool sameIds = rows.size() == rows_.size();
    // Ids are compared by position, so the same rows in another order count as new rows.
    for (qsizetype i = 0; sameIds && i < rows.size(); ++i) sameIds = rows[i].id == rows_[i].id;
    if (sameIds) {
        // Only marks or texts changed: repaint, keep the view's place.
        rows_ = std::move(rows);
        // Two empty lists are already equal above, so there is at least one row here and the last
        // index is valid. No roles are named, which tells views that all may have changed.
        emit dataChanged(index(0), index(int(rows_.size()) - 1));
        return;
    }
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int ShareRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant ShareRowsModel::data(const QModelIndex& index, int role) const {
    // An index that is invalid, out of range or of another model yields an empty value and never
    // reaches at().
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const ShareRow& r = rows_.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return r.title;
    case SubtitleRole: return r.subtitle;
    case MarkedRole: return r.marked;
    case IdRole: return r.id;
    case InitialRole: return r.title.isEmpty() ? u"?"_s : r.title.left(1).toUpper();
    default: return {};
    }
}

QHash<int, QByteArray> ShareRowsModel::roleNames() const {
    return {{Qt::DisplayRole, "title"},
            {SubtitleRole, "subtitle"},
            {MarkedRole, "marked"},
            {IdRole, "id"},
            {InitialRole, "initial"}};
}

}  // namespace shoppinglist
