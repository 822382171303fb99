#pragma once
// What the signed-in user may do in the selected shop. An owner holds every right; a seller
// the ones granted. Pages and the sidebar read currentCapabilitiesProvider.
#include "core/network/api_result.h"
#include "core/permissions/seller_permissions.h"
#include "core/shop/shop_models.h"
#include "core/state/provider.h"
#include "shared/models/json.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class ApiClient;

struct Capabilities {
    bool isOwner = false;
    SellerPermissions permissions;
    std::optional<ShopInfo> shopInfo;
    std::optional<qint64> shopId;  // the shop these rights were computed for
    // The shop owner's account status as the service sent it (an object; credits, wallet,
    // tariff); none when it could not be read.
    std::shared_ptr<const Json> ownerStatus;

    static constexpr int maxDebtImages = 10;

    // No rights, no shop.
    static Capabilities none() { return {}; }
    // 0 to 10 images a debt may carry; 10 without a limit.
    int debtImageLimit() const;
    // Whether these rights belong to that shop (rights of another shop grant nothing).
    bool isFor(std::optional<qint64> shop) const { return shop && shopId == shop; }

    // The owner's status by content.
    bool operator==(const Capabilities& o) const;
};

// GET "api/mobile/shops/{id}/permissions": {"data": {"permissions": {...}}}.
QCoro::Task<ApiResult<SellerPermissions>> fetchSellerPermissions(ApiClient& api, qint64 shopId);

// GET "api/mobile/shops/{id}/owner-status": the "data" object, else the body when it is an object.
QCoro::Task<ApiResult<std::shared_ptr<const Json>>> fetchOwnerStatus(ApiClient& api, qint64 shopId);

extern const FutureProvider<Capabilities> capabilitiesProvider;
// The last loaded capabilities while they belong to the selected shop (also while they reload
// or after a failed reload); no rights before the first load, and no rights while the rights of
// a shop left behind are all there is.
extern const Provider<Capabilities> currentCapabilitiesProvider;
