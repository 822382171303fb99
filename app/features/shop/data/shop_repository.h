#pragma once
// The REST client of shop management: one coroutine per endpoint.
#include "core/network/api_result.h"
#include "features/shop/data/shop_form.h"

#include <qcoro/qcorotask.h>

#include <optional>

class ApiClient;

class ShopRepository {
public:
    explicit ShopRepository(ApiClient& api) : api_(api) {}

    // POST "api/mobile/shops". The created shop, or none when the answer names no shop.
    QCoro::Task<ApiResult<std::optional<UserShop>>> create(ShopDraft draft);

private:
    ApiClient& api_;
};
