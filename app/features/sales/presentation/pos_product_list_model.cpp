/*
 * Holds the product rows as a flat list and hands out their texts and cart quantities by role.
 * setRows compares the new list with the held one by product id and then by full row, and picks
 * the narrowest signal that fits: none, a data change, an insert at the end or a reset. The free
 * text functions at the end work from a row or product alone, so data can call them without any
 * model state.
 */
#include "features/sales/presentation/pos_product_list_model.h"

#include "shared/format/trade_decimal.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace sales {

namespace {
// Compares only the first n ids, so n must not exceed the size of either list; with n = 0 the
// answer is true.
bool posSameProducts(const QList<PosProductRowData>& a, const QList<PosProductRowData>& b, qsizetype n) {
    for (qsizetype i = 0; i < n; ++i)
        if (a[i].product.id != b[i].product.id) return false;
    return true;
}
}  // namespace

// The list is flat: a valid parent is a product row, which has no children.
int PosProductListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

// The pointer points into rows_, so it must not be kept across a setRows, which replaces the list.
const PosProductRowData* PosProductListModel::rowAt(int row) const {
    return row >= 0 && row < rows_.size() ? &rows_[row] : nullptr;
}

QVariant PosProductListModel::data(const QModelIndex& index, int role) const {
    const PosProductRowData* r = index.isValid() ? rowAt(index.row()) : nullptr;
    if (!r) return {};
    switch (role) {
    case Qt::DisplayRole: return r->product.label();
    case Qt::EditRole:
    case InCartRole: return r->inCartQuantity;
    case StockRole: return posStockText(r->product);
    case PriceRole: return posPriceText(*r);
    case SecondRole: return posSecondLine(r->product);
    default: return {};
    }
}

Qt::ItemFlags PosProductListModel::flags(const QModelIndex& index) const {
    // The root is no item: it takes no flags.
    const PosProductRowData* r = index.isValid() ? rowAt(index.row()) : nullptr;
    if (!r) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    // Both conditions are needed: a row marked editable still refuses typing while its cart
    // quantity is 0.
    if (r->quantityEditable && r->inCartQuantity > 0) f |= Qt::ItemIsEditable;
    return f;
}

void PosProductListModel::setRows(QList<PosProductRowData> rows) {
    const qsizetype old = rows_.size();
    // The size test comes first, so the id comparison can't read past the end of the shorter list.
    if (rows.size() == old && posSameProducts(rows, rows_, old)) {
        if (rows == rows_) return;
        // One range spans the first to the last differing row, so unchanged rows between them are
        // signalled too: changes at rows 1 and 3 give 1-3.
        qsizetype first = -1, last = -1;
        for (qsizetype i = 0; i < old; ++i)
            if (!(rows[i] == rows_[i])) {
                if (first < 0) first = i;
                last = i;
            }
        rows_ = std::move(rows);
        emit dataChanged(index(int(first)), index(int(last)));
        return;
    }
    // An empty model also comes this way, since zero rows match any list, so the first page is an
    // insert and not a reset.
    if (rows.size() > old && posSameProducts(rows, rows_, old)) {
        // A further page: keep what is shown, add the rest.
        const bool changedBefore = !std::equal(rows_.begin(), rows_.end(), rows.begin());
        // The last row is inclusive: growing from 2 to 4 rows announces 2-3. The new size must be
        // read here, before rows is moved from.
        beginInsertRows({}, int(old), int(rows.size()) - 1);
        rows_ = std::move(rows);
        endInsertRows();
        // Sent after the insert is closed, over all the old rows and not just those that differ.
        if (changedBefore && old > 0) emit dataChanged(index(0), index(int(old) - 1));
        return;
    }
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

QString posStockText(const PosProduct& product) {
    if (!product.tracksStock) return u"—"_s;
    const QString unit = product.unitLabel();
    const QString qty = format::formatTradeQuantity(format::TradeValue(product.stock));
    return unit.isEmpty() ? qty : qty + u' ' + unit;
}

QString posPriceText(const PosProductRowData& row) {
    // A set priceText wins even when it is empty; otherwise a missing price is formatted as 0.
    if (row.priceText) return *row.priceText;
    return cartMoney(row.product.price.value_or(0), row.product.currencyCode);
}

QString posSecondLine(const PosProduct& product) {
    // An empty barcode counts as none, so the code gets its turn.
    if (product.barcode && !product.barcode->isEmpty()) return *product.barcode;
    if (product.code && !product.code->isEmpty()) return *product.code;
    return {};
}

}  // namespace sales
