/*
 * Keeps the warehouse's list query and price columns, loads its products, catalogs and folders,
 * and sends its writes. The query notifier and the selected shop feed the product page loader, so
 * a changed filter or shop leads to a new page. Loaders watch what they depend on and only read
 * the repositories. The write functions run as coroutines on the container: they send the request,
 * turn the answer into an outcome, and where they reload, invalidate the affected loaders after
 * the answer has arrived. Product edits without a screen parameter reload nothing here and leave
 * the returned value to the caller.
 */
#include "features/sklad/sklad_controller.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "features/sklad/data/sklad_repository.h"

#include <algorithm>
#include <type_traits>

using namespace Qt::StringLiterals;

namespace {
// Watches through a selector, so whoever calls this depends on the shop's id and not on the whole
// selected-shop value. Empty means no shop is selected, and each loader below settles that case
// before it touches a repository.
std::optional<qint64> skladShopId(const Ref& ref) { return ref.watch(selectedShopProvider.select(&selectedShopId)); }
}  // namespace

SkladQuery SkladQueryController::build(Ref ref) {
    // The id itself is not needed. The call registers the dependency that makes the query rebuild
    // to its defaults when the shop changes; without it a folder id from one shop would stay as a
    // filter in the next.
    skladShopId(ref);
    return {};
}

void SkladQueryController::setSearch(const QString& text) {
    SkladQuery next = state();
    next.search = text.trimmed();
    // A new search gives a different result list, so the old page number means nothing in it. The
    // folder and stock filters go back to page 1 for the same reason.
    next.page = 1;
    setState(std::move(next));
}

void SkladQueryController::selectFolder(std::optional<qint64> folderId) {
    SkladQuery next = state();
    // Works as a toggle: with folder 7 selected, passing 7 clears the filter and passing 9
    // switches to 9. Passing an empty value clears it in either case, which removeProductFolder
    // relies on.
    next.folderId = folderId == next.folderId ? std::nullopt : folderId;
    next.page = 1;
    setState(std::move(next));
}

void SkladQueryController::toggleInStock() {
    SkladQuery next = state();
    next.inStockOnly = !next.inStockOnly;
    // The two stock filters exclude each other, so switching either one also clears the other.
    // Both may be off, which shows products whatever their stock.
    next.outOfStock = false;
    next.page = 1;
    setState(std::move(next));
}

void SkladQueryController::toggleOutOfStock() {
    SkladQuery next = state();
    next.outOfStock = !next.outOfStock;
    next.inStockOnly = false;
    next.page = 1;
    setState(std::move(next));
}

void SkladQueryController::setSort(SkladSort sort) {
    SkladQuery next = state();
    // The page stays as it is, unlike with the filters: the order is not part of the request, so
    // the same products remain on the page.
    next.sort = sort;
    setState(std::move(next));
}

void SkladQueryController::setPage(int page) {
    SkladQuery next = state();
    // Stored as given, with no bounds applied here; pages count from 1, and the caller picks one
    // that exists.
    next.page = page;
    setState(std::move(next));
}

void SkladQueryController::clearFilters() {
    // Starts from a fresh query, so the search, folder, stock filters and page all fall back to
    // their defaults and a field added later is reset too. Only the sort is carried over.
    SkladQuery next;
    next.sort = state().sort;
    setState(std::move(next));
}

// Takes nothing from the Ref, so the chosen columns do not depend on the shop and outlast a change
// of it.
SkladColumns SkladPriceColumns::build(Ref) { return {}; }

void SkladPriceColumns::toggleRetail() {
    SkladColumns next = state();
    // Refuses to hide the last column: with retail on and wholesale off the call does nothing.
    // With both on, retail goes off and wholesale remains. toggleWholesale mirrors this, so from
    // the default state wholesale must be shown before retail can be hidden.
    if (next.retail && !next.wholesale) return;
    next.retail = !next.retail;
    setState(next);
}

void SkladPriceColumns::toggleWholesale() {
    SkladColumns next = state();
    if (next.wholesale && !next.retail) return;
    next.wholesale = !next.wholesale;
    setState(next);
}

