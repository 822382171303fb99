#pragma once
// The REST client of transaction confirmations: one coroutine per endpoint. Only the details
// (in their path) and reject-all (in its body) name a shop; the lists and the count are the
// signed-in user's. The writes carry no idempotency key and no version.
#include "core/network/api_result.h"
#include "features/transaction_confirmation/data/confirmation_models.h"

#include <qcoro/qcorotask.h>

class ApiClient;

class ConfirmationRepository {
public:
    explicit ConfirmationRepository(ApiClient& api) : api_(api) {}

    QCoro::Task<ApiResult<ConfirmationsPageData>> pending();
    QCoro::Task<ApiResult<qint64>> pendingCount();
    // status: "accepted", "rejected" or "all".
    QCoro::Task<ApiResult<ConfirmationsPageData>> byStatus(int page, QString status);
    QCoro::Task<ApiResult<ConfirmationDetails>> details(qint64 id, qint64 shopId);
    // The answer as received.
    QCoro::Task<ApiResult<Json>> accept(qint64 id);
    QCoro::Task<ApiResult<Json>> reject(qint64 id, QString reason);
    QCoro::Task<ApiResult<RejectAllResult>> rejectAll(qint64 clientShopId);

private:
    ApiClient& api_;
};
