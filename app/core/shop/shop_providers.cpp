/*
 * Forms a chain of loaders in which a change upstream rebuilds what watches it: the session feeds
 * the shop list, the list and the stored id decide the selected shop, and that shop's id decides
 * which settings are loaded. select() enters in the middle by writing the id and replacing the
 * state. The currency list stands apart and watches nothing.
 */
#include "core/shop/shop_providers.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/session/session.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/storage/local_storage_provider.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

std::optional<qint64> selectedShopId(const std::optional<UserShop>& shop) {
    return shop ? std::optional<qint64>(shop->id) : std::nullopt;
}

const FutureProvider<UserShops> userShopsProvider([](Ref ref) -> QCoro::Task<ApiResult<UserShops>> {
    const Session session = ref.watch(sessionProvider);
    if (!session.isLoggedIn) co_return UserShops{};
    ApiClient& api = ref.read(apiClientProvider);
    auto request = [](RequestClient& c) { return c.get(u"api/mobile/shops/user-shops"_s); };
    co_return co_await api.call(request, &UserShops::fromJson);
});

std::optional<UserShop> SelectedShopController::build(Ref ref) {
    const AsyncValue<UserShops> shops = ref.watch(userShopsProvider);
    const UserShops* list = shops.valueIf();
    // A list that has no value yet and an empty one both select nothing and leave the stored id
    // alone, so it counts again when shops come back.
    if (!list || list->data.isEmpty()) return std::nullopt;
    LocalStorage& store = ref.read(localStorageProvider);
    const qint64 stored = store.getSelectedShopId();
    const UserShop* chosen = &list->data.first();
    for (const UserShop& shop : list->data)
        if (shop.id == stored) {
            chosen = &shop;
            break;
        }
    // build is no coroutine and cannot await, so the write runs on its own. With 8 stored and
    // shops 3, 7, 9 the loop finds no match, 3 stays chosen and is stored.
    if (chosen->id != stored) spawn(store.setSelectedShopId(chosen->id));
    return *chosen;
}

QCoro::Task<void> SelectedShopController::select(UserShop shop) {
    const StateGuard guard = this->guard();
    LocalStorage& store = ref().read(localStorageProvider);
    co_await store.setSelectedShopId(shop.id);
    // A rebuild meanwhile already chose by the id just stored.
    if (!guard.current()) co_return;
    setState(std::move(shop));
}

const NotifierProvider<SelectedShopController> selectedShopProvider;

const FutureProvider<QList<Currency>> currenciesProvider([](Ref ref) -> QCoro::Task<ApiResult<QList<Currency>>> {
    ApiClient& api = ref.read(apiClientProvider);
    auto request = [](RequestClient& c) { return c.get(u"api/mobile/currencies"_s); };
    co_return co_await api.call(request, &currenciesFromJson);
});

QCoro::Task<ApiResult<ShopInfo>> fetchShopInfo(ApiClient& api, qint64 shopId) {
    auto request = [shopId](RequestClient& c) { return c.get(u"api/mobile/shops/"_s + QString::number(shopId)); };
    co_return co_await api.call(request, &ShopInfo::fromJson);
}

const FutureProviderFamily<ShopInfo, qint64> shopInfoProvider(
    AutoDispose, [](Ref ref, qint64 shopId) -> QCoro::Task<ApiResult<ShopInfo>> {
        // The result is dropped: the key holds just the shop id, so this watch is what ties the
        // settings to the user.
        ref.watch(sessionProvider.select(&Session::signedInUser));
        ApiClient& api = ref.read(apiClientProvider);
        co_return co_await fetchShopInfo(api, shopId);
    });

const FutureProvider<std::optional<ShopInfo>> currentShopInfoProvider(
    [](Ref ref) -> QCoro::Task<ApiResult<std::optional<ShopInfo>>> {
        // Watches the id alone, so a reloaded list that alters other fields of the same shop does
        // not load the settings again.
        const std::optional<qint64> shopId = ref.watch(selectedShopProvider.select(&selectedShopId));
        if (!shopId) co_return std::optional<ShopInfo>();
        ApiResult<ShopInfo> info = co_await ref.future(shopInfoProvider(*shopId));
        if (info.isFailure()) co_return info.failure();
        co_return std::optional<ShopInfo>(info.takeData());
    });
