#pragma once
// The point of sale's shared state: the shop and default currency it sells in (its REST
// clients and their providers come with data/sales_repository.h), the product list with search
// and the in-stock filter (the newest load wins), a client's purchase statistics and frequent
// products, and one cart per client id (0: walk-in); and its writes, each with a typed outcome:
// prices changed on a prepared sheet, and the sale.
#include "core/network/api_result.h"
#include "core/state/notifier.h"
#include "features/sales/data/pos_cart.h"
#include "features/sales/data/pos_product.h"
#include "features/sales/data/sale_models.h"
#include "features/sales/data/sales_repository.h"
#include "features/sales/data/uncertain_sales.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class LedgerReloads;
class ProviderContainer;

namespace sales {

// The selected shop's id, 0 without one.
extern const Provider<qint64> salesShopIdProvider;
// The shop information's currency, else the selected shop's, else 1.
extern const Provider<qint64> salesDefaultCurrencyIdProvider;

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
// The list's place in the ledger's reload table.
void addSalesLedgerReloads(LedgerReloads& reloads);
// By client id; disposed when unwatched.
extern const FutureProviderFamily<QList<ClientProductStat>, qint64> clientProductStatsProvider;
// Up to 5 products the client buys, in the statistics' order; empty on any failure.
extern const FutureProviderFamily<QList<PosProduct>, qint64> clientFrequentProductsProvider;

// How writing the cart to its sheet ended.
enum class SalePreparationResult {
    ready,      // args holds what the checkout needs
    none,       // nothing to prepare: an empty cart, a preparation already running, or superseded
    unitStale,  // a unit or its price changed on the service (409)
    offline,    // no connection, or it timed out
    failed,
};

struct SalePreparation {
    SalePreparationResult result = SalePreparationResult::none;
    std::optional<SalesCalcSaveDebtArgs> args;
};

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

