/*
 * Serves the products by row and derives two things from them: a map from id to row and a
 * lower-case search text per row. Both are rebuilt only in setCatalog, inside the reset, so they
 * match the rows. The cart is separate and survives a new catalog until setCart replaces it.
 */
#include "features/suppliers/presentation/supplier_catalog_list_model.h"

using namespace Qt::StringLiterals;

int SupplierCatalogListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(catalog_.products.size());
}

QVariant SupplierCatalogListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const CatalogProduct& p = at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return p.displayName();
    case SourceRowRole: return index.row();
    case ProductIdRole: return p.id;
    case QuantityRole: return cart_.value(p.id);
    default: return {};
    }
}

void SupplierCatalogListModel::setCatalog(const SupplierCatalog& catalog) {
    beginResetModel();
    catalog_ = catalog;
    rows_.clear();
    search_.clear();
    search_.reserve(catalog_.products.size());
    for (int i = 0; i < catalog_.products.size(); ++i) {
        const CatalogProduct& p = catalog_.products[i];
        rows_.insert(p.id, i);
        search_
            << (p.displayName() + u'\n' + p.name.value_or(QString()) + u'\n' + p.code.value_or(QString())).toLower();
    }
    endResetModel();
}

// Compares both ways while the old cart is still in place: the first loop finds added and altered
// quantities, the second removed ones.
void SupplierCatalogListModel::setCart(const SupplierCatalogCart& cart) {
    QList<int> changed;
    for (auto it = cart.begin(); it != cart.end(); ++it)
        if (cart_.value(it.key()) != it.value()) changed << rowOf(it.key());
    for (auto it = cart_.begin(); it != cart_.end(); ++it)
        if (!cart.contains(it.key())) changed << rowOf(it.key());
    cart_ = cart;
    // Signalled after the new cart is stored, so readers get the new quantity. Ids missing from
    // the catalog have row -1.
    for (int row : changed)
        if (row >= 0) emit dataChanged(index(row), index(row), {QuantityRole});
}