const NotifierProvider<SkladQueryController> skladQueryProvider;
const NotifierProvider<SkladPriceColumns> skladPriceColumnsProvider;

const FutureProvider<SkladProductPage> skladProductsProvider(AutoDispose,
                                                             [](Ref ref) -> QCoro::Task<ApiResult<SkladProductPage>> {
                                                                 const std::optional<qint64> shopId = skladShopId(ref);
                                                                 // Watched before the early return below, so the
                                                                 // dependency on the query is registered even while
                                                                 // no shop is selected.
                                                                 const SkladQuery query = ref.watch(skladQueryProvider);
                                                                 if (!shopId) co_return SkladProductPage{};
                                                                 // Carries the filters and the page but not the sort,
                                                                 // which is applied on the client. A new filter in
                                                                 // SkladQuery has to be copied here as well, or it
                                                                 // will change the state without changing the
                                                                 // request.
                                                                 SkladListOptions options;
                                                                 options.search = query.search;
                                                                 options.page = query.page;
                                                                 options.inStockOnly = query.inStockOnly;
                                                                 options.outOfStock = query.outOfStock;
                                                                 options.folderId = query.folderId;
                                                                 SkladRepository& repository =
                                                                     ref.read(skladRepositoryProvider);
                                                                 co_return co_await repository.listProducts(
                                                                     SkladQuery::perPage, *shopId, std::move(options));
                                                             });

const FutureProviderFamily<SkladProduct, qint64> skladProductProvider(
    AutoDispose, [](Ref ref, qint64 productId) -> QCoro::Task<ApiResult<SkladProduct>> {
        const std::optional<qint64> shopId = skladShopId(ref);
        // A single product has no sensible empty value, so a missing shop is reported as notFound,
        // where the list loaders answer with an empty success.
        if (!shopId) co_return ApiFailure{ApiFailureKind::notFound, u"—"_s, {}, {}};
        SkladRepository& repository = ref.read(skladRepositoryProvider);
        co_return co_await repository.getProduct(productId, *shopId);
    });

const FutureProviderFamily<std::optional<ProductTradeCatalog>, qint64> productTradeCatalogProvider(
    AutoDispose, [](Ref ref, qint64 productId) -> QCoro::Task<ApiResult<std::optional<ProductTradeCatalog>>> {
        const std::optional<qint64> shopId = skladShopId(ref);
        // Selects only the owner flag, so changes to other rights do not concern this loader. It
        // is read before the return below, so both the shop and the flag are watched whichever of
        // them is missing.
        const bool owner =
            ref.watch(currentCapabilitiesProvider.select([](const Capabilities& c) { return c.isOwner; }));
        if (!shopId || !owner) co_return std::optional<ProductTradeCatalog>();
        SkladRepository& repository = ref.read(skladRepositoryProvider);
        ApiResult<ProductTradeCatalog> catalog = co_await repository.catalog(*shopId, productId);
        // A failed request and a shop without the units and currencies feature both become a
        // successful empty answer. Pages using this loader therefore cannot tell the two apart;
        // fetchSkladCatalog passes the failure on.
        if (catalog.isFailure() || !catalog.data().unitsCurrenciesV1) co_return std::optional<ProductTradeCatalog>();
        co_return std::optional<ProductTradeCatalog>(catalog.takeData());
    });

// Not declared AutoDispose, unlike the product loaders, so the folder writes below have to
// invalidate it for a change to show.
const FutureProvider<QList<ProductFolder>> productFoldersProvider(
    [](Ref ref) -> QCoro::Task<ApiResult<QList<ProductFolder>>> {
        const std::optional<qint64> shopId = skladShopId(ref);
        if (!shopId) co_return QList<ProductFolder>();
        ProductFolderRepository& repository = ref.read(productFolderRepositoryProvider);
        ApiResult<QList<ProductFolder>> folders = co_await repository.list(*shopId);
        // A failure is turned into an empty list, so an empty answer does not prove that the shop
        // has no folders.
        if (folders.isFailure()) co_return QList<ProductFolder>();
        co_return folders.takeData();
    });

