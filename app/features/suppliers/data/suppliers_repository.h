#pragma once
// The suppliers' REST client: one coroutine per endpoint on ApiClient::call, reading with the
// supplier models. It keeps nothing between calls; the shop id is the caller's (0 without one).
#include "core/network/api_result.h"
#include "core/state/provider.h"
#include "features/suppliers/data/supplier_models.h"

#include <qcoro/qcorotask.h>

#include <optional>

class ApiClient;

struct SupplierListRequest {
    int page = 1;
    QString search;
    qint64 shopId = 0;
    std::optional<qint64> currencyId;
    bool includeBalances = false;
    int perPage = 15;
    std::optional<QString> sort;
};

class SuppliersRepository {
public:
    explicit SuppliersRepository(ApiClient& api) : api_(api) {}

    // "search" only when not empty, "sort" only when given and not empty.
    QCoro::Task<ApiResult<Paged<SupplierListItem>>> list(SupplierListRequest request);
    QCoro::Task<ApiResult<SupplierDetail>> detail(qint64 shopId, qint64 supplierId);
    // Sales grouped always; cancelled records only when asked for.
    QCoro::Task<ApiResult<SupplierHistory>> history(qint64 shopId, qint64 supplierId, qint64 currencyId,
                                                    bool includeCancelled);

private:
    ApiClient& api_;
};

extern const ServiceProvider<SuppliersRepository> suppliersRepositoryProvider;
