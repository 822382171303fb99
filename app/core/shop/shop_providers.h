#pragma once
// The signed-in user's shops, the selected shop (remembered under "shop_id"), the service's
// currency list and the settings of a shop. Every shop-dependent loader watches
// selectedShopProvider and yields its empty result while none is selected.
#include "core/network/api_result.h"
#include "core/shop/shop_models.h"
#include "core/state/notifier.h"

#include <optional>

class ApiClient;

extern const FutureProvider<UserShops> userShopsProvider;

class SelectedShopController : public Notifier<std::optional<UserShop>> {
public:
    // Stores the id first and only then changes the state, so a rebuild finds the new id.
    QCoro::Task<void> select(UserShop shop);

protected:
    std::optional<UserShop> build(Ref ref) override;
};

extern const NotifierProvider<SelectedShopController> selectedShopProvider;

// Loaded once; a page offering a retry invalidates it.
extern const FutureProvider<QList<Currency>> currenciesProvider;

// One shop's settings, keyed by shop id; reloads when the signed-in user changes.
extern const FutureProviderFamily<ShopInfo, qint64> shopInfoProvider;
// The selected shop's settings; none at once without a selected shop.
extern const FutureProvider<std::optional<ShopInfo>> currentShopInfoProvider;

// The selected shop's id, or none.
std::optional<qint64> selectedShopId(const std::optional<UserShop>& shop);

QCoro::Task<ApiResult<ShopInfo>> fetchShopInfo(ApiClient& api, qint64 shopId);