namespace SkladCaps {
bool canViewSklad(const Capabilities& c) { return c.isOwner || c.permissions.viewInventory; }
bool canManageProducts(const Capabilities& c) { return c.isOwner || c.permissions.manageProducts; }
// Wider than canManageProducts: the right to handle supplier deliveries is enough to manage
// folders, though it does not allow managing products.
bool canManageFolders(const Capabilities& c) {
    return c.isOwner || c.permissions.manageProducts || c.permissions.manageSupplierDelivery;
}
// The right to manage stock includes seeing its history, even when the separate history right is
// off.
bool canSeeStockHistory(const Capabilities& c) {
    return c.isOwner || c.permissions.viewStockHistory || c.permissions.manageStock;
}
bool canReceiveGoods(const Capabilities& c) { return c.isOwner || c.permissions.manageSupplierDelivery; }
}  // namespace SkladCaps

// The product page is reloaded in both cases, since a change to one product can alter its row or
// its place under a filter. Without an id the whole family is invalidated, so every loaded single
// product is fetched again.
void invalidateSkladProducts(const ReloadTarget& target, std::optional<qint64> productId) {
    target.invalidate(skladProductsProvider);
    if (productId)
        target.invalidate(skladProductProvider(*productId));
    else
        target.invalidate(skladProductProvider);
}

void addSkladLedgerReloads(LedgerReloads& reloads) {
    // The id comes from the ledger change and may be empty, in which case the whole product family
    // reloads. The folders are not touched by a stock move.
    reloads.add(LedgerChange::stockMoved, [](const ReloadTarget& target, std::optional<qint64> productId) {
        invalidateSkladProducts(target, productId);
    });
}

// ---- the warehouse's writes ----

namespace {

// Turns a repository answer into a write outcome. Value is what the caller gets back and Data is
// what the service sent; with Unit the payload is dropped, which lets a price save that returns a
// whole catalog report a plain done. watchScreen is needed because a null pointer alone could mean
// either a closed screen or a write that has no screen to watch.
template <class Value, class Data>
SkladWriteOutcome<Value> skladWritten(const ApiResult<Data>& sent, const QPointer<QObject>& screen, bool watchScreen) {
    using Outcome = SkladWriteOutcome<Value>;
    // Checked before the failure, so a closed screen wins over a failed request and no error is
    // handed to a screen that has gone.
    if (watchScreen && !screen) return Outcome::of(SkladWriteResult::closed);
    if (sent.isFailure()) return Outcome::failed(SkladWriteResult::failed, sent.failure());
    if constexpr (std::is_same_v<Value, Unit>)
        return Outcome::of(SkladWriteResult::done);
    else
        return Outcome::of(SkladWriteResult::done, Value(sent.data()));
}

// For writes that take no screen. These can end only as done or failed, never as closed.
template <class Value, class Data>
SkladWriteOutcome<Value> skladWritten(const ApiResult<Data>& sent) {
    return skladWritten<Value>(sent, {}, false);
}

}  // namespace

QCoro::Task<ApiResult<SkladProduct>> fetchSkladProduct(ProviderContainer& container, qint64 productId, qint64 shopId) {
    auto reading = container.read(skladRepositoryProvider).getProduct(productId, shopId);
    co_return co_await std::move(reading);
}

QCoro::Task<ApiResult<ProductTradeCatalog>> fetchSkladCatalog(ProviderContainer& container, qint64 shopId,
                                                              qint64 productId) {
    auto reading = container.read(skladRepositoryProvider).catalog(shopId, productId);
    co_return co_await std::move(reading);
}

QCoro::Task<ApiResult<SkladProduct>> lookupSkladProduct(ProviderContainer& container, QString code, qint64 shopId) {
    auto reading = container.read(skladRepositoryProvider).lookupProductByCode(code, shopId);
    co_return co_await std::move(reading);
}

QCoro::Task<ApiResult<StockMovementPage>> fetchStockMovements(ProviderContainer& container, int page, qint64 productId,
                                                              qint64 shopId, QString type) {
    auto reading = container.read(skladRepositoryProvider).listStockMovements(page, productId, shopId, type);
    co_return co_await std::move(reading);
}

