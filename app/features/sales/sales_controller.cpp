/*
 * Runs the selling side of a shop: the paged product list, one cart per key, and the sale that
 * leaves it. A cart is edited locally, then prepareSale copies it to a sheet on the server and
 * hands back the arguments for the sale. recordSale sends the sale against a clone of that sheet
 * and keeps a local note of it while the answer is out. The note goes once the outcome is known;
 * if it stays, checkUncertainSale later looks the clone up on the server to settle it. The free
 * functions reach carts and repositories through the container, and the cart's activeListId ties
 * repeated preparations to one sheet.
 */
#include "features/sales/sales_controller.h"

#include "core/shop/ledger_reloads.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/storage/local_storage_provider.h"
#include "core/time/clock.h"
#include "features/sales/data/uncertain_sales.h"
#include "shared/format/trade_decimal.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace sales {

// Gives 0 when no shop is selected, and load treats any id of 0 or less as nothing to fetch. The
// select narrows the dependency to the id, leaving out the shop's other fields.
const Provider<qint64> salesShopIdProvider([](Ref ref) -> qint64 {
    return ref.watch(selectedShopProvider.select([](const std::optional<UserShop>& s) { return s ? s->id : 0; }));
});

// Tries three sources in order: the currency in the loaded shop info, then the one on the selected
// shop, then id 1. While the shop info is still loading or has no currency, the second source
// answers.
const Provider<qint64> salesDefaultCurrencyIdProvider([](Ref ref) -> qint64 {
    const AsyncValue<std::optional<ShopInfo>> info = ref.watch(currentShopInfoProvider);
    if (info.hasValue() && info.value() && info.value()->currencyId) return *info.value()->currencyId;
    const std::optional<UserShop> shop = ref.watch(selectedShopProvider);
    if (shop && shop->currency) return shop->currency->id;
    return 1;
});

// ---- product list ----

const NotifierProvider<PosProductsController> posProductsProvider;

namespace {
// The build cannot set state: the first load starts at the next turn of the event loop.
QCoro::Task<void> posLoadAfterBuild(std::weak_ptr<state_detail::NotifierBase> weak, Clock& clock) {
    // Only a weak pointer is held across the pause, so a notifier dropped in that turn is not kept
    // alive or loaded. After the lock, the strong pointer keeps it alive until the load ends. The
    // cast relies on PosProductsController::build being the one caller.
    co_await clock.sleep(0);
    const std::shared_ptr<state_detail::NotifierBase> strong = weak.lock();
    if (!strong) co_return;
    co_await static_cast<PosProductsController&>(*strong).load(true);
}
}  // namespace

// Watching the shop id makes a change of shop build again. Each build returns a default state and
// starts a new first load, so the pages, search text and stock filter held before do not carry
// over.
PosProductsState PosProductsController::build(Ref ref) {
    ref.watch(salesShopIdProvider);
    spawn(posLoadAfterBuild(weak_from_this(), ref.read(clockProvider)));
    return PosProductsState{};
}

// With reset it fetches page 1 and replaces the items; without it, it fetches the page after the
// current one and appends. The search text and stock filter come from the state, so callers must
// set them there before they call.
QCoro::Task<void> PosProductsController::load(bool reset) {
    const qint64 shopId = ref().read(salesShopIdProvider);
    if (shopId <= 0) co_return;
    PosProductsState s = state();
    // Stops the next page from being asked for twice, or past the end: at page 3 of 3 nothing is
    // sent. A reset passes even while another load is out, because the filters may have changed
    // since.
    if (!reset && (s.loading || s.page >= s.lastPage)) co_return;
    PosListOptions options;
    options.page = reset ? 1 : s.page + 1;
    options.inStockOnly = s.inStockOnly;
    options.search = s.search;
    // Numbers the loads so that only the newest may write. If a search for "a" takes number 1 and
    // one for "ab" takes 2, a late answer to the first finds loadSeq_ at 2 and is dropped.
    const int seq = ++loadSeq_;
    s.loading = true;
    s.error.reset();
    setState(s);
    const StateGuard guard = this->guard();
    PosProductRepository& repo = ref().read(posProductRepositoryProvider);
    auto task = repo.list(shopId, options);
    const ApiResult<PosProductPage> result = co_await std::move(task);
    if (!guard.current() || seq != loadSeq_) co_return;
    // Read again after the wait: writing back the copy from before it would undo whatever changed
    // in the meantime.
    PosProductsState next = state();
    next.loading = false;
    if (const PosProductPage* page = result.dataIf()) {
        if (reset)
            next.items = page->items;
        else
            next.items += page->items;
        next.page = page->page;
        next.lastPage = page->lastPage;
        next.total = page->total;
        next.error.reset();
    } else {
        // Items and page number stay as they were, so the next load without reset asks for the
        // same page again.
        next.error = result.failure().message;
    }
    setState(std::move(next));
}

