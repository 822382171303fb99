/*
 * Works out the user's rights in the selected shop. capabilitiesProvider starts the owner-status
 * request, awaits the shop's info, picks a role and asks for a seller's permissions only when that
 * role is not the owner's. A failed request leaves its part empty instead of failing the whole.
 * currentCapabilitiesProvider passes the last loaded value on while its shopId is the selected
 * shop's.
 */
#include "core/permissions/capabilities.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/network/parse_error.h"
#include "core/session/session.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"

#include "shared/models/json_io.h"

#include <algorithm>

using namespace Qt::StringLiterals;

// Clamped as a 64-bit number before the cast, so a huge limit cannot wrap around in int: 25 gives
// 10 and -3 gives 0.
int Capabilities::debtImageLimit() const {
    if (!shopInfo || !shopInfo->debtImageLimit) return maxDebtImages;
    return int(std::clamp<qint64>(*shopInfo->debtImageLimit, 0, maxDebtImages));
}

bool Capabilities::operator==(const Capabilities& o) const {
    // The same pointer, or none on both sides, is equal at once; otherwise both must be set before
    // their contents are compared. A reload that builds a new object with the same content thus
    // still compares equal.
    const bool sameStatus =
        ownerStatus == o.ownerStatus || (ownerStatus && o.ownerStatus && *ownerStatus == *o.ownerStatus);
    return sameStatus && isOwner == o.isOwner && permissions == o.permissions && shopInfo == o.shopInfo &&
           shopId == o.shopId;
}

namespace {
// A missing or misshapen map throws, so that it is not mistaken for a seller who was granted
// nothing.
SellerPermissions permissionsFromJson(const Json& body) {
    const Json* data = body.is_object() && body.contains("data") ? &body["data"] : nullptr;
    const Json* map = data && data->is_object() && data->contains("permissions") ? &(*data)["permissions"] : nullptr;
    if (!map || !map->is_object()) throw ParseError("\"data.permissions\" must be an object");
    return SellerPermissions::fromJson(*map);
}

bool nonEmpty(const std::optional<QString>& s) { return s && !s->isEmpty(); }

// A "data" that is no object does not count: {"data":[1],"sms_count":3} is kept whole, while a
// bare list throws.
std::shared_ptr<const Json> ownerStatusFromJson(const Json& body) {
    const Json* data = body.is_object() && body.contains("data") ? &body["data"] : nullptr;
    if (data && data->is_object()) return std::make_shared<const Json>(*data);
    if (body.is_object()) return std::make_shared<const Json>(body);
    throw ParseError("the owner's status must be an object");
}
}  // namespace

QCoro::Task<ApiResult<std::shared_ptr<const Json>>> fetchOwnerStatus(ApiClient& api, qint64 shopId) {
    auto request = [shopId](RequestClient& c) {
        return c.get(u"api/mobile/shops/"_s + QString::number(shopId) + u"/owner-status"_s);
    };
    co_return co_await api.call(request, &ownerStatusFromJson);
}

QCoro::Task<ApiResult<SellerPermissions>> fetchSellerPermissions(ApiClient& api, qint64 shopId) {
    auto request = [shopId](RequestClient& c) {
        return c.get(u"api/mobile/shops/"_s + QString::number(shopId) + u"/permissions"_s);
    };
    co_return co_await api.call(request, &permissionsFromJson);
}

const FutureProvider<Capabilities> capabilitiesProvider([](Ref ref) -> QCoro::Task<ApiResult<Capabilities>> {
    // The session and the shop are watched, so a change of either computes the rights anew; the
    // client below is only read.
    const Session session = ref.watch(sessionProvider);
    const std::optional<UserShop> shop = ref.watch(selectedShopProvider);
    if (!session.isLoggedIn || !shop) co_return Capabilities::none();
    const qint64 shopId = shop->id;
    ApiClient& api = ref.read(apiClientProvider);
    // Asked beside the rights; its failure only leaves the status out.
    QCoro::Task<ApiResult<std::shared_ptr<const Json>>> statusLoading = fetchOwnerStatus(api, shopId);

    ApiResult<ShopInfo> info = co_await ref.future(shopInfoProvider(shopId));
    Capabilities caps;
    caps.shopId = shopId;
    if (info.isSuccess()) caps.shopInfo = info.takeData();

    // The shop's own answer and the shop list speak for this shop. The account-wide type is
    // only a last resort when the shop answered without a role: when the shop could not be
    // asked, it must not turn a seller of this shop into its owner.
    QString role;
    // An empty role counts as none and falls through to the next source.
    if (caps.shopInfo && nonEmpty(caps.shopInfo->userType))
        role = *caps.shopInfo->userType;
    else if (nonEmpty(shop->userType))
        role = *shop->userType;
    else if (caps.shopInfo)
        role = session.userType;
    // Case does not matter, and no role at all makes a seller.
    caps.isOwner = role.toUpper() == u"OWNER"_s;

    if (caps.isOwner) {
        caps.permissions = SellerPermissions::owner();
    } else {
        ApiResult<SellerPermissions> granted = co_await fetchSellerPermissions(api, shopId);
        caps.permissions = granted.isSuccess() ? granted.data() : SellerPermissions::none();
    }
    // Awaited last, so a slow status does not hold back the permissions request, though the
    // finished value waits for it.
    ApiResult<std::shared_ptr<const Json>> status = co_await std::move(statusLoading);
    if (status.isSuccess()) caps.ownerStatus = status.takeData();
    co_return caps;
});

const Provider<Capabilities> currentCapabilitiesProvider([](Ref ref) {
    const AsyncValue<Capabilities> caps = ref.watch(capabilitiesProvider);
    const Capabilities* last = caps.valueIf();
    if (!last) return Capabilities::none();
    // Signed out or without a shop the loaded value is already the empty one.
    if (!last->shopId) return *last;
    // Watching the selected id here withdraws the old shop's rights at once, without waiting for
    // the new shop's to load.
    const std::optional<qint64> selected = ref.watch(selectedShopProvider.select(&selectedShopId));
    if (!last->isFor(selected)) return Capabilities::none();
    return *last;
});
