#pragma once
// Shop management's state and writes: the repository and the creation of a shop, which makes
// the new shop the selected one.
#include "core/network/api_result.h"
#include "core/shop/shop_models.h"
#include "core/state/provider.h"
#include "features/shop/data/shop_repository.h"

#include <qcoro/qcorotask.h>

#include <optional>

class ProviderContainer;

extern const ServiceProvider<ShopRepository> shopRepositoryProvider;

struct CreateShopOutcome {
    enum class Status { created, refused };
    Status status = Status::created;
    std::optional<UserShop> shop;       // created: the new shop, as the reloaded list has it
    std::optional<ApiFailure> failure;  // refused: the service's answer
    bool created() const { return status == Status::created; }
};

// Creates the shop; once the service made it, reloads the user's shops, selects the new one and
// reloads its settings. Nothing changes when the service refuses.
QCoro::Task<CreateShopOutcome> createShop(ProviderContainer& container, ShopDraft draft);
