#pragma once
// Why one SMS of a mailing failed, from the code and the free text the service, the operators or
// the phone gateway gave, and the line the shop owner reads about it.
#include <QtCore/QString>

#include <optional>

namespace mailings {

enum class SmsFailureKind {
    inactiveNumber,
    expired,
    businessCountry,
    shopDisabled,
    clientOptedOut,
    noCredits,
    badTemplate,
    missingBusinessPhone,
    emptyText,
    notModerated,
    numberForbidden,
    gatewayOffline,
    accountPhoneMissing,
    providerUnavailable,
    operatorRejected,
    numberUnreachable,
    shopNameBlocked,
    debtSettled,
    debtCancelled,
    reminderDatePassed,
};

// The whole message (case, apostrophes, "ё", blanks and one final "." or "!" aside) is one of
// the known inactive-number phrases.
bool isInactiveNumberFailure(const std::optional<QString>& message);
// None when nothing is known about it (an empty message included).
std::optional<SmsFailureKind> classifySmsFailure(const std::optional<QString>& code,
                                                 const std::optional<QString>& message);
// In the interface language: the kind's explanation, else the trimmed message, else a plain
// "could not send".
QString smsFailureReasonText(const std::optional<QString>& code, const std::optional<QString>& message);
QString smsFailureKindText(SmsFailureKind kind);

}  // namespace mailings
