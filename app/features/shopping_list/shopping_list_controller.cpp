/*
 * Builds the shared repository and, for the selected shop, one set of holders whose first loads
 * are queued at once. A change of shop id disposes of the set, which closes its holders even while
 * a page still holds it.
 */
#include "features/shopping_list/shopping_list_controller.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"

#include <memory>

namespace shoppinglist {

const ServiceProvider<ShoppingListRepository> shoppingListRepositoryProvider([](Ref ref) {
    return std::make_unique<ShoppingListRepository>(ref.read(apiClientProvider).client(), ref.read(clockProvider));
});

ShoppingListBlocs::ShoppingListBlocs(ShoppingListRepository& repository, qint64 id)
    : shopId(id), listBloc(repository, id), unitBloc(repository, id), pendingSharesBloc(repository) {}

// close() can run twice on one set, from the provider's dispose callback and again here, so
// closing a closed holder has to be harmless.
ShoppingListBlocs::~ShoppingListBlocs() { close(); }

void ShoppingListBlocs::close() {
    // Closing a holder is immediate, so each is done before the next starts.
    listBloc.close();
    unitBloc.close();
    pendingSharesBloc.close();
}

namespace {
qint64 shopIdOrZero(const std::optional<UserShop>& shop) { return shop ? shop->id : 0; }
}  // namespace

const Provider<std::shared_ptr<ShoppingListBlocs>> shoppingListBlocsProvider(
    [](Ref ref) -> std::shared_ptr<ShoppingListBlocs> {
        // Watches the id alone, so a change to the shop's other fields keeps the same set. No shop
        // maps to 0, which gives a null set.
        const qint64 shopId = ref.watch(selectedShopProvider.select(&shopIdOrZero));
        if (shopId == 0) return nullptr;
        ShoppingListRepository& repository = ref.read(shoppingListRepositoryProvider);
        auto blocs = std::make_shared<ShoppingListBlocs>(repository, shopId);
        blocs->listBloc.add(LoadShoppingLists{.silent = false});
        blocs->unitBloc.add(LoadUnits{});
        blocs->pendingSharesBloc.add(LoadSupplierPendingSharesCount{.shopId = shopId});
        // Pages may still hold the set for a moment; it is closed now, freed with its last holder.
        std::weak_ptr<ShoppingListBlocs> weak = blocs;
        // Captures a weak pointer so that the callback does not itself keep the set alive.
        ref.onDispose([weak] {
            if (auto held = weak.lock()) held->close();
        });
        return blocs;
    });

}  // namespace shoppinglist
