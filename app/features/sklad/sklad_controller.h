#pragma once
// The warehouse's shared state: the list query and its controller, the visible price columns,
// the loaders of the product page, one product, one product's catalog and the folders, the
// warehouse rights and the reload helper every product writer calls.
#include "core/network/write_outcome.h"
#include "core/permissions/capabilities.h"
#include "core/shop/ledger_reloads.h"
#include "core/state/notifier.h"
#include "features/sklad/data/product_folders.h"
#include "features/sklad/data/sklad_models.h"
#include "features/sklad/data/trade_catalog.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <qcoro/qcorotask.h>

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

// ---- the warehouse's writes ----

// closed: the screen that asked went meanwhile; the answer is dropped and nothing reloads.
enum class SkladWriteResult { done, failed, closed };
template <class Value = Unit>
using SkladWriteOutcome = WriteOutcome<SkladWriteResult, Value>;

// The product as the service has it now, for the page that shows it.
QCoro::Task<ApiResult<SkladProduct>> fetchSkladProduct(ProviderContainer& container, qint64 productId, qint64 shopId);
// The product's units and prices as stored, unlike productTradeCatalogProvider for every user.
QCoro::Task<ApiResult<ProductTradeCatalog>> fetchSkladCatalog(ProviderContainer& container, qint64 shopId,
                                                              qint64 productId);

// The product under a scanned or typed code; a failure of kind notFound when there is none.
QCoro::Task<ApiResult<SkladProduct>> lookupSkladProduct(ProviderContainer& container, QString code, qint64 shopId);
QCoro::Task<ApiResult<StockMovementPage>> fetchStockMovements(ProviderContainer& container, int page, qint64 productId,
                                                              qint64 shopId, QString type);
QCoro::Task<ApiResult<PriceHistoryPage>> fetchPriceHistory(ProviderContainer& container,
                                                           std::optional<qint64> currencyId, int page, qint64 productId,
                                                           std::optional<QString> type, std::optional<qint64> unitId);

// A product made from the create dialog, with its cost when one was typed.
struct SkladNewProduct {
    QString code;  // trimmed; empty for none
    std::optional<qint64> currencyId;
    QString name;
    std::optional<double> price;
    std::optional<qint64> unitId;
    QString cost;  // an exact decimal text; empty for none
    std::optional<qint64> costCurrencyId;
};
enum class SkladCreateResult {
    created,      // with its cost when one was typed
    costSkipped,  // the service did not prove which product it made: no cost was sent
    costFailed,   // made, the cost not stored: the failure says why, none when the product has no sale unit
    failed,       // nothing made: the failure says why
    closed,
};
// The product made, or one of the name and price when the service did not prove which it made.
using SkladCreateOutcome = WriteOutcome<SkladCreateResult, SkladProduct>;
// The products and the folders reload once it is made.
QCoro::Task<SkladCreateOutcome> createSkladProduct(ProviderContainer& container, qint64 shopId, SkladNewProduct product,
                                                   QPointer<QObject> screen);

// The saved product comes back; whoever shows it takes it in.
QCoro::Task<SkladWriteOutcome<SkladProduct>> saveProductDetails(ProviderContainer& container, qint64 productId,
                                                                ProductDetailsChange change);
// amount: an exact decimal text, in the currency and for the unit given.
QCoro::Task<SkladWriteOutcome<>> saveProductCost(ProviderContainer& container, qint64 shopId, qint64 productId,
                                                 QString amount, qint64 currencyId, qint64 unitId);
QCoro::Task<SkladWriteOutcome<SkladProduct>> setProductVisibility(ProviderContainer& container, qint64 productId,
                                                                  bool visible);
QCoro::Task<SkladWriteOutcome<SkladProduct>> saveClientDisplay(ProviderContainer& container, qint64 productId,
                                                               ClientDisplayChange change);
// The products and the folders reload once it is gone.
QCoro::Task<SkladWriteOutcome<>> deleteSkladProduct(ProviderContainer& container, qint64 productId,
                                                    QPointer<QObject> screen);

// The folder writes of the selected shop; the folders reload after each. The product's folders
// come back as the service kept them, and the products reload too.
QCoro::Task<SkladWriteOutcome<QList<qint64>>> syncProductFolders(ProviderContainer& container, qint64 shopId,
                                                                 qint64 productId, QList<qint64> folderIds,
                                                                 QPointer<QObject> screen);
QCoro::Task<SkladWriteOutcome<ProductFolder>> addProductFolder(ProviderContainer& container, qint64 shopId,
                                                               QString name, QPointer<QObject> screen);
QCoro::Task<SkladWriteOutcome<>> renameProductFolder(ProviderContainer& container, qint64 shopId, qint64 folderId,
                                                     QString name, QPointer<QObject> screen);
// Adds the folders to each product's own, one product after another; failed when any of them
// failed (the others keep theirs).
QCoro::Task<SkladWriteOutcome<>> addProductsToFolders(ProviderContainer& container, qint64 shopId,
                                                      QList<SkladProduct> products, QList<qint64> folderIds,
                                                      QPointer<QObject> screen);
// A filter on the removed folder is dropped, and the products reload.
QCoro::Task<SkladWriteOutcome<>> removeProductFolder(ProviderContainer& container, qint64 shopId, qint64 folderId,
                                                     QPointer<QObject> screen);