QCoro::Task<ApiResult<PriceHistoryPage>> fetchPriceHistory(ProviderContainer& container,
                                                           std::optional<qint64> currencyId, int page, qint64 productId,
                                                           std::optional<QString> type, std::optional<qint64> unitId) {
    auto reading = container.read(skladRepositoryProvider).fetchPriceHistory(currencyId, page, productId, type, unitId);
    co_return co_await std::move(reading);
}

// Creates the product, works out which product the service made, and only then stores the typed
// cost against its id. The parameters other than the container are taken by value because the
// coroutine uses them after it has been suspended. The screen is checked after the create, the
// lookup and the cost step, and once it is gone the function returns without any reload; requests
// already answered keep their effect.
QCoro::Task<SkladCreateOutcome> createSkladProduct(ProviderContainer& container, qint64 shopId, SkladNewProduct made,
                                                   QPointer<QObject> screen) {
    using Outcome = SkladCreateOutcome;
    SkladRepository& repository = container.read(skladRepositoryProvider);
    auto creating = repository.createProduct(made.code, made.currencyId, made.name, made.price, shopId, made.unitId);
    const ApiResult<std::optional<SkladProduct>> created = co_await std::move(creating);
    if (!screen) co_return Outcome::of(SkladCreateResult::closed);
    if (created.isFailure()) co_return Outcome::failed(SkladCreateResult::failed, created.failure());
    std::optional<SkladProduct> product = created.data();
    // A product returned by the create call itself is proof enough. One found through the search
    // below has to be proven by its code.
    bool proven = product.has_value();
    if (!product) {
        SkladListOptions search;
        search.search = made.name;
        // The create succeeded without returning a product, so up to 20 products matching the name
        // are searched for it. A failed search does not fail the creation: product stays empty and
        // the later steps treat it as not proven.
        auto listing = repository.listProducts(20, shopId, search);
        const ApiResult<SkladProductPage> listed = co_await std::move(listing);
        if (!screen) co_return Outcome::of(SkladCreateResult::closed);
        if (listed.isSuccess())
            for (const SkladProduct& p : listed.data().items)
                if (p.name.value_or(QString()).trimmed().toLower() == made.name.toLower()) {
                    // The first product with the same name, ignoring case, is taken. For code
                    // "4601" it counts as proven when its code or its barcode is "4601"; with no
                    // code sent it stays unproven, even if it is the only match.
                    product = p;
                    break;
                }
        // A name is no proof: an older product may carry it. Only the code just sent is.
        if (product)
            proven = !made.code.isEmpty() && (product->code.value_or(QString()).trimmed() == made.code ||
                                              product->barcode.value_or(QString()).trimmed() == made.code);
    }
    // From here the product exists, so later trouble only changes the status to one of the cost
    // results and never to failed.
    SkladCreateResult status = SkladCreateResult::created;
    std::optional<ApiFailure> costFailure;
    // Both parts are required: a cost without a currency is not sent, and the status then stays
    // created.
    if (!made.cost.isEmpty() && made.costCurrencyId) {
        // A cost is written only to a product known to be the new one. Otherwise it could
        // overwrite the cost of an older product with the same name, so the result is costSkipped
        // instead.
        if (product && product->id > 0 && proven) {
            // The cost is stored per unit, so the catalog is read first to find the product's sale
            // unit.
            auto reading = repository.catalog(shopId, product->id);
            const ApiResult<ProductTradeCatalog> catalog = co_await std::move(reading);
            if (catalog.isFailure()) {
                status = SkladCreateResult::costFailed;
                costFailure = catalog.failure();
            } else if (const std::optional<ProductUnitOption> unit = catalog.data().saleUnitFor(*product); !unit) {
                // No request failed here, so costFailure stays empty; that is how the caller
                // recognises a product without a sale unit.
                status = SkladCreateResult::costFailed;
            } else {
                auto saving =
                    repository.savePrice(shopId, product->id, made.cost, *made.costCurrencyId, u"cost"_s, unit->id);
                const ApiResult<ProductTradeCatalog> saved = co_await std::move(saving);
                if (saved.isFailure()) {
                    status = SkladCreateResult::costFailed;
                    costFailure = saved.failure();
                }
            }
            if (!screen) co_return Outcome::of(SkladCreateResult::closed);
        } else {
            status = SkladCreateResult::costSkipped;
        }
    }
    // Reached for created, costSkipped and costFailed alike, because the new product belongs in
    // the lists whether or not its cost was stored. No id is passed, so every loaded product
    // reloads.
    invalidateSkladProducts(container);
    container.invalidate(productFoldersProvider);
    // A match by name alone may be a different, older product, so it is not handed out. The caller
    // gets a stand-alone product with just the typed name and price, which must not be used for
    // further writes by id.
    if (!product || !proven) {
        SkladProduct placeholder;
        placeholder.name = made.name;
        placeholder.price = made.price;
        placeholder.hasQuantity = true;
        product = placeholder;
    }
    co_return Outcome{status, *product, costFailure};
}