void PosProductsController::setSearch(const QString& text) {
    // Texts that differ only in outer spaces count as the same search: going from "milk" to "milk
    // " neither reloads nor changes the stored text.
    if (text.trimmed() == state().search.trimmed()) return;
    PosProductsState s = state();
    s.search = text;
    setState(std::move(s));
    spawn(load(true));
}

void PosProductsController::toggleInStock() {
    PosProductsState s = state();
    s.inStockOnly = !s.inStockOnly;
    // The state must be set before the load is spawned, since load takes the filter from it.
    setState(std::move(s));
    spawn(load(true));
}

// The callback ignores its optional id, so a stock move of any product drops the whole list.
void addSalesLedgerReloads(LedgerReloads& reloads) {
    // The list shows stock: it loads again after every stock move, whoever made it.
    reloads.add(LedgerChange::stockMoved,
                [](const ReloadTarget& target, std::optional<qint64>) { target.invalidate(posProductsProvider); });
}

const FutureProviderFamily<QList<ClientProductStat>, qint64> clientProductStatsProvider(
    AutoDispose, [](Ref ref, qint64 clientId) -> QCoro::Task<ApiResult<QList<ClientProductStat>>> {
        // Watched, so a change of shop fetches the client's statistics again; the repository is
        // only read.
        const qint64 shopId = ref.watch(salesShopIdProvider);
        PosProductRepository& repo = ref.read(posProductRepositoryProvider);
        co_return co_await repo.clientStats(shopId, clientId);
    });

// Takes the first five products the client has bought at least once, in the order of the
// statistics, and fetches them as full products. A failure at either request gives an empty list
// instead of an error.
const FutureProviderFamily<QList<PosProduct>, qint64> clientFrequentProductsProvider(
    AutoDispose, [](Ref ref, qint64 clientId) -> QCoro::Task<ApiResult<QList<PosProduct>>> {
        const qint64 shopId = ref.watch(salesShopIdProvider);
        const ApiResult<QList<ClientProductStat>> stats = co_await ref.future(clientProductStatsProvider(clientId));
        // The provider may have been disposed during the wait, and ref is used again further down,
        // so that is checked first.
        if (stats.isFailure() || !ref.mounted()) co_return QList<PosProduct>{};
        QList<qint64> ids;
        for (const ClientProductStat& s : stats.data())
            if (s.timesBought > 0 && ids.size() < 5) ids << s.productId;
        if (ids.isEmpty()) co_return QList<PosProduct>{};
        PosListOptions options;
        options.ids = ids;
        // Well above the five ids at most asked for, so that one page is enough.
        options.perPage = 100;
        PosProductRepository& repo = ref.read(posProductRepositoryProvider);
        const ApiResult<PosProductPage> page = co_await repo.list(shopId, options);
        QList<PosProduct> out;
        if (page.isFailure()) co_return out;
        // Puts the products back in the order of the statistics, whatever order the page came in:
        // for ids 7, 3 and a page holding 3, 7 the result is 7, 3. An id that the page lacks is
        // skipped.
        for (qint64 id : ids)
            for (const PosProduct& p : page.data().items)
                if (p.id == id) {
                    out << p;
                    break;
                }
        co_return out;
    });

// ---- cart ----

const NotifierProviderFamily<PosCartNotifier, qint64> posCartProvider;

PosCartState PosCartNotifier::build(Ref ref) {
    // A change of shop builds again and so empties the cart, since its products and its sheet
    // belong to the old shop.
    ref.watch(salesShopIdProvider);
    return PosCartState{};
}

void PosCartNotifier::increment(const PosProduct& product) { setQty(product, state().qtyFor(product.id) + 1); }

// Works on the line keyed by the product id alone and builds it anew, taking the tier from the
// cart. A quantity of 0 or less removes the line, and so does NaN, which fails the comparison.
void PosCartNotifier::setQty(const PosProduct& product, double quantity) {
    PosCartState s = state();
    const PosLineKey key(product.id);
    if (quantity > 0) {
        PosCartLine line;
        line.product = product;
        line.quantity = quantity;
        line.wholesale = s.wholesale;
        // The new line starts without a price, so one set by hand must be carried over or each
        // change of quantity would lose it.
        if (const PosCartLine* old = s.lines.find(key)) line.priceOverride = old->priceOverride;
        s.lines.put(key, std::move(line));
    } else {
        s.lines.remove(key);
    }
    s.errorMessage.reset();
    setState(std::move(s));
}

