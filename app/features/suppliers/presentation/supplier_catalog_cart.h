#pragma once
// The catalog page's cart and what is worked out from it: a quantity per product id (only
// positive ones are kept), held while the page is open and never stored.
#include "features/suppliers/data/supplier_catalog_models.h"
#include "features/suppliers/data/suppliers_repository.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

using SupplierCatalogCart = QHash<qint64, double>;

namespace suppliercatalog {

// An available product keeps min(quantity, its stock cap); 0 or less, or an unavailable
// product, leaves the cart.
void setCartQuantity(SupplierCatalogCart& cart, const CatalogProduct& product, double quantity);
// After a newly delivered catalog: products gone or unavailable leave, quantities above the new
// stock come down to it. Whether anything changed.
bool syncCart(SupplierCatalogCart& cart, const SupplierCatalog& catalog);
// What "Add" puts in: 1, or the stock when that is below 1.
double firstQuantity(const CatalogProduct& product);
// Every product of the catalog with a price and a cart quantity, summed per currency code
// (trimmed, upper case; none is a sum of its own) in the order met, joined by " · ".
QString cartTotalsText(const SupplierCatalog& catalog, const SupplierCatalogCart& cart);
// The products in the cart, in catalog order, whatever is filtered.
QList<CatalogProduct> cartProducts(const SupplierCatalog& catalog, const SupplierCatalogCart& cart);
QList<SupplierOrderLine> cartLines(const SupplierCatalog& catalog, const SupplierCatalogCart& cart);
// A quantity as the stepper and the dialog show it: 3, 2.5.
QString quantityText(double quantity);

}  // namespace suppliercatalog