QCoro::Task<SkladWriteOutcome<SkladProduct>> saveProductDetails(ProviderContainer& container, qint64 productId,
                                                                ProductDetailsChange change) {
    auto sending = container.read(skladRepositoryProvider).updateProductDetails(productId, std::move(change));
    const ApiResult<SkladProduct> sent = co_await std::move(sending);
    co_return skladWritten<SkladProduct>(sent);
}

QCoro::Task<SkladWriteOutcome<>> saveProductCost(ProviderContainer& container, qint64 shopId, qint64 productId,
                                                 QString amount, qint64 currencyId, qint64 unitId) {
    auto sending =
        container.read(skladRepositoryProvider).savePrice(shopId, productId, amount, currencyId, u"cost"_s, unitId);
    const ApiResult<ProductTradeCatalog> sent = co_await std::move(sending);
    // The service answers with the updated catalog, but the caller learns only whether the save
    // succeeded. To show the new cost it has to load the catalog again.
    co_return skladWritten<Unit>(sent);
}

QCoro::Task<SkladWriteOutcome<SkladProduct>> setProductVisibility(ProviderContainer& container, qint64 productId,
                                                                  bool visible) {
    auto sending = container.read(skladRepositoryProvider).toggleProductVisibility(visible, productId);
    const ApiResult<SkladProduct> sent = co_await std::move(sending);
    co_return skladWritten<SkladProduct>(sent);
}

QCoro::Task<SkladWriteOutcome<SkladProduct>> saveClientDisplay(ProviderContainer& container, qint64 productId,
                                                               ClientDisplayChange change) {
    auto sending = container.read(skladRepositoryProvider).updateClientDisplaySettings(productId, change);
    const ApiResult<SkladProduct> sent = co_await std::move(sending);
    co_return skladWritten<SkladProduct>(sent);
}

// The screen is looked at only after the answer, so closing it does not cancel the deletion.
QCoro::Task<SkladWriteOutcome<>> deleteSkladProduct(ProviderContainer& container, qint64 productId,
                                                    QPointer<QObject> screen) {
    auto sending = container.read(skladRepositoryProvider).deleteProduct(productId);
    const ApiResult<Unit> sent = co_await std::move(sending);
    SkladWriteOutcome<> outcome = skladWritten<Unit>(sent, screen, true);
    if (outcome.status == SkladWriteResult::done) {
        invalidateSkladProducts(container);
        container.invalidate(productFoldersProvider);
    }
    co_return outcome;
}

QCoro::Task<SkladWriteOutcome<QList<qint64>>> syncProductFolders(ProviderContainer& container, qint64 shopId,
                                                                 qint64 productId, QList<qint64> folderIds,
                                                                 QPointer<QObject> screen) {
    auto sending = container.read(productFolderRepositoryProvider).syncProduct(shopId, productId, folderIds);
    const ApiResult<QList<qint64>> sent = co_await std::move(sending);
    // The outcome carries the folder ids from the answer, which the caller should show in place of
    // the ids it sent.
    SkladWriteOutcome<QList<qint64>> outcome = skladWritten<QList<qint64>>(sent, screen, true);
    if (outcome.status == SkladWriteResult::done) {
        container.invalidate(productFoldersProvider);
        // The product page may be filtered by folder, so changed membership can add or remove
        // rows. The single-product loader is not invalidated here.
        container.invalidate(skladProductsProvider);
    }
    co_return outcome;
}