// Changes the quantity of an existing line of any key and never adds one. An unknown key, an
// infinite quantity or NaN, or text that fails the decimal check leaves the cart as it was.
void PosCartNotifier::setLineQuantity(const PosLineKey& key, double quantity) {
    const PosCartLine* line = state().lines.find(key);
    if (!line || !std::isfinite(quantity)) return;
    if (quantity <= 0) {
        removeLine(key);
        return;
    }
    // Fixed notation keeps exponents out of the text: 1.5 becomes "1.500000" and 0.0000001 becomes
    // "0.000000". The check on the next line then decides on the resulting text.
    const QString text = format::tradeInputDecimal(QString::number(quantity, 'f', 6));
    if (!format::requireTradeDecimal(text).isOk()) return;
    PosCartState s = state();
    s.lines.put(key, line->withQuantityDecimal(text));
    s.errorMessage.reset();
    setState(std::move(s));
}

void PosCartNotifier::removeLine(const PosLineKey& key) {
    if (!state().lines.contains(key)) return;
    PosCartState s = state();
    s.lines.remove(key);
    setState(std::move(s));
}

// The fresh state also forgets activeListId, so the next preparation makes a new sheet instead of
// writing over the one just used.
PosCartState PosCartNotifier::clear() {
    setState(PosCartState{});
    return PosCartState{};
}

void PosCartNotifier::setWholesale(bool wholesale) {
    if (state().wholesale == wholesale) return;
    PosCartState s = state();
    PosCartLines lines;
    // The lines are rebuilt in a second container and swapped in after the loop, so the one being
    // walked is not changed. The flag set below gives lines added later the same tier.
    for (const auto& [key, line] : s.lines) lines.put(key, line.atTier(wholesale));
    s.lines = std::move(lines);
    s.wholesale = wholesale;
    setState(std::move(s));
}

// In wholesale mode it prefers the wholesale price for the product's sale unit and currency. If
// the unit, the currency or that price is missing, it falls back to the ordinary sale price, so a
// product without a wholesale price can still be sold.
std::optional<QString> PosCartNotifier::tierPriceFor(const PosProduct& product,
                                                     const ProductTradeCatalog& catalog) const {
    const std::optional<ProductUnitOption> unit = catalog.saleUnitFor(product);
    const std::optional<qint64> currency = catalog.saleCurrencyFor(product);
    if (state().wholesale && unit && currency)
        if (std::optional<QString> price = catalog.priceFor(unit->id, *currency, u"wholesale")) return price;
    return catalog.salePriceFor(product);
}

// Puts a line with a chosen unit, currency and price into the cart. It returns the error text on
// refusal and nullopt on success. All checks come before the state is touched, so a refused
// selection leaves the cart, including the line to be replaced, unchanged.
std::optional<QString> PosCartNotifier::selectTrade(const PosProduct& product, const ProductTradeSelection& selection,
                                                    const ProductTradeCatalog& catalog,
                                                    std::optional<PosLineKey> replacingKey) {
    if (!catalog.unitsCurrenciesV1) return u"Capability not enabled"_s;
    for (const QString& text : {selection.quantityText, selection.unitPriceText})
        if (const format::DecimalResult r = format::requireTradeDecimal(text); !r.isOk()) return r.error();
    PosCartState s = state();
    PosCartLine line;
    line.product = product;
    line.quantity = selection.quantityText.toDouble();
    line.unitOption = selection.unitOption;
    line.currencyId = selection.currencyId;
    // The texts are kept beside the double so that the entered decimals do not depend on binary
    // rounding.
    line.quantityText = selection.quantityText;
    line.unitPriceText = selection.unitPriceText;
    if (catalog.currencies.contains(selection.currencyId))
        line.currencyCode = catalog.currencies.value(selection.currencyId);
    // All three prices are stored on the line because setWholesale has no catalog at hand when it
    // switches the tier.
    line.creditPriceText = catalog.priceFor(selection.unitOption.id, selection.currencyId, u"credit");
    line.salePriceText = catalog.priceFor(selection.unitOption.id, selection.currencyId, u"sale");
    line.wholesalePriceText = catalog.priceFor(selection.unitOption.id, selection.currencyId, u"wholesale");
    line.wholesale = s.wholesale;
    // The removal must come first: if the new line has the same key as the old one, removing
    // afterwards would delete the line just put in. With a different key, it keeps the old line
    // from staying beside the new one.
    if (replacingKey) s.lines.remove(*replacingKey);
    s.lines.put(line.lineKey(), line);
    s.errorMessage.reset();
    setState(std::move(s));
    return std::nullopt;
}

