#pragma once
// The debtors feature's REST calls: the paged debtor list, the shop's total debt, the unpaged
// directory and the client folders. Every call is on ApiClient::call; failures are values.
#include "core/network/api_result.h"
#include "core/state/provider.h"
#include "features/debtors/data/debtor_models.h"

#include <qcoro/qcorotask.h>

#include <optional>

class ApiClient;

class DebtorsRepository {
public:
    explicit DebtorsRepository(ApiClient& api) : api_(api) {}

    // Strict: an answer of another shape fails as a whole.
    QCoro::Task<ApiResult<Paged<Debtor>>> getDebtors(DebtorsQuery query, qint64 shopId);
    QCoro::Task<ApiResult<ShopDebtTotal>> getShopDebtTotal(qint64 currencyId, qint64 shopId);
    // Lenient: never a parse failure.
    QCoro::Task<ApiResult<ClientDirectory>> directory(std::optional<qint64> folderId, qint64 shopId);
    QCoro::Task<ApiResult<QList<ClientFolder>>> folders(qint64 shopId);

private:
    ApiClient& api_;
};

extern const ServiceProvider<DebtorsRepository> debtorsRepositoryProvider;
