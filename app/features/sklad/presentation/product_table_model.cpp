/*
 * Serves products as table cells and turns the page's marks into roles that a delegate can paint
 * from. Rows come from products_, while folders, selection, cart and highlight are laid over them
 * when data is asked for. Each mark setter returns early when nothing changed, then stores the
 * value and emits a change for the cells it touches; setProducts instead resets the whole model.
 * Selection and cart are keyed by product id, but the highlight is a row number.
 */
#include "features/sklad/presentation/product_table_model.h"

#include "shared/format/trade_decimal.h"
#include "shared/l10n/l10n.h"

using namespace Qt::StringLiterals;

QString skladStockText(const SkladProduct& p) {
    if (!p.hasQuantity) return u"—"_s;
    // Trimming drops the space left behind when the unit label is empty.
    return (format::formatTradeQuantity(format::TradeValue(p.quantity)) + u' ' + p.unitLabel()).trimmed();
}

QString skladCodeLine(const SkladProduct& p) {
    QStringList parts;
    const QString code = p.code.value_or(QString());
    const QString barcode = p.barcode.value_or(QString());
    if (!code.isEmpty()) parts << code;
    // With code and barcode both "C1" the line is "C1"; with no code the barcode stands alone, as
    // it differs from the empty code.
    if (!barcode.isEmpty() && barcode != code) parts << barcode;
    return parts.join(u" · "_s);
}

ProductTableModel::ProductTableModel(QObject* parent) : QAbstractTableModel(parent) {}

int ProductTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(products_.size());
}
int ProductTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

const SkladProduct* ProductTableModel::productAt(int row) const {
    // The pointer leads into products_, so it must not be kept past the next setProducts. Rows
    // outside the list, -1 included, give null.
    return row >= 0 && row < products_.size() ? &products_[row] : nullptr;
}

QVariant ProductTableModel::data(const QModelIndex& index, int role) const {
    const SkladProduct* p = index.isValid() ? productAt(index.row()) : nullptr;
    if (!p) return {};
    const int column = index.column();
    switch (role) {
    case ProductIdRole: return p->id;
    case HighlightedRole: return index.row() == highlight_;
    case SelectedRole: return selection_.contains(p->id);
    case CartQuantityRole: return cart_.value(p->id, 0.0);
    // A cart entry with quantity 0 does not tint the row.
    case TintedRole: return selection_.contains(p->id) || cart_.value(p->id, 0.0) > 0;
    case VisibleToClientsRole: return p->isVisibleToClients;
    case ThumbnailUrlRole: return skladThumbnailUrl(*p);
    case SecondaryRole: return column == NameColumn ? QVariant(skladCodeLine(*p)) : QVariant();
    case MutedRole:
        // Cost is muted in every row; stock and wholesale price only where the value is missing.
        return (column == StockColumn && !p->hasQuantity) || (column == WholesaleColumn && !p->wholesalePrice) ||
               column == CostColumn;
    // Zero and negative stock both alert, while an unknown quantity is muted instead.
    case AlertRole: return column == StockColumn && p->hasQuantity && p->quantity <= 0;
    case Qt::TextAlignmentRole:
        // The range relies on the enum order from stock to cost. headerData tests the same range,
        // so titles and values stay aligned alike; a column moved in the enum changes both.
        return column >= StockColumn && column <= CostColumn ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                             : int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::DisplayRole:
        switch (column) {
        case NameColumn: return p->displayName();
        case FoldersColumn: return productFolderHashtags(folders_, p->folderIds);
        case StockColumn: return skladStockText(*p);
        case RetailColumn: return skladMoney(p->price, p->currencyCode);
        case WholesaleColumn: return skladMoney(p->wholesalePrice, p->currencyCode);
        case CostColumn:
            // A purchase price of 0 or less shows the dash, just like a missing one.
            return p->lastPurchasePrice && *p->lastPurchasePrice > 0 ? skladMoney(p->lastPurchasePrice, p->currencyCode)
                                                                     : u"—"_s;
        case KirimColumn: return format::formatTradeQuantity(format::TradeValue(cart_.value(p->id, 0.0)));
        default: return {};
        }
    default: return {};
    }
}

QVariant ProductTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::TextAlignmentRole)
        return section >= StockColumn && section <= CostColumn ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                               : int(Qt::AlignLeft | Qt::AlignVCenter);
    if (role == Qt::CheckStateRole && section == CheckColumn) return headerChecked_ ? Qt::Checked : Qt::Unchecked;
    if (role != Qt::DisplayRole) return {};
    switch (section) {
    case NameColumn: return l10n::tr(u"Название товара", u"Mahsulot nomi");
    case FoldersColumn: return l10n::tr(u"Категории", u"Kategoriyalar");
    case StockColumn: return l10n::tr(u"Остаток", u"Qoldiq");
    case RetailColumn: return l10n::tr(u"Цена за штуку", u"Dona narxi");
    case WholesaleColumn: return l10n::tr(u"Оптовая цена", u"Ulgurji narxi");
    case CostColumn: return l10n::tr(u"Себестоимость", u"Tannarxi");
    case KirimColumn: return l10n::tr(u"Кол-во прихода", u"Kirim miqdori");
    default: return {};
    }
}

QString skladThumbnailUrl(const SkladProduct& p) {
    for (const std::optional<QString>* url :
         {&p.enhancedThumbnailUrl, &p.enhancedImageUrl, &p.rawThumbnailUrl, &p.rawImageUrl})
        if (*url && !(*url)->trimmed().isEmpty()) return **url;
    return {};
}

void ProductTableModel::setProducts(QList<SkladProduct> products) {
    beginResetModel();
    // The marks are left alone: selection_ and cart_ find their products by id in the new rows,
    // while highlight_ goes on naming the same row number.
    products_ = std::move(products);
    endResetModel();
}

void ProductTableModel::setFolders(QList<ProductFolder> folders) {
    if (folders == folders_) return;
    folders_ = std::move(folders);
    // Only the folder column depends on the folders. Without rows the last row would be -1, so
    // nothing is emitted.
    if (!products_.isEmpty()) emit dataChanged(index(0, FoldersColumn), index(rowCount() - 1, FoldersColumn));
}

void ProductTableModel::setSelection(QSet<qint64> ids) {
    if (ids == selection_) return;
    selection_ = std::move(ids);
    rowsChanged();
}

void ProductTableModel::setCart(QHash<qint64, double> quantities) {
    if (quantities == cart_) return;
    cart_ = std::move(quantities);
    rowsChanged();
}

void ProductTableModel::setHighlight(int row) {
    if (row == highlight_) return;
    const int old = highlight_;
    highlight_ = row;
    // Moving from 1 to 2 emits twice, one row each; from -1 to 1 only once, as -1 is no row.
    for (int r : {old, row})
        if (r >= 0 && r < rowCount()) emit dataChanged(index(r, 0), index(r, ColumnCount - 1));
}

void ProductTableModel::setHeaderChecked(bool checked) {
    if (checked == headerChecked_) return;
    headerChecked_ = checked;
    emit headerDataChanged(Qt::Horizontal, CheckColumn, CheckColumn);
}

void ProductTableModel::retranslate() { emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1); }

void ProductTableModel::rowsChanged() {
    // The guard keeps an empty table from announcing a range that ends at row -1.
    if (!products_.isEmpty()) emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}
