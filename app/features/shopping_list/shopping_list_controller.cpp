#include "features/shopping_list/shopping_list_controller.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/state/container.h"

#include <memory>

namespace shoppinglist {

const ServiceProvider<ShoppingListRepository> shoppingListRepositoryProvider([](Ref ref) {
    return std::make_unique<ShoppingListRepository>(ref.read(apiClientProvider).client(), ref.read(clockProvider));
});

}  // namespace shoppinglist