// Adds the product with quantity "1" in its default unit and currency at the price of the cart's
// tier. It returns false, with the cart unchanged, as soon as one of these is missing.
bool PosCartNotifier::addDefaultTrade(const PosProduct& product, const ProductTradeCatalog& catalog) {
    if (!catalog.unitsCurrenciesV1) return false;
    const std::optional<ProductUnitOption> unit = catalog.saleUnitFor(product);
    const std::optional<qint64> currency = catalog.saleCurrencyFor(product);
    if (!unit || !currency) return false;
    const std::optional<QString> price = tierPriceFor(product, catalog);
    if (!price) return false;
    // Brought to input form here because selectTrade checks the text as it is given.
    const QString text = format::tradeInputDecimal(*price);
    if (!format::requireTradeDecimal(text).isOk()) return false;
    // selectTrade returns an error text or nothing, so an empty result means the line was added.
    return !selectTrade(product, ProductTradeSelection{*unit, *currency, u"1"_s, text}, catalog);
}

// Returns the price the line had before, which callers pass back in to undo the change. Nullopt
// means that nothing was changed and there is nothing to undo.
std::optional<double> PosCartNotifier::setLinePrice(const PosLineKey& key, double price) {
    const PosCartLine* line = state().lines.find(key);
    // The check after this one catches what passes here but rounds away: 0.004 on a line with two
    // decimals becomes 0 and is refused too.
    if (!line || !std::isfinite(price) || price <= 0) return std::nullopt;
    // A price too small for the line's decimals would go out as 0.
    if (roundTo(price, line->priceDecimals()) <= 0) return std::nullopt;
    // Taken before setState, which replaces the state that line points into.
    const double previous = line->unitPrice();
    PosCartState s = state();
    s.lines.put(key, line->copyWith(price));
    setState(std::move(s));
    return previous;
}

// Swaps newer product data into the cart's lines and keeps their keys, quantities and prices set
// by hand. Products that are not in the given list keep the data they have.
void PosCartNotifier::refreshProducts(const QList<PosProduct>& products) {
    if (state().lines.isEmpty()) return;
    QHash<qint64, const PosProduct*> byId;
    // The map holds pointers into products, which is fine because it does not outlive this call.
    // If an id occurs twice, the last one wins.
    for (const PosProduct& p : products) byId.insert(p.id, &p);
    PosCartState s = state();
    PosCartLines lines;
    bool changed = false;
    for (const auto& [key, line] : s.lines) {
        const PosProduct* fresh = byId.value(line.product.id);
        if (fresh && !(*fresh == line.product)) {
            PosCartLine updated = line;
            updated.product = *fresh;
            lines.put(key, std::move(updated));
            changed = true;
        } else {
            lines.put(key, line);
        }
    }
    // Without a real difference the state is not set, so listeners are not woken for nothing.
    if (!changed) return;
    s.lines = std::move(lines);
    setState(std::move(s));
}

// ---- sale preparation ----

namespace {

QString posFailureText(const ApiFailure& f) {
    return f.message + (f.statusCode ? u" (status "_s + QString::number(*f.statusCode) + u')' : QString());
}

// The code a failed preparation leaves in the cart's state.
QString posPreparationCode(SalePreparationResult result) {
    switch (result) {
    case SalePreparationResult::unitStale: return u"unit_stale"_s;
    case SalePreparationResult::offline: return u"offline"_s;
    // Only failures are passed in, so in practice this branch stands for a plain failed.
    default: return u"prepare_failed"_s;
    }
}

}  // namespace

// Sends the whole cart to the sheet in one batch and returns the sheet's items. For a cart without
// structured lines these are the ones built locally; otherwise they are fetched back from the
// server in a second request.
QCoro::Task<ApiResult<QList<SalesCalcItem>>> PosCartNotifier::syncLines(qint64 shopId, qint64 listId) {
    // A copy, so the lines sent and the later choice by hasStructuredLines rest on the same cart
    // even if it is edited during the wait.
    const PosCartState cart = state();
    CartSheet sheet = cartSheet(cart);
    SalesCalcRepository& repo = ref().read(salesCalcRepositoryProvider);
    auto sync = repo.batchSync(shopId, listId, std::move(sheet.lines), sheet.priceTier);
    const ApiResult<Unit> sent = co_await std::move(sync);
    if (sent.isFailure()) co_return sent.failure();
    if (!cart.hasStructuredLines()) co_return sheet.items;
    co_return co_await repo.getItems(shopId, listId);
}

