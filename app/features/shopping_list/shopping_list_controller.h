#pragma once
// The shopping lists' providers. Their state lives in the event-driven holders of bloc/; the
// container holds only the repository they share.
#include "core/state/provider.h"
#include "features/shopping_list/data/shopping_list_repository.h"

namespace shoppinglist {

// On the shared request client of the REST client and the container's clock.
extern const ServiceProvider<ShoppingListRepository> shoppingListRepositoryProvider;

}  // namespace shoppinglist
