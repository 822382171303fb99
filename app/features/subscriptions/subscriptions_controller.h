#pragma once
// Payments: the providers' repository and list, and what happens with the service's answer to
// an order (the payment method dialog is in subscriptions_feature.h).
#include "core/state/provider.h"
#include "features/settings/settings_controller.h"
#include "features/subscriptions/data/subscriptions_repository.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class ProviderContainer;
class QWidget;

namespace subscriptions {

extern const ServiceProvider<SubscriptionsRepository> subscriptionsRepositoryProvider;
// Never an error: the enabled providers with a code, in the service's order, else Payme and
// Click.
extern const FutureProvider<QList<PaymentProvider>> paymentProvidersProvider;

// Hands an http or https link to the browser; false for any other scheme, an unparsable link
// or a refusal.
bool openPaymentLink(ProviderContainer& container, const QString& link);

// Shows the outcome of an order as a toast (while context lives) and tells whether the caller
// should reload: a failure or a payment page that could not be opened gives false.
QCoro::Task<bool> handlePaymentResult(QWidget* context, ProviderContainer& container,
                                      ApiResult<settings::PaymentLink> result, QString paysys,
                                      std::optional<QString> successMessage = std::nullopt);

}  // namespace subscriptions