// Same as prepareSale but without the result code: the caller sees only whether there are
// arguments. After a failed request the reason is still in the cart's errorMessage.
QCoro::Task<std::optional<SalesCalcSaveDebtArgs>> PosCartNotifier::prepareSaleArgs(qint64 shopId,
                                                                                   std::optional<qint64> clientId,
                                                                                   std::optional<QString> clientName,
                                                                                   std::optional<QString> clientPhone) {
    SalePreparation prepared = co_await prepareSale(shopId, clientId, std::move(clientName), std::move(clientPhone));
    co_return std::move(prepared.args);
}

// Gets a sheet, syncs the cart to it and returns the arguments for the sale. A sheet from an
// earlier preparation is used again, so repeated tries do not pile up sheets on the server.
QCoro::Task<SalePreparation> PosCartNotifier::prepareSale(qint64 shopId, std::optional<qint64> clientId,
                                                          std::optional<QString> clientName,
                                                          std::optional<QString> clientPhone) {
    // The flag set below works as a lock: a second call while the first is out returns a default
    // SalePreparation and sends nothing.
    if (state().preparing || state().lines.isEmpty()) co_return SalePreparation{};
    {
        PosCartState s = state();
        s.preparing = true;
        s.errorMessage.reset();
        setState(std::move(s));
    }
    // Checked after each wait. Once it is no longer current, the coroutine leaves with a default
    // SalePreparation and writes nothing to the state.
    const StateGuard guard = this->guard();
    SalesCalcRepository& repo = ref().read(salesCalcRepositoryProvider);
    const std::optional<qint64> reused = state().activeListId;

    std::optional<ApiFailure> failure;
    qint64 listId = 0;
    std::optional<QList<SalesCalcItem>> items;
    if (reused) {
        listId = *reused;
    } else {
        const ApiResult<SalesCalcList> created = co_await repo.createList(shopId);
        if (!guard.current()) co_return SalePreparation{};
        if (created.isFailure())
            failure = created.failure();
        else
            listId = created.data().id;
    }
    if (!failure) {
        ApiResult<QList<SalesCalcItem>> synced = co_await syncLines(shopId, listId);
        if (!guard.current()) co_return SalePreparation{};
        // Stays empty when the failure carries no status, so a lost connection does not count as a
        // missing sheet and makes no new one.
        const std::optional<int> status = synced.isFailure() ? synced.failure().statusCode : std::nullopt;
        if (synced.isFailure() && reused && (status == 404 || status == 410)) {
            // The reused sheet is gone on the server: one more try on a new one.
            const ApiResult<SalesCalcList> created = co_await repo.createList(shopId);
            if (!guard.current()) co_return SalePreparation{};
            if (created.isFailure()) {
                failure = created.failure();
            } else {
                listId = created.data().id;
                // Overwrites the first answer, so the code below judges only the second try. There
                // is no third: a 404 on a sheet just created is a plain failure.
                synced = co_await syncLines(shopId, listId);
                if (!guard.current()) co_return SalePreparation{};
            }
        }
        if (!failure) {
            if (synced.isFailure())
                failure = synced.failure();
            else
                items = synced.takeData();
        }
    }

    // Read again because the cart may have been edited during the requests; the older copy would
    // undo those edits.
    PosCartState s = state();
    s.preparing = false;
    if (failure) {
        qDebug().noquote() << u"POS prepareSaleArgs failure: "_s + posFailureText(*failure);
        // Status 409 is looked at first, whatever the kind of failure, and leaves "unit_stale".
        // Network errors and timeouts leave "offline", and the rest "prepare_failed".
        const SalePreparationResult result =
            failure->statusCode == 409 ? SalePreparationResult::unitStale
            : failure->kind == ApiFailureKind::network || failure->kind == ApiFailureKind::timeout
                ? SalePreparationResult::offline
                : SalePreparationResult::failed;
        s.errorMessage = posPreparationCode(result);
        setState(std::move(s));
        co_return SalePreparation{result, std::nullopt};
    }
    // Stored only on success: after a failure activeListId stays as it was, and the next
    // preparation starts from there.
    s.activeListId = listId;
    const double total = s.total();
    setState(std::move(s));
    co_return SalePreparation{SalePreparationResult::ready,
                              SalesCalcSaveDebtArgs{listId, *items, total, clientId, clientName, clientPhone}};
}

// Sends the cart's present prices to a sheet that is already prepared. Unlike prepareSale it
// leaves the cart's state alone, so undoing a price change is up to the caller.
QCoro::Task<std::optional<QList<SalesCalcItem>>> PosCartNotifier::resyncPrices(qint64 shopId, qint64 listId) {
    const ApiResult<QList<SalesCalcItem>> synced = co_await syncLines(shopId, listId);
    if (synced.isFailure()) {
        qDebug().noquote() << u"POS resyncPrices failure: "_s + posFailureText(synced.failure());
        co_return std::nullopt;
    }
    co_return synced.data();
}

