#pragma once
// The payment screens' own texts, in the language of the interface.
#include <QtCore/QString>

namespace subscriptions {

struct SubStr {
    QString selectPaymentType() const;
    QString referralBalance() const;
    QString referralShort() const;
    QString buy() const;
    QString cancel() const;
};

}  // namespace subscriptions
