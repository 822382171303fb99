#pragma once
// The warehouse's shared state: the list query and its controller, the visible price columns,
// the loaders of the product page, one product, one product's catalog and the folders, the
// warehouse rights and the reload helper every product writer calls.
#include "core/permissions/capabilities.h"
#include "core/shop/ledger_reloads.h"
#include "core/state/notifier.h"
#include "features/sklad/data/product_folders.h"
#include "features/sklad/data/sklad_models.h"
#include "features/sklad/data/trade_catalog.h"

#include <functional>
#include <optional>

class ProviderContainer;

// The order matters: the client-side sort dispatches on it.
enum class SkladSort { none, nameAsc, quantityAsc, quantityDesc, priceAsc, priceDesc };

struct SkladQuery {
    static constexpr int perPage = 50;

    QString search;  // trimmed
    bool inStockOnly = false;
    bool outOfStock = false;
    std::optional<qint64> folderId;
    int page = 1;
    SkladSort sort = SkladSort::none;

    // The sort is no filter.
    bool hasFilters() const { return inStockOnly || outOfStock || folderId || !search.isEmpty(); }
    bool operator==(const SkladQuery&) const = default;
};

class SkladQueryController : public Notifier<SkladQuery> {
public:
    void setSearch(const QString& text);
    // The selected folder again clears the filter.
    void selectFolder(std::optional<qint64> folderId);
    void toggleInStock();
    void toggleOutOfStock();
    void setSort(SkladSort sort);
    void setPage(int page);
    // Defaults, with the sort kept.
    void clearFilters();

protected:
    // Every change of shop starts from the defaults.
    SkladQuery build(Ref ref) override;
};

struct SkladColumns {
    bool retail = true;
    bool wholesale = false;
    bool operator==(const SkladColumns&) const = default;
};

// The last visible column cannot be hidden.
class SkladPriceColumns : public Notifier<SkladColumns> {
public:
    void toggleRetail();
    void toggleWholesale();

protected:
    SkladColumns build(Ref ref) override;
};

extern const NotifierProvider<SkladQueryController> skladQueryProvider;
extern const NotifierProvider<SkladPriceColumns> skladPriceColumnsProvider;
// The page of the current query; the empty page without a shop, with no request.
extern const FutureProvider<SkladProductPage> skladProductsProvider;
extern const FutureProviderFamily<SkladProduct, qint64> skladProductProvider;
// None for sellers, on failure and for shops without per-unit prices.
extern const FutureProviderFamily<std::optional<ProductTradeCatalog>, qint64> productTradeCatalogProvider;
// The selected shop's folders; empty on failure (folders never show an error).
extern const FutureProvider<QList<ProductFolder>> productFoldersProvider;

namespace SkladCaps {
bool canViewSklad(const Capabilities& caps);
bool canManageProducts(const Capabilities& caps);
bool canManageFolders(const Capabilities& caps);
bool canSeeStockHistory(const Capabilities& caps);
// The goods-receipt cart: the owner or "manage-supplier-delivery" (the hook decides the rest).
bool canReceiveGoods(const Capabilities& caps);
}  // namespace SkladCaps

// Reloads the product page and one product (every product without an id).
void invalidateSkladProducts(const ReloadTarget& target, std::optional<qint64> productId = std::nullopt);
// The product page and the products reload after every stock move, whoever made it.
void addSkladLedgerReloads(LedgerReloads& reloads);
