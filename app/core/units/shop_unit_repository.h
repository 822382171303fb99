#pragma once
// The REST calls about a shop's units.
#include "core/network/api_result.h"
#include "core/units/shop_unit.h"

#include <qcoro/qcorotask.h>

class ApiClient;

class ShopUnitRepository {
public:
    static constexpr int pageSize = 200;

    explicit ShopUnitRepository(ApiClient& api) : api_(api) {}

    // One page of up to 200 units, sorted.
    QCoro::Task<ApiResult<QList<ShopUnit>>> list(qint64 shopId);
    // The short name goes trimmed, and as null when blank.
    QCoro::Task<ApiResult<ShopUnit>> create(qint64 shopId, QString name, QString shortName);
    QCoro::Task<ApiResult<ShopUnit>> update(qint64 shopId, qint64 unitId, QString name, QString shortName);
    QCoro::Task<ApiResult<Unit>> remove(qint64 shopId, qint64 unitId);

private:
    ApiClient& api_;
};