// ---- prices changed on a prepared sheet ----

QCoro::Task<std::optional<SaleResync>> resyncSale(ProviderContainer& container, qint64 cartKey, qint64 listId) {
    PosCartNotifier& cart = container.notifier(posCartProvider(cartKey));
    auto resync = cart.resyncPrices(container.read(salesShopIdProvider), listId);
    const std::optional<QList<SalesCalcItem>> items = co_await std::move(resync);
    if (!items) co_return std::nullopt;
    // Read after the wait, so the total includes what changed in the cart meanwhile.
    co_return SaleResync{*items, container.read(posCartProvider(cartKey)).total()};
}

// Sets the price in the cart first, then sends it to the sheet, and takes it back if that fails:
// from 100 to 80 with a failed sync, the line is at 100 again. The catalog comes last, and its
// failure is only reported, since the sheet already has the new price.
QCoro::Task<SalePriceOutcome> setSalePrice(ProviderContainer& container, qint64 cartKey, qint64 listId,
                                           qint64 productId, double price, bool updateCatalog) {
    PosCartNotifier& cart = container.notifier(posCartProvider(cartKey));
    // Finds only the line keyed by the product id alone; without one, setLinePrice returns nothing
    // and the outcome is empty.
    const PosLineKey key(productId);
    const std::optional<double> previous = cart.setLinePrice(key, price);
    if (!previous) co_return SalePriceOutcome{};
    std::optional<SaleResync> resync = co_await resyncSale(container, cartKey, listId);
    if (!resync) {
        container.notifier(posCartProvider(cartKey)).setLinePrice(key, *previous);
        co_return SalePriceOutcome{};
    }
    bool catalogFailed = false;
    if (updateCatalog) catalogFailed = !co_await updateProductPrice(container, productId, price);
    // The total as it stands once everything settled.
    resync->total = container.read(posCartProvider(cartKey)).total();
    co_return SalePriceOutcome{std::move(resync), catalogFailed};
}

// Works out a discounted price for each line, puts these in the cart and syncs the sheet once for
// all of them. If the sync fails, the old prices go back. The percent test is written as a
// negation so that NaN is refused as well.
QCoro::Task<SaleDiscountOutcome> discountSale(ProviderContainer& container, qint64 cartKey, qint64 listId,
                                              QList<SaleDiscountLine> lines, std::optional<double> amount,
                                              std::optional<double> percent) {
    // A full discount would price every line at 0: refused before anything changes.
    if (percent && !(*percent < 100)) co_return SaleDiscountOutcome{SaleDiscountResult::invalid, std::nullopt};
    const std::optional<LinePrices> prices = discountedLinePrices(lines, amount, percent);
    if (!prices) co_return SaleDiscountOutcome{SaleDiscountResult::invalid, std::nullopt};
    PosCartNotifier& cart = container.notifier(posCartProvider(cartKey));
    // Holds only the lines whose price was really changed, with their old prices. Lines that
    // setLinePrice refused are left out and so are not touched by the undo.
    LinePrices before;
    for (const auto& [key, price] : *prices)
        if (const std::optional<double> was = cart.setLinePrice(key, price)) before.push_back({key, *was});
    std::optional<SaleResync> resync = co_await resyncSale(container, cartKey, listId);
    if (!resync) {
        PosCartNotifier& again = container.notifier(posCartProvider(cartKey));
        for (const auto& [key, price] : before) again.setLinePrice(key, price);
        co_return SaleDiscountOutcome{SaleDiscountResult::failed, std::nullopt};
    }
    co_return SaleDiscountOutcome{SaleDiscountResult::applied, std::move(resync)};
}

// Returns true once the service has saved the price. The product list reloads on its own after
// that, and a failure there does not change the answer.
QCoro::Task<bool> updateProductPrice(ProviderContainer& container, qint64 productId, double price) {
    PosProductRepository& repository = container.read(posProductRepositoryProvider);
    auto updating = repository.updatePrice(productId, price);
    const ApiResult<std::shared_ptr<const Json>> updated = co_await std::move(updating);
    if (updated.isFailure()) co_return false;
    spawn(container.notifier(posProductsProvider).load());
    co_return true;
}

// ---- recording a sale ----

namespace {

// Statuses after which the service surely did not record the sale.
bool saleDefiniteStatus(std::optional<int> status) {
    // Without a status there was no answer to go by, so the result is false. Server errors such as
    // 500 are left out because the sale may have been stored before they occurred.
    static const QList<int> definite{400, 401, 403, 404, 409, 422, 429};
    return status && definite.contains(*status);
}

// What a recorded sale changed: the client's debt and balance, and the stock it took.
void reloadAfterSale(ProviderContainer& container, std::optional<qint64> clientId) {
    invalidateAfterClientTransaction(container, clientId);
    invalidateAfterStockMove(container);
}

}  // namespace

