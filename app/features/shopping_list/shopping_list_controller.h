#pragma once
// The shopping lists' providers. Their state lives in the event-driven holders of bloc/; the
// container holds the repository they share and the selected shop's set of long-lived holders.
#include "core/state/provider.h"
#include "features/shopping_list/bloc/shopping_list_bloc.h"
#include "features/shopping_list/bloc/supplier_blocs.h"
#include "features/shopping_list/bloc/unit_bloc.h"
#include "features/shopping_list/data/shopping_list_repository.h"

#include <memory>

namespace shoppinglist {

// On the shared request client of the REST client and the container's clock.
extern const ServiceProvider<ShoppingListRepository> shoppingListRepositoryProvider;

// The holders that belong to one shop and outlive the pages that show them.
class ShoppingListBlocs {
public:
    ShoppingListBlocs(ShoppingListRepository& repository, qint64 shopId);
    ~ShoppingListBlocs();
    ShoppingListBlocs(const ShoppingListBlocs&) = delete;
    ShoppingListBlocs& operator=(const ShoppingListBlocs&) = delete;

    // The lists first, then the units, then the inbox; whatever they still publish is dropped.
    void close();

    const qint64 shopId;
    ShoppingListBloc listBloc;
    UnitBloc unitBloc;
    SupplierPendingSharesBloc pendingSharesBloc;
};

// The selected shop's set, none without a shop. Built with a full load of the lists, the units
// and the inbox count; closed when the shop's id (or the repository) changes.
extern const Provider<std::shared_ptr<ShoppingListBlocs>> shoppingListBlocsProvider;

}  // namespace shoppinglist