    // Writes the cart to its sheet (creating one when needed; a reused sheet the service lost is
    // replaced once). A failure also leaves its code in errorMessage until the lines change.
    QCoro::Task<SalePreparation> prepareSale(qint64 shopId, std::optional<qint64> clientId = std::nullopt,
                                             std::optional<QString> clientName = std::nullopt,
                                             std::optional<QString> clientPhone = std::nullopt);
    // prepareSale's args: none when empty, already preparing or failed.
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

// ---- prices changed on a prepared sheet ----
// Each rewrites the sheet listId from the cart of cartKey and answers its lines and the cart's
// new total; none when the sheet could not be rewritten, the cart then as it was.

struct SalePriceOutcome {
    std::optional<SaleResync> resync;  // none: nothing changed, or the sheet was not rewritten
    bool catalogFailed = false;        // the product's own price could not be changed
};
// A simple line's unit price; with updateCatalog the product's price too, once the sheet took it.
QCoro::Task<SalePriceOutcome> setSalePrice(ProviderContainer& container, qint64 cartKey, qint64 listId,
                                           qint64 productId, double price, bool updateCatalog);

enum class SaleDiscountResult { applied, invalid, failed };
struct SaleDiscountOutcome {
    SaleDiscountResult result = SaleDiscountResult::failed;
    std::optional<SaleResync> resync;
};
// Spreads the discount (percent wins) over the lines at their undiscounted prices; invalid
// when no line may take it.
QCoro::Task<SaleDiscountOutcome> discountSale(ProviderContainer& container, qint64 cartKey, qint64 listId,
                                              QList<SaleDiscountLine> lines, std::optional<double> amount,
                                              std::optional<double> percent);

// After the cart changed otherwise (a structured line picked again).
QCoro::Task<std::optional<SaleResync>> resyncSale(ProviderContainer& container, qint64 cartKey, qint64 listId);

// The product's price in the shop's catalog; the product list reloads after it. False on failure.
QCoro::Task<bool> updateProductPrice(ProviderContainer& container, qint64 productId, double price);

// ---- recording a sale ----

// What the checkout records. A structured sale is paid per currency (payments, one per
// currency total); any other is one total with its payment type and paid amount.
struct SalePlan {
    bool structured = false;
    // The previous attempt may have been recorded: this one is its retry.
    bool wasUncertain = false;
    // The sheet copy of an earlier attempt, sent again instead of a new copy.
    std::optional<qint64> sheetCopy;
    std::optional<QList<CurrencyCheckout>> payments;
    std::optional<qint64> listId;  // the live sheet the sale was prepared on
    std::optional<qint64> clientId;
    std::optional<QString> clientName;  // kept with an uncertain sale, to be named after a restart
    QString totalText;                  // likewise: what the sale comes to, as shown
    qint64 currencyId = 0;
    double baseAmount = 0;
    std::optional<double> paidAmount;
    QString paymentType;
    std::optional<QString> description;
    std::optional<QDate> deadline;
};

enum class SaleResult {
    recorded,     // debtId holds the new debt
    cloneFailed,  // the sheet could not be copied: nothing was sent
    refused,      // surely not recorded: the next attempt is a new sale
    uncertain,    // may have been recorded: kept, to be retried on its copy
};

struct SaleOutcome {
    SaleResult result = SaleResult::refused;
    std::optional<qint64> debtId;
    // The sheet copy a structured sale went against, or any uncertain sale; none once refused.
    std::optional<qint64> sheetCopy;
    // Why it was refused or is uncertain.
    std::optional<ApiFailure> failure;
};

// Whether the sale's answer may have been lost after its body left: the service may then have
// recorded it. A request that never reached the service (refused, no such host) is no sale.
bool saleAnswerMayBeLost(const ApiFailure& failure);

// Records the sale: copies its sheet (unless retrying on a copy), keeps the sale in the local
// store (see uncertain_sales.h) before its request leaves, stores the debt, then gives the live
// sheet to the client and reloads what the sale changed. The kept entry goes with a definite
// answer and stays with an uncertain one.
QCoro::Task<SaleOutcome> recordSale(ProviderContainer& container, SalePlan plan);

// ---- uncertain sales left from before ----

// The selected shop's uncertain sales as the store held them when the shop was selected (or the
// program started); an entry goes once checked to an end or forgotten.
class UncertainSalesNotifier : public Notifier<QList<UncertainSale>> {
public:
    void drop(qint64 sheetCopy);

protected:
    QList<UncertainSale> build(Ref ref) override;
};
extern const NotifierProvider<UncertainSalesNotifier> uncertainSalesProvider;

enum class UncertainCheckResult {
    recorded,     // the service sold the copy: debtId holds its debt; the entry is gone
    notRecorded,  // the copy is there and unsold: the sale never went through; the entry is gone
    unknown,      // the service does not list the copy: kept
    failed,       // the service could not be asked: kept
};
struct UncertainCheck {
    UncertainCheckResult result = UncertainCheckResult::failed;
    std::optional<qint64> debtId;
    std::optional<ApiFailure> failure;
};
// Looks the sale's sheet copy up among the shop's sheets; resends nothing.
QCoro::Task<UncertainCheck> checkUncertainSale(ProviderContainer& container, UncertainSale sale);
// The seller settled it another way: the entry goes without asking the service.
void forgetUncertainSaleEntry(ProviderContainer& container, const UncertainSale& sale);

// ---- a recorded sale corrected ----

// Sends the corrected lines; once saved, reloads what a sale changes (the client's debt and
// balance, the stock), as after the sale itself.
QCoro::Task<ApiResult<Unit>> saveSaleEdit(ProviderContainer& container, SaleEditDraft draft,
                                          std::optional<qint64> clientId);

// Asks the service to send the sale's receipt to the client's Telegram again; the delivery as
// the service now reports it, none when it says nothing of it.
QCoro::Task<ApiResult<std::optional<TelegramDelivery>>> resendSaleTelegram(ProviderContainer& container, qint64 debtId,
                                                                           qint64 shopId);

}  // namespace sales