bool saleAnswerMayBeLost(const ApiFailure& failure) { return failure.uncertain; }

// Picks the sheet copy, keeps a note of the sale, sends it, and then settles the note. A recorded
// or refused sale removes the note; an uncertain one leaves it for a retry or for
// checkUncertainSale.
QCoro::Task<SaleOutcome> recordSale(ProviderContainer& container, SalePlan plan) {
    const qint64 shopId = container.read(salesShopIdProvider);
    SalesCalcRepository& calc = container.read(salesCalcRepositoryProvider);
    SaleDebtRepository& debts = container.read(saleDebtRepositoryProvider);
    LocalStorage& store = container.read(localStorageProvider);

    // The sale goes against a copy, so that the live sheet stays editable; a retry goes against
    // the copy of the attempt it retries, which the service answers with its first sale.
    std::optional<qint64> sheet;
    if (plan.sheetCopy) {
        sheet = plan.sheetCopy;
    } else if (plan.listId) {
        auto cloning = calc.cloneList(shopId, *plan.listId);
        const ApiResult<qint64> copy = co_await std::move(cloning);
        if (copy.isFailure()) {
            qDebug().noquote() << "Checkout clone failure:" << copy.failure().message;
            // Nothing has been sent or noted yet, so there is no note to remove and the sale can
            // simply be started again.
            co_return SaleOutcome{SaleResult::cloneFailed, std::nullopt, std::nullopt, copy.failure()};
        }
        sheet = copy.data();
    }

    // Kept before the request leaves: a program that dies while it is out still knows of it.
    if (sheet) {
        // Made only when there is a sheet copy, because its id is what the note is later found and
        // removed by.
        UncertainSale kept{
            shopId,
            sheet,
            plan.listId,
            plan.clientId,
            plan.clientName,
            plan.currencyId,
            plan.structured ? plan.payments.value_or(QList<CurrencyCheckout>{}) : QList<CurrencyCheckout>{},
            plan.baseAmount,
            plan.totalText,
            container.clock().now()};
        auto keeping = keepUncertainSale(store, kept);
        // Must be finished before the request below is sent, or a crash in between could leave a
        // sale that nothing here remembers.
        co_await std::move(keeping);
    }

    SaleDebtRequest request;
    request.shopId = shopId;
    request.clientId = plan.clientId;
    request.currencyId = plan.currencyId;
    request.baseAmount = plan.baseAmount;
    request.description = plan.description;
    request.deadline = plan.deadline;
    request.paymentType = plan.paymentType;
    request.listId = sheet;
    if (plan.structured)
        request.currencies = plan.payments.value_or(QList<CurrencyCheckout>{});
    else
        request.paidAmount = plan.paidAmount;
    auto sending = debts.addDebtFromCalculator(request);
    const ApiResult<qint64> result = co_await std::move(sending);

    if (result.isSuccess()) {
        if (sheet) forgetUncertainSale(store, shopId, *sheet);
        if (plan.listId && plan.clientId) {
            // The client goes on the live sheet, not the copy. This is an extra: it runs by
            // itself, and a failure is logged without changing the recorded sale.
            auto assigning = calc.setListClient(shopId, *plan.listId, *plan.clientId);
            spawn(std::move(assigning), nullptr, [](const ApiResult<Unit>& r) {
                if (r.isFailure()) qDebug().noquote() << "setListClient failure:" << r.failure().message;
            });
        }
        reloadAfterSale(container, plan.clientId);
        co_return SaleOutcome{SaleResult::recorded, result.data(), plan.structured ? sheet : std::nullopt,
                              std::nullopt};
    }

    // Some cases: a 422 on a first try is refused, but after an uncertain attempt it stays
    // uncertain. A 500 leaves a structured sale uncertain, while a simple one is refused unless
    // the failure itself is marked uncertain.
    const ApiFailure& failure = result.failure();
    // After an uncertain attempt even a refusal proves nothing: the first may have gone through.
    const bool definite = !plan.wasUncertain && saleDefiniteStatus(failure.statusCode);
    // A structured sale stays uncertain after any failure that is not definite; a simple one
    // only when its answer may have been lost on the way back.
    const bool uncertain = !definite && (plan.structured || plan.wasUncertain || saleAnswerMayBeLost(failure));
    if (!uncertain) {
        if (sheet) forgetUncertainSale(store, shopId, *sheet);
        co_return SaleOutcome{SaleResult::refused, std::nullopt, std::nullopt, failure};
    }
    qDebug().noquote() << "Checkout uncertain: shop" << shopId << "sheet copy"
                       << (sheet ? QString::number(*sheet) : u"none"_s);
    // The copy's id goes back to the caller, who can retry with it as sheetCopy so that no second
    // clone is made.
    co_return SaleOutcome{SaleResult::uncertain, std::nullopt, sheet, failure};
}

