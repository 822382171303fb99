#pragma once
// The warehouse table: one row per shown product (the loaded page in the chosen order), one
// column per table column, and the page's marks on the rows (highlight, selection, cart).
// Columns that are not shown stay in the model; the view hides them.
#include "features/sklad/data/product_folders.h"
#include "features/sklad/data/sklad_models.h"

#include <QtCore/QAbstractTableModel>
#include <QtCore/QHash>
#include <QtCore/QSet>

class ProductTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        CheckColumn,
        NameColumn,
        FoldersColumn,
        StockColumn,
        RetailColumn,
        WholesaleColumn,
        CostColumn,
        KirimColumn,
        ColumnCount
    };
    enum Role {
        ProductIdRole = Qt::UserRole + 1,
        SecondaryRole,  // the name column's second line: code and barcode
        MutedRole,      // the text is drawn in the muted colour
        AlertRole,      // the text is drawn in the error colour
        VisibleToClientsRole,
        HighlightedRole,
        TintedRole,  // selected, or in the cart
        SelectedRole,
        CartQuantityRole,
        ThumbnailUrlRole,  // the picture of the name column, empty without one
    };

    explicit ProductTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // A new page (or order) replaces the rows.
    void setProducts(QList<SkladProduct> products);
    void setFolders(QList<ProductFolder> folders);
    void setSelection(QSet<qint64> ids);
    void setCart(QHash<qint64, double> quantities);
    void setHighlight(int row);
    void setHeaderChecked(bool checked);
    // Texts of the header again, in the current language.
    void retranslate();

    const QList<SkladProduct>& products() const { return products_; }
    const SkladProduct* productAt(int row) const;
    int highlight() const { return highlight_; }

private:
    void rowsChanged();

    QList<SkladProduct> products_;
    QList<ProductFolder> folders_;
    QSet<qint64> selection_;
    QHash<qint64, double> cart_;
    int highlight_ = -1;
    bool headerChecked_ = false;
};

// The text of the stock column: "12 dona", "—" without a quantity.
QString skladStockText(const SkladProduct& p);
// The row's picture: the enhanced thumbnail, else the enhanced image, else the raw thumbnail,
// else the raw image; empty without any.
QString skladThumbnailUrl(const SkladProduct& p);
// The name column's second line: code and barcode joined by " · ", the barcode only when it differs.
QString skladCodeLine(const SkladProduct& p);
