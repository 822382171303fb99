#include "features/sklad/sklad_controller.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "features/sklad/data/sklad_repository.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
std::optional<qint64> skladShopId(const Ref& ref) { return ref.watch(selectedShopProvider.select(&selectedShopId)); }
}  // namespace

SkladQuery SkladQueryController::build(Ref ref) {
    skladShopId(ref);
    return {};
}

void SkladQueryController::setSearch(const QString& text) {
    SkladQuery next = state();
    next.search = text.trimmed();
    next.page = 1;
    setState(std::move(next));
}

void SkladQueryController::selectFolder(std::optional<qint64> folderId) {
    SkladQuery next = state();
    next.folderId = folderId == next.folderId ? std::nullopt : folderId;
    next.page = 1;
    setState(std::move(next));
}

void SkladQueryController::toggleInStock() {
    SkladQuery next = state();
    next.inStockOnly = !next.inStockOnly;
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
    next.sort = sort;
    setState(std::move(next));
}

void SkladQueryController::setPage(int page) {
    SkladQuery next = state();
    next.page = page;
    setState(std::move(next));
}

void SkladQueryController::clearFilters() {
    SkladQuery next;
    next.sort = state().sort;
    setState(std::move(next));
}

SkladColumns SkladPriceColumns::build(Ref) { return {}; }

void SkladPriceColumns::toggleRetail() {
    SkladColumns next = state();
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
                                                                 const SkladQuery query = ref.watch(skladQueryProvider);
                                                                 if (!shopId) co_return SkladProductPage{};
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
        if (!shopId) co_return ApiFailure{ApiFailureKind::notFound, u"—"_s, {}, {}};
        SkladRepository& repository = ref.read(skladRepositoryProvider);
        co_return co_await repository.getProduct(productId, *shopId);
    });

const FutureProviderFamily<std::optional<ProductTradeCatalog>, qint64> productTradeCatalogProvider(
    AutoDispose, [](Ref ref, qint64 productId) -> QCoro::Task<ApiResult<std::optional<ProductTradeCatalog>>> {
        const std::optional<qint64> shopId = skladShopId(ref);
        const bool owner =
            ref.watch(currentCapabilitiesProvider.select([](const Capabilities& c) { return c.isOwner; }));
        if (!shopId || !owner) co_return std::optional<ProductTradeCatalog>();
        SkladRepository& repository = ref.read(skladRepositoryProvider);
        ApiResult<ProductTradeCatalog> catalog = co_await repository.catalog(*shopId, productId);
        if (catalog.isFailure() || !catalog.data().unitsCurrenciesV1) co_return std::optional<ProductTradeCatalog>();
        co_return std::optional<ProductTradeCatalog>(catalog.takeData());
    });

const FutureProvider<QList<ProductFolder>> productFoldersProvider(
    [](Ref ref) -> QCoro::Task<ApiResult<QList<ProductFolder>>> {
        const std::optional<qint64> shopId = skladShopId(ref);
        if (!shopId) co_return QList<ProductFolder>();
        ProductFolderRepository& repository = ref.read(productFolderRepositoryProvider);
        ApiResult<QList<ProductFolder>> folders = co_await repository.list(*shopId);
        if (folders.isFailure()) co_return QList<ProductFolder>();
        co_return folders.takeData();
    });

namespace SkladCaps {
bool canViewSklad(const Capabilities& c) { return c.isOwner || c.permissions.viewInventory; }
bool canManageProducts(const Capabilities& c) { return c.isOwner || c.permissions.manageProducts; }
bool canManageFolders(const Capabilities& c) {
    return c.isOwner || c.permissions.manageProducts || c.permissions.manageSupplierDelivery;
}
bool canSeeStockHistory(const Capabilities& c) {
    return c.isOwner || c.permissions.viewStockHistory || c.permissions.manageStock;
}
bool canReceiveGoods(const Capabilities& c) { return c.isOwner || c.permissions.manageSupplierDelivery; }
}  // namespace SkladCaps

void invalidateSkladProducts(const ReloadTarget& target, std::optional<qint64> productId) {
    target.invalidate(skladProductsProvider);
    if (productId)
        target.invalidate(skladProductProvider(*productId));
    else
        target.invalidate(skladProductProvider);
}

void addSkladLedgerReloads(LedgerReloads& reloads) {
    reloads.add(LedgerChange::stockMoved, [](const ReloadTarget& target, std::optional<qint64> productId) {
        invalidateSkladProducts(target, productId);
    });
}
