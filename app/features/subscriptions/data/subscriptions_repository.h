/*
 * Keeps the API client by reference, so the client must outlive the repository and a providers'
 * request that is still running.
 */
#pragma once
// The payment providers' REST call.
#include "core/network/api_result.h"
#include "features/subscriptions/data/subscription_models.h"

#include <qcoro/qcorotask.h>

class ApiClient;

namespace subscriptions {

class SubscriptionsRepository {
public:
    explicit SubscriptionsRepository(ApiClient& api) : api_(api) {}

    QCoro::Task<ApiResult<QList<PaymentProvider>>> getPaymentProviders();

private:
    ApiClient& api_;
};

}  // namespace subscriptions
