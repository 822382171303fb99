#pragma once
// A record another business wrote about this shop that waits for this shop's answer. For now
// only what the supplier pages read and a card shows; the confirmations page adds the rest.
#include <QtCore/QString>

#include <optional>

struct TransactionConfirmation {
    std::optional<qint64> id;
    std::optional<qint64> supplierId;
    std::optional<qint64> clientShopId;
    std::optional<QString> senderShopName;
    std::optional<QString> createdAt;
    std::optional<QString> type;  // "debt" or "repayment"
    double amount = 0;
    std::optional<QString> currencyCode;
    std::optional<QString> description;
    std::optional<QString> status;

    bool operator==(const TransactionConfirmation&) const = default;
};
