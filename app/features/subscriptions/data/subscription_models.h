#pragma once
// The payment providers the service offers, and the payment-system codes an order carries.
#include "shared/models/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace subscriptions {

struct PaymentProvider {
    qint64 id = 0;
    QString name;
    QString code;  // sent as "paysys"
    std::optional<QString> displayName;
    std::optional<QString> logoUrl;
    bool isEnabled = false;
    bool isDefault = false;

    // The display name when there is one, else the name.
    QString label() const { return displayName && !displayName->isEmpty() ? *displayName : name; }
    // A display name or logo address of another type than text fails the read (ParseError).
    static PaymentProvider fromJson(const Json& o);
    bool operator==(const PaymentProvider&) const = default;
};

// The body's "data" list; not a list reads as none, elements that are no object are skipped.
QList<PaymentProvider> paymentProvidersFromJson(const Json& body);
// Payme, then Click (the default): offered when the service offers none that can be used.
QList<PaymentProvider> builtInPaymentProviders();

namespace PaySys {
inline const QString wallet = QStringLiteral("wallet");
inline const QString referralBalance = QStringLiteral("referal_balance");
// Paid from a balance kept by the service, not on a provider's page.
inline bool isInternal(const QString& code) { return code == wallet || code == referralBalance; }
}  // namespace PaySys

}  // namespace subscriptions
