/*
 * Sends one GET for the payment providers and has the API client pass the reply through
 * paymentProvidersFromJson, giving back an ApiResult.
 */
#include "features/subscriptions/data/subscriptions_repository.h"

#include "core/network/api_client.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace subscriptions {

QCoro::Task<ApiResult<QList<PaymentProvider>>> SubscriptionsRepository::getPaymentProviders() {
    auto call = [](RequestClient& c) { return c.get(u"api/mobile/payment-providers"_s); };
    co_return co_await api_.call(call, &paymentProvidersFromJson);
}

}  // namespace subscriptions
