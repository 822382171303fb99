#pragma once
// A debt or repayment another business on the service recorded about one of the user's shops,
// waiting for that shop to accept or reject it; its details and a page of them. Any screen may
// build one by hand with only some fields set, so every field but two may be missing.
#include "features/suppliers/suppliers_controller.h"
#include "shared/models/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

struct TransactionConfirmation {
    QString direction = QStringLiteral("client_to_supplier");  // or "supplier_to_client"
    bool isWarehouseIntake = false;
    std::optional<SupplierSaleSummary> saleSummary;
    std::optional<qint64> id;
    std::optional<QString> type;  // "debt" or "repayment"
    std::optional<double> amount;
    std::optional<QString> currencyCode;
    std::optional<QString> shopName;     // the business that recorded it
    std::optional<qint64> clientShopId;  // the user's shop it is addressed to
    std::optional<qint64> supplierId;    // among that shop's suppliers
    std::optional<QString> description;
    std::optional<QString> imageUrl;
    std::optional<QString> voiceUrl;
    std::optional<QString> status;     // "pending", "accepted", "auto_accepted", "rejected", "cancelled"
    std::optional<QString> createdAt;  // as sent
    std::optional<QString> rejectionReason;

    bool isDebt() const { return type == u"debt"; }
    // Whether the amount counts as income for the receiving shop.
    bool isRecipientIncome() const;

    static TransactionConfirmation fromJson(const Json& o);
    bool operator==(const TransactionConfirmation&) const = default;
};

struct ConfirmationDetails {
    std::optional<QString> senderUserName;
    std::optional<QString> senderUserPhone;
    std::optional<QString> senderShopName;
    std::optional<QString> senderShopAddress;
    std::optional<TransactionConfirmation> transactionConfirmation;

    // From the whole answer.
    static ConfirmationDetails fromJson(const Json& body);
    bool operator==(const ConfirmationDetails&) const = default;
};

// One page of confirmations (the screen of that name shows them).
struct ConfirmationsPageData {
    QList<TransactionConfirmation> items;
    std::optional<qint64> lastPage;

    // From the whole answer; a "data" that is there but no list fails.
    static ConfirmationsPageData fromJson(const Json& body);
    bool operator==(const ConfirmationsPageData&) const = default;
};

struct RejectAllResult {
    qint64 rejected = 0;
    qint64 remaining = 0;
    qint64 skipped = 0;

    static RejectAllResult fromJson(const Json& body);
    bool operator==(const RejectAllResult&) const = default;
};

// The top-level "count" as an integer (a number or a text of one), else 0.
qint64 confirmationCountOf(const Json& body);
