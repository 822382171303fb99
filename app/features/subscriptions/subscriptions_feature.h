#pragma once
// Payments as other features reach them: the payment method dialog every payment goes through,
// and the lines of what is being paid for that it shows. The providers and the handling of an
// order's answer are in subscriptions_controller.h.
#include "router/feature.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class ProviderContainer;
class QWidget;

Feature subscriptionsFeature();

namespace subscriptions {

// One line of what is being paid for: the label at the left, the value at the right.
QWidget* summaryRow(const QString& label, const QString& value, bool highlight = false, bool strikethrough = false);

// The chosen payment-system code; none when cancelled or closed otherwise. The dialog takes
// the summary and footer views. requiredAmount: checked against the referral balance.
QCoro::Task<std::optional<QString>> showPaymentMethodDialog(QWidget* context, ProviderContainer& container,
                                                            QList<QWidget*> summary, QString title,
                                                            bool allowReferralBalance = true,
                                                            QList<QWidget*> footer = {},
                                                            std::optional<double> requiredAmount = std::nullopt);

}  // namespace subscriptions
