#pragma once
// The point of sale's shared state: the shop and default currency it sells in, its REST
// clients, the product list with search and the in-stock filter (the newest load wins), a
// client's purchase statistics and frequent products, and one cart per client id (0: walk-in).
#include "core/state/notifier.h"
#include "features/sales/data/pos_cart.h"
#include "features/sales/data/pos_product.h"
#include "features/sales/data/sale_models.h"
#include "features/sales/data/sales_repository.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace sales {

// The selected shop's id, 0 without one.
extern const Provider<qint64> salesShopIdProvider;
// The shop information's currency, else the selected shop's, else 1.
extern const Provider<qint64> salesDefaultCurrencyIdProvider;
extern const ServiceProvider<PosProductRepository> posProductRepositoryProvider;
extern const ServiceProvider<SaleDebtRepository> saleDebtRepositoryProvider;
extern const ServiceProvider<SalesCalcRepository> salesCalcRepositoryProvider;

struct PosProductsState {
    QList<PosProduct> items;
    QString search;
    int page = 0;
    int lastPage = 1;
    int total = 0;
    bool inStockOnly = false;
    bool loading = true;
    std::optional<QString> error;  // the last load's failure message

    bool operator==(const PosProductsState&) const = default;
};

class PosProductsController : public Notifier<PosProductsState> {
public:
    // reset: from the first page; otherwise the next page, unless a load runs or none is left.
    QCoro::Task<void> load(bool reset = true);
    // A search equal to the current one after trimming changes nothing.
    void setSearch(const QString& text);
    void toggleInStock();
    int loadSeq() const { return loadSeq_; }

protected:
    // Watches the shop; a resetting load starts right after.
    PosProductsState build(Ref ref) override;

private:
    int loadSeq_ = 0;
};

// Kept while the container lives: the list and its search outlive the page.
extern const NotifierProvider<PosProductsController> posProductsProvider;
// By client id; disposed when unwatched.
extern const FutureProviderFamily<QList<ClientProductStat>, qint64> clientProductStatsProvider;
// Up to 5 products the client buys, in the statistics' order; empty on any failure.
extern const FutureProviderFamily<QList<PosProduct>, qint64> clientFrequentProductsProvider;

class PosCartNotifier : public Notifier<PosCartState> {
public:
    explicit PosCartNotifier(qint64 clientId) : clientId_(clientId) {}
    qint64 clientId() const { return clientId_; }

    void increment(const PosProduct& product);
    // The product's simple line at that quantity; 0 or less removes it.
    void setQty(const PosProduct& product, double quantity);
    // Ignores an unknown key, a non-finite quantity and one that rounds to 0 at 6 decimals.
    void setLineQuantity(const PosLineKey& key, double quantity);
    void removeLine(const PosLineKey& key);
    PosCartState clear();
    void setWholesale(bool wholesale);
    std::optional<QString> tierPriceFor(const PosProduct& product, const ProductTradeCatalog& catalog) const;
    // The error text when refused ("Capability not enabled", or the decimal format error), the
    // cart unchanged; none when the line was put.
    std::optional<QString> selectTrade(const PosProduct& product, const ProductTradeSelection& selection,
                                       const ProductTradeCatalog& catalog,
                                       std::optional<PosLineKey> replacingKey = std::nullopt);
    // A line of 1 in the default unit and currency at the tier price; false when there is none.
    bool addDefaultTrade(const PosProduct& product, const ProductTradeCatalog& catalog);
    // The previous unit price; none (nothing changed) for an unknown line or a price that is
    // not finite or rounds to 0 at the line's decimals.
    std::optional<double> setLinePrice(const PosLineKey& key, double price);
    void refreshProducts(const QList<PosProduct>& products);
    // The whole state put back as it was kept (the undo of a clear).
    void restore(PosCartState state) { setState(std::move(state)); }

    // Writes the cart to its sheet (creating one when needed); none when empty, already
    // preparing or failed (errorMessage then holds the code).
    QCoro::Task<std::optional<SalesCalcSaveDebtArgs>> prepareSaleArgs(
        qint64 shopId, std::optional<qint64> clientId = std::nullopt, std::optional<QString> clientName = std::nullopt,
        std::optional<QString> clientPhone = std::nullopt);
    // Re-sends the lines to the prepared sheet; none on failure.
    QCoro::Task<std::optional<QList<SalesCalcItem>>> resyncPrices(qint64 shopId, qint64 listId);

protected:
    // Watches the shop: a shop change empties the cart.
    PosCartState build(Ref ref) override;

private:
    QCoro::Task<ApiResult<QList<SalesCalcItem>>> syncLines(qint64 shopId, qint64 listId);
    qint64 clientId_ = 0;
};

// Kept while the container lives, so a client's cart survives its page.
extern const NotifierProviderFamily<PosCartNotifier, qint64> posCartProvider;

}  // namespace sales
