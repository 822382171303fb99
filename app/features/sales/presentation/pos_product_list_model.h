#pragma once
// The product list of the point of sale: one row per product with what the cart holds of it.
// A shop can list thousands of products, so rows are painted, never widgets.
#include "features/sales/data/pos_cart.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace sales {

// What one product row shows.
struct PosProductRowData {
    PosProduct product;
    double inCartQuantity = 0;  // summed over the product's cart lines
    bool selected = false;
    bool wideControls = false;      // the cart has lines: every row keeps the wide control column
    bool quantityEditable = false;  // exactly one cart line of the product
    std::optional<QString> priceText;
    std::optional<QString> lastPriceText;
    bool operator==(const PosProductRowData&) const = default;
};

class PosProductListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { StockRole = Qt::UserRole + 1, PriceRole, SecondRole, InCartRole };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Appends when rows only grew at the end, updates in place when the products are the same,
    // resets otherwise.
    void setRows(QList<PosProductRowData> rows);
    const QList<PosProductRowData>& rows() const { return rows_; }
    const PosProductRowData* rowAt(int row) const;

private:
    QList<PosProductRowData> rows_;
};

// The texts a product row shows, worked out once for painting and for tests.
QString posStockText(const PosProduct& product);
QString posPriceText(const PosProductRowData& row);
// The barcode, else the code; empty without either.
QString posSecondLine(const PosProduct& product);

}  // namespace sales
