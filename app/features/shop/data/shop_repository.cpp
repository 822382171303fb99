/*
 * Builds the request body from the draft and lets ApiClient make the call and read the answer with
 * createdShopFromJson.
 */
#include "features/shop/data/shop_repository.h"

#include "core/network/api_client.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

QCoro::Task<ApiResult<std::optional<UserShop>>> ShopRepository::create(ShopDraft draft) {
    const Json body = draft.toJson();
    // The lambda holds its own copy of the body.
    auto call = [body](RequestClient& c) { return c.post(u"api/mobile/shops"_s, body); };
    ApiResult<std::optional<UserShop>> result = co_await api_.call(call, &createdShopFromJson);
    co_return result;
}
