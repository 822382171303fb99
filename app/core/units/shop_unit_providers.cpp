/*
 * Supplies the unit repository and two cached unit lists to the state container. The family loads
 * one list per shop id through the repository, and the current-shop provider follows the selected
 * shop and hands on that shop's family entry.
 */
#include "core/units/shop_unit_providers.h"

#include "core/network/api_client_provider.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"

namespace {
// Units compare by id; a renamed unit is a change.
bool sameUnits(const QList<ShopUnit>& a, const QList<ShopUnit>& b) {
    // Compares position by position, so a changed order also counts as a change. Equal sizes must
    // be settled first to keep b[i] in range.
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || a[i].name != b[i].name || a[i].shortName != b[i].shortName ||
            a[i].isSystem != b[i].isSystem)
            return false;
    return true;
}
}  // namespace

const ServiceProvider<ShopUnitRepository> shopUnitRepositoryProvider([](Ref ref) {
    return std::make_unique<ShopUnitRepository>(ref.read(apiClientProvider));
});

const FutureProviderFamily<QList<ShopUnit>, qint64> shopUnitsProvider(
    AutoDispose,
    [](Ref ref, qint64 shopId) -> QCoro::Task<ApiResult<QList<ShopUnit>>> {
        ShopUnitRepository& repository = ref.read(shopUnitRepositoryProvider);
        co_return co_await repository.list(shopId);
    },
    &sameUnits);

const FutureProvider<QList<ShopUnit>> currentShopUnitsProvider(
    [](Ref ref) -> QCoro::Task<ApiResult<QList<ShopUnit>>> {
        const std::optional<qint64> shopId = ref.watch(selectedShopProvider.select(&selectedShopId));
        // Having no shop is a successful empty list, and no request is made.
        if (!shopId) co_return QList<ShopUnit>{};
        co_return co_await ref.future(shopUnitsProvider(*shopId));
    },
    &sameUnits);
