#pragma once
// The products of a supplier's catalog with their cart quantities, one row a product in
// catalog order. A new catalog resets the rows; a cart change touches only the rows it changed.
#include "features/suppliers/data/supplier_catalog_models.h"
#include "features/suppliers/presentation/supplier_catalog_cart.h"

#include <QtCore/QAbstractListModel>

class SupplierCatalogListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        SourceRowRole = Qt::UserRole + 1,
        ProductIdRole,
        QuantityRole,  // 0 when not in the cart
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void setCatalog(const SupplierCatalog& catalog);
    void setCart(const SupplierCatalogCart& cart);

    const SupplierCatalog& catalog() const { return catalog_; }
    const CatalogProduct& at(int row) const { return catalog_.products.at(row); }
    double quantityAt(int row) const { return cart_.value(at(row).id); }
    // The row of a product id; -1 when absent.
    int rowOf(qint64 productId) const { return rows_.value(productId, -1); }
    // The lower-case texts the search looks in: shown name, name and code, joined by newlines.
    const QString& searchTextAt(int row) const { return search_.at(row); }

private:
    SupplierCatalog catalog_;
    SupplierCatalogCart cart_;
    QHash<qint64, int> rows_;
    QStringList search_;
};
