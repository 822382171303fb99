/*
 * Sends the draft through the repository, then brings the providers up to date in a fixed order:
 * list, selection, settings. The list's reload and the selection are awaited, so each step builds
 * on the one before.
 */
#include "features/shop/shop_controller.h"

#include "core/network/api_client_provider.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"

#include <memory>

const ServiceProvider<ShopRepository> shopRepositoryProvider([](Ref ref) {
    return std::make_unique<ShopRepository>(ref.read(apiClientProvider));
});

QCoro::Task<CreateShopOutcome> createShop(ProviderContainer& container, ShopDraft draft) {
    ShopRepository& repository = container.read(shopRepositoryProvider);
    QCoro::Task<ApiResult<std::optional<UserShop>>> sending = repository.create(std::move(draft));
    ApiResult<std::optional<UserShop>> answer = co_await std::move(sending);
    CreateShopOutcome outcome;
    if (answer.isFailure()) {
        outcome.status = CreateShopOutcome::Status::refused;
        outcome.failure = answer.failure();
        co_return outcome;
    }
    // A success may still name no shop; the list is reloaded all the same, and the function ends
    // before the selection.
    outcome.shop = answer.takeData();
    // The list first, so the shop is selected as the list has it: the value every later
    // rebuild of the selection gives too.
    container.invalidate(userShopsProvider);
    const ApiResult<UserShops> shops = co_await container.future(userShopsProvider);
    // When the reload fails or lacks the id, the shop from the answer itself is selected.
    if (outcome.shop && shops.isSuccess())
        for (const UserShop& shop : shops.data().data)
            if (shop.id == outcome.shop->id) outcome.shop = shop;
    if (!outcome.shop) co_return outcome;
    const UserShop chosen = *outcome.shop;
    co_await container.notifier(selectedShopProvider).select(chosen);
    container.invalidate(shopInfoProvider(chosen.id));
    co_return outcome;
}
