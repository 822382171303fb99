/*
 * Turns the lines of one quote into display text, one flat row per line. setItems() replaces them
 * all under a model reset, and data() formats quantity and money at each request, so only the raw
 * items are stored.
 */
#include "features/shopping_list/presentation/quote_items_model.h"

#include "features/shopping_list/presentation/shopping_list_dialogs.h"
#include "shared/format/money_format.h"

#include <QtCore/QHash>

namespace shoppinglist {

void QuoteItemsModel::setItems(QList<QuoteItem> items) {
    beginResetModel();
    items_ = std::move(items);
    endResetModel();
}

int QuoteItemsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(items_.size()); }

QVariant QuoteItemsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const QuoteItem& i = items_[index.row()];
    switch (role) {
    case Qt::DisplayRole: return i.itemName;
    // Shows the quantity stored as original, not one worked out from price and total.
    case QuantityRole: return formatQty(i.originalQuantity);
    case PriceRole: return format::formatMoney(i.price);
    // The total is the item's own stored figure; it is not multiplied out here, so it can differ
    // from quantity times price.
    case TotalRole: return format::formatMoney(i.total);
    default: return {};
    }
}

QHash<int, QByteArray> QuoteItemsModel::roleNames() const {
    auto names = QAbstractListModel::roleNames();
    names.insert(QuantityRole, "quantity");
    names.insert(PriceRole, "price");
    names.insert(TotalRole, "total");
    return names;
}

}  // namespace shoppinglist
