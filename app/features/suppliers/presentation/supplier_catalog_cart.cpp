/*
 * Keeps the cart within what the catalog offers and works out its texts and order lines.
 * Quantities are capped when set and again by syncCart after a new catalog. The other functions
 * walk the catalog, not the cart, because a QHash has no stable order.
 */
#include "features/suppliers/presentation/supplier_catalog_cart.h"

#include "shared/format/money_format.h"
#include "shared/format/number_text.h"

#include <QtCore/QPair>

using namespace Qt::StringLiterals;

namespace suppliercatalog {

void setCartQuantity(SupplierCatalogCart& cart, const CatalogProduct& product, double quantity) {
    // Written as a negation so that NaN is removed as well.
    if (!(quantity > 0) || !product.isAvailable) {
        cart.remove(product.id);
        return;
    }
    const std::optional<double> cap = product.stockCap();
    cart.insert(product.id, cap ? std::min(quantity, *cap) : quantity);
}

bool syncCart(SupplierCatalogCart& cart, const SupplierCatalog& catalog) {
    if (cart.isEmpty()) return false;
    // Holds pointers into catalog.products, good only while that list is unchanged, as it is
    // during this call.
    QHash<qint64, const CatalogProduct*> byId;
    for (const CatalogProduct& p : catalog.products) byId.insert(p.id, &p);
    bool changed = false;
    for (auto it = cart.begin(); it != cart.end();) {
        const CatalogProduct* p = byId.value(it.key());
        if (!p || !p->isAvailable) {
            // erase() already returns the next entry, so the continue must skip the ++it below.
            it = cart.erase(it);
            changed = true;
            continue;
        }
        if (const std::optional<double> cap = p->stockCap(); cap && *cap < it.value()) {
            it.value() = *cap;
            changed = true;
        }
        ++it;
    }
    return changed;
}

double firstQuantity(const CatalogProduct& product) {
    const std::optional<double> cap = product.stockCap();
    // A stock of 0.5 gives 0.5; a stock of 10, or no cap, gives 1.
    return cap && *cap < 1 ? *cap : 1;
}

QString cartTotalsText(const SupplierCatalog& catalog, const SupplierCatalogCart& cart) {
    QList<QPair<QString, double>> sums;
    for (const CatalogProduct& p : catalog.products) {
        const double quantity = cart.value(p.id);
        if (!(quantity > 0) || !p.price) continue;
        const QString key = p.currency ? p.currency->trimmed().toUpper() : QString();
        // The unit price is asked for at this quantity, as it can depend on it.
        const double amount = p.unitPriceFor(quantity).second * quantity;
        // A linear search over a list keeps currencies in the order met.
        auto it = std::find_if(sums.begin(), sums.end(), [&key](const auto& s) { return s.first == key; });
        if (it == sums.end())
            sums.append({key, amount});
        else
            it->second += amount;
    }
    if (sums.isEmpty()) return format::formatMoney(0.0);
    QStringList parts;
    for (const auto& [key, sum] : sums) parts << format::formatMoney(sum, key);
    return parts.join(u" · "_s);
}

QList<CatalogProduct> cartProducts(const SupplierCatalog& catalog, const SupplierCatalogCart& cart) {
    QList<CatalogProduct> out;
    for (const CatalogProduct& p : catalog.products)
        if (cart.value(p.id) > 0) out << p;
    return out;
}

QList<SupplierOrderLine> cartLines(const SupplierCatalog& catalog, const SupplierCatalogCart& cart) {
    QList<SupplierOrderLine> lines;
    for (const CatalogProduct& p : catalog.products)
        if (const double q = cart.value(p.id); q > 0) lines << SupplierOrderLine{p.id, q};
    return lines;
}

QString quantityText(double quantity) { return format::plainNumberText(quantity); }

}  // namespace suppliercatalog
