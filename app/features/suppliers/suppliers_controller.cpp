#include "features/suppliers/suppliers_controller.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"

using namespace Qt::StringLiterals;

namespace {

std::optional<qint64> supplierInfoCurrency(const AsyncValue<std::optional<ShopInfo>>& info) {
    const std::optional<ShopInfo>* loaded = info.valueIf();
    return loaded && *loaded ? (*loaded)->currencyId : std::nullopt;
}

std::optional<qint64> supplierInfoDefaultCurrency(const AsyncValue<std::optional<ShopInfo>>& info) {
    const std::optional<ShopInfo>* loaded = info.valueIf();
    return loaded && *loaded ? (*loaded)->defaultSupplierCurrencyId : std::nullopt;
}

std::optional<qint64> supplierSelectedShopCurrency(const std::optional<UserShop>& shop) {
    return shop && shop->currency ? std::optional<qint64>(shop->currency->id) : std::nullopt;
}

std::optional<qint64> supplierPreferredCurrency(const AsyncValue<SupplierDetail>& detail) {
    const SupplierDetail* loaded = detail.valueIf();
    return loaded ? loaded->preferredCurrencyId : std::nullopt;
}

}  // namespace

const Provider<qint64> supplierShopIdProvider([](Ref ref) -> qint64 {
    return ref.watch(selectedShopProvider.select([](const std::optional<UserShop>& s) { return s ? s->id : 0; }));
});

SuppliersQuery SuppliersQueryController::build(Ref ref) {
    (void)ref.watch(supplierShopIdProvider);
    return {};
}

void SuppliersQueryController::setPage(int page) { setState(state().copyWith(page)); }

void SuppliersQueryController::setSearch(const QString& text) { setState(state().copyWith(1, text.trimmed())); }

void SuppliersQueryController::setSort(SupplierSort sort) { setState(state().copyWith(1, std::nullopt, sort)); }

const NotifierProvider<SuppliersQueryController> suppliersQueryProvider;

const Provider<qint64> supplierShopCurrencyIdProvider([](Ref ref) -> qint64 {
    std::optional<qint64> id = ref.watch(currentShopInfoProvider.select(&supplierInfoCurrency));
    if (!id) id = ref.watch(selectedShopProvider.select(&supplierSelectedShopCurrency));
    return id && *id >= 1 ? *id : 1;
});

const Provider<qint64> kirimDefaultCurrencyIdProvider([](Ref ref) -> qint64 {
    const std::optional<qint64> id = ref.watch(currentShopInfoProvider.select(&supplierInfoDefaultCurrency));
    if (id && *id > 0) return *id;
    return ref.watch(supplierShopCurrencyIdProvider);
});

const FutureProvider<Paged<SupplierListItem>> suppliersListProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<Paged<SupplierListItem>>> {
        const qint64 shopId = ref.watch(supplierShopIdProvider);
        if (shopId == 0) co_return Paged<SupplierListItem>{};
        const SuppliersQuery query = ref.watch(suppliersQueryProvider);
        SupplierListRequest request{.page = query.page,
                                    .search = query.search,
                                    .shopId = shopId,
                                    .currencyId = ref.watch(supplierShopCurrencyIdProvider),
                                    .includeBalances = true,
                                    .sort = supplierSortWireText(query.sort)};
        SuppliersRepository& repository = ref.read(suppliersRepositoryProvider);
        co_return co_await repository.list(std::move(request));
    });

const FutureProviderFamily<SupplierDetail, qint64> supplierDetailProvider(
    AutoDispose, [](Ref ref, qint64 supplierId) -> QCoro::Task<ApiResult<SupplierDetail>> {
        const qint64 shopId = ref.watch(supplierShopIdProvider);
        SuppliersRepository& repository = ref.read(suppliersRepositoryProvider);
        co_return co_await repository.detail(shopId, supplierId);
    });

const NotifierProviderFamily<SupplierCurrencyController, qint64> supplierSelectedCurrencyProvider(AutoDispose);
const NotifierProviderFamily<SupplierShowCancelledController, qint64> supplierShowCancelledProvider(AutoDispose);

const ProviderFamily<qint64, qint64> supplierCurrencyIdProvider(AutoDispose, [](Ref ref, qint64 supplierId) -> qint64 {
    if (const std::optional<qint64> picked = ref.watch(supplierSelectedCurrencyProvider(supplierId))) return *picked;
    if (const std::optional<qint64> preferred =
            ref.watch(supplierDetailProvider(supplierId).select(&supplierPreferredCurrency)))
        return *preferred;
    return ref.watch(supplierShopCurrencyIdProvider);
});

const FutureProviderFamily<SupplierHistory, qint64> supplierHistoryProvider(
    AutoDispose, [](Ref ref, qint64 supplierId) -> QCoro::Task<ApiResult<SupplierHistory>> {
        const qint64 shopId = ref.watch(supplierShopIdProvider);
        const qint64 currencyId = ref.watch(supplierCurrencyIdProvider(supplierId));
        const bool includeCancelled = ref.watch(supplierShowCancelledProvider(supplierId));
        SuppliersRepository& repository = ref.read(suppliersRepositoryProvider);
        co_return co_await repository.history(shopId, supplierId, currencyId, includeCancelled);
    });

void invalidateSupplierLoaders(ProviderContainer& container) {
    container.invalidate(suppliersListProvider);
    container.invalidate(supplierDetailProvider);
    container.invalidate(supplierHistoryProvider);
}

void invalidateSupplierLoaders(const Ref& ref) {
    ref.invalidate(suppliersListProvider);
    ref.invalidate(supplierDetailProvider);
    ref.invalidate(supplierHistoryProvider);
}