// ---- uncertain sales left from before ----

const NotifierProvider<UncertainSalesNotifier> uncertainSalesProvider;

QList<UncertainSale> UncertainSalesNotifier::build(Ref ref) {
    const qint64 shopId = ref.watch(salesShopIdProvider);
    // The store is read once per build and not watched, so removals from it show here only through
    // drop or a new build.
    return readUncertainSales(ref.read(localStorageProvider), shopId);
}

// Changes only the list in memory; callers remove the stored note themselves. Entries without a
// sheet copy never match and stay.
void UncertainSalesNotifier::drop(qint64 sheetCopy) {
    QList<UncertainSale> next = state();
    next.removeIf([sheetCopy](const UncertainSale& s) { return s.sheetCopy == sheetCopy; });
    setState(std::move(next));
}

// Removes the note from the store and from the shown list; doing only one would leave the entry on
// screen or bring it back at the next build.
void forgetUncertainSaleEntry(ProviderContainer& container, const UncertainSale& sale) {
    if (!sale.sheetCopy) return;
    qDebug().noquote() << "Uncertain sale forgotten: shop" << sale.shopId << "sheet copy" << *sale.sheetCopy;
    forgetUncertainSale(container.read(localStorageProvider), sale.shopId, *sale.sheetCopy);
    container.notifier(uncertainSalesProvider).drop(*sale.sheetCopy);
}

// Finds out whether a sale went through by looking for its sheet copy among the shop's lists. If
// the request fails or the copy is not listed, the note stays, since nothing has been proved. The
// sale is taken by value because it is still needed after the wait.
QCoro::Task<UncertainCheck> checkUncertainSale(ProviderContainer& container, UncertainSale sale) {
    if (!sale.sheetCopy) co_return UncertainCheck{UncertainCheckResult::unknown, std::nullopt, std::nullopt};
    auto listing = container.read(salesCalcRepositoryProvider).getLists(sale.shopId, 0);
    const ApiResult<QList<SalesCalcList>> lists = co_await std::move(listing);
    if (lists.isFailure()) co_return UncertainCheck{UncertainCheckResult::failed, std::nullopt, lists.failure()};
    const auto copy = std::find_if(lists.data().begin(), lists.data().end(),
                                   [&](const SalesCalcList& l) { return l.id == *sale.sheetCopy; });
    if (copy == lists.data().end()) co_return UncertainCheck{UncertainCheckResult::unknown, std::nullopt, std::nullopt};
    // From here on the outcome is known, recorded or not, so the note can go in both cases.
    forgetUncertainSale(container.read(localStorageProvider), sale.shopId, *sale.sheetCopy);
    container.notifier(uncertainSalesProvider).drop(*sale.sheetCopy);
    if (!copy->lastSale) co_return UncertainCheck{UncertainCheckResult::notRecorded, std::nullopt, std::nullopt};
    // recordSale returned without reloading when the sale was uncertain, so the client's figures
    // and the stock are refreshed now.
    reloadAfterSale(container, sale.clientId);
    co_return UncertainCheck{UncertainCheckResult::recorded, copy->lastSale->debtId, std::nullopt};
}

// ---- a recorded sale corrected ----

QCoro::Task<ApiResult<Unit>> saveSaleEdit(ProviderContainer& container, SaleEditDraft draft,
                                          std::optional<qint64> clientId) {
    auto saving = container.read(saleDebtRepositoryProvider).updateSale(std::move(draft));
    ApiResult<Unit> saved = co_await std::move(saving);
    // Only a saved edit can have changed the debt or the stock, so a failure reloads nothing and
    // is handed back to the caller as it is.
    if (saved.isSuccess()) reloadAfterSale(container, clientId);
    co_return saved;
}

QCoro::Task<ApiResult<std::optional<TelegramDelivery>>> resendSaleTelegram(ProviderContainer& container, qint64 debtId,
                                                                           qint64 shopId) {
    // Changes nothing held locally, so nothing is reloaded, and the service's answer or failure is
    // passed on untouched.
    auto sending = container.read(saleDebtRepositoryProvider).resendTelegram(debtId, shopId);
    co_return co_await std::move(sending);
}

}  // namespace sales
