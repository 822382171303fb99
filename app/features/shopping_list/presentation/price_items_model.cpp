/*
 * Holds the rows a recipient prices and is the single store of the typed price text. A row's field
 * writes through setData(), which stores the text, tells the views and then emits priceEdited()
 * with the row's id. setRows() may be called again at any time: it carries typed prices over by
 * id.
 */
#include "features/shopping_list/presentation/price_items_model.h"

#include "features/shopping_list/presentation/shopping_list_dialogs.h"

#include <QtCore/QHash>

namespace shoppinglist {

void PriceItemsModel::setRows(QList<PriceItemRow> rows) {
    for (PriceItemRow& r : rows) {
        // rowOf() still searches the old rows here, so this loop must finish before rows_ is
        // replaced. For an id already held, the old text wins over the one passed in.
        const int old = rowOf(r.id);
        if (old >= 0) r.priceText = rows_[old].priceText;
    }
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int PriceItemsModel::rowOf(qint64 id) const {
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].id == id) return i;
    return -1;
}

int PriceItemsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant PriceItemsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const PriceItemRow& r = rows_[index.row()];
    switch (role) {
    case Qt::DisplayRole: return r.name;
    case IdRole: return r.id;
    // An item without a unit keeps the separating space: 1.5 with no unit gives "1.5 ".
    case QuantityLineRole: return formatQty(r.quantity) + u' ' + r.unit;
    case PriceTextRole:
    case Qt::EditRole: return r.priceText;
    default: return {};
    }
}

bool PriceItemsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return false;
    if (role != Qt::EditRole && role != PriceTextRole) return false;
    PriceItemRow& r = rows_[index.row()];
    const QString text = value.toString();
    // Equal text counts as success but emits nothing, which ends the round trip between the field
    // and the model.
    if (r.priceText == text) return true;
    r.priceText = text;
    emit dataChanged(index, index, {PriceTextRole, Qt::EditRole});
    emit priceEdited(r.id, text);
    return true;
}

Qt::ItemFlags PriceItemsModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

QHash<int, QByteArray> PriceItemsModel::roleNames() const {
    auto names = QAbstractListModel::roleNames();
    names.insert(IdRole, "itemId");
    names.insert(QuantityLineRole, "quantityLine");
    names.insert(PriceTextRole, "priceText");
    return names;
}

}  // namespace shoppinglist