QCoro::Task<SkladWriteOutcome<ProductFolder>> addProductFolder(ProviderContainer& container, qint64 shopId,
                                                               QString name, QPointer<QObject> screen) {
    auto sending = container.read(productFolderRepositoryProvider).create(shopId, name);
    const ApiResult<ProductFolder> sent = co_await std::move(sending);
    SkladWriteOutcome<ProductFolder> outcome = skladWritten<ProductFolder>(sent, screen, true);
    // Only the folder list reloads: a created folder changes no product.
    if (outcome.status == SkladWriteResult::done) container.invalidate(productFoldersProvider);
    co_return outcome;
}

QCoro::Task<SkladWriteOutcome<>> renameProductFolder(ProviderContainer& container, qint64 shopId, qint64 folderId,
                                                     QString name, QPointer<QObject> screen) {
    auto sending = container.read(productFolderRepositoryProvider).rename(shopId, folderId, name);
    const ApiResult<ProductFolder> sent = co_await std::move(sending);
    // Unit drops the folder from the answer; the new name reaches the pages through the reloaded
    // folder list.
    SkladWriteOutcome<> outcome = skladWritten<Unit>(sent, screen, true);
    if (outcome.status == SkladWriteResult::done) container.invalidate(productFoldersProvider);
    co_return outcome;
}

// Sends one request per product and waits for each before the next. A failure does not stop the
// loop, and neither does a closed screen, so the remaining products are still processed. An empty
// product list sends nothing and ends as done.
QCoro::Task<SkladWriteOutcome<>> addProductsToFolders(ProviderContainer& container, qint64 shopId,
                                                      QList<SkladProduct> products, QList<qint64> folderIds,
                                                      QPointer<QObject> screen) {
    ProductFolderRepository& repository = container.read(productFolderRepositoryProvider);
    std::optional<ApiFailure> failure;
    for (const SkladProduct& p : products) {
        // Starts from the folders the product already has, so the list sent contains them along
        // with the new ones and without duplicates. Folders 3 and 5 with 5 and 8 added give 3, 5,
        // 8.
        QList<qint64> ids = p.folderIds;
        for (qint64 id : folderIds)
            if (!ids.contains(id)) ids << id;
        auto syncing = repository.syncProduct(shopId, p.id, ids);
        const ApiResult<QList<qint64>> synced = co_await std::move(syncing);
        // Only the latest failure is kept; the outcome does not say which products or how many of
        // them failed.
        if (synced.isFailure()) failure = synced.failure();
    }
    if (!screen) co_return SkladWriteOutcome<>::of(SkladWriteResult::closed);
    // Reloads before the failure is reported, because some products may have been stored even when
    // others failed.
    container.invalidate(productFoldersProvider);
    container.invalidate(skladProductsProvider);
    if (failure) co_return SkladWriteOutcome<>::failed(SkladWriteResult::failed, *failure);
    co_return SkladWriteOutcome<>::of(SkladWriteResult::done);
}

QCoro::Task<SkladWriteOutcome<>> removeProductFolder(ProviderContainer& container, qint64 shopId, qint64 folderId,
                                                     QPointer<QObject> screen) {
    auto sending = container.read(productFolderRepositoryProvider).remove(shopId, folderId);
    const ApiResult<Unit> sent = co_await std::move(sending);
    SkladWriteOutcome<> outcome = skladWritten<Unit>(sent, screen, true);
    if (outcome.status != SkladWriteResult::done) co_return outcome;
    container.invalidate(productFoldersProvider);
    // The query would otherwise keep filtering by a folder that no longer exists. Clearing it also
    // returns to page 1 and leaves the search and stock filters alone. A filter on another folder
    // is not touched.
    if (container.read(skladQueryProvider).folderId == folderId)
        container.notifier(skladQueryProvider).selectFolder(std::nullopt);
    // Needed even when the filter did not change, since listed products may still carry the
    // removed folder's id.
    container.invalidate(skladProductsProvider);
    co_return outcome;
}
