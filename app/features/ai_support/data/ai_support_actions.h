#pragma once
// What an assistant's answer may carry: buttons that open the program's own dialogs, and what
// the answer cost. Read tolerantly: a malformed entry is simply left out of its list.
#include "shared/models/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace ai_support {

// A positive number: a number, or a text once its blanks are gone; else none.
std::optional<double> aiActionAmount(const Json& value);
// A text that is not blank (trimmed), or a number in decimal; else none.
std::optional<QString> aiActionText(const Json& value);

struct AiChatAction {
    QString type;                        // "review_import" or "navigate"
    QString draftId;                     // review_import only
    QString action;                      // navigate only
    std::shared_ptr<const Json> params;  // an object; empty for review_import
    QString label;

    bool isReviewImport() const { return type == u"review_import"; }
    // params "client_id" read as an integer.
    std::optional<qint64> clientId() const;
    // A param as aiActionText or aiActionAmount reads it.
    std::optional<QString> textParam(const char* key) const;
    std::optional<double> amountParam(const char* key) const;
    // A new product's price: "price"; "sale_price" only when "price" is absent or null, so a
    // price that is there but not positive does not fall back to it.
    std::optional<double> productPrice() const;
    // A debt's shop: "shop_id" when it is at least 1.
    std::optional<qint64> shopId() const;
    const Json& paramsJson() const;

    static std::optional<AiChatAction> tryParse(const Json& value);
    // At most the first three valid ones.
    static QList<AiChatAction> listFrom(const Json& value);
};

struct AiCharge {
    QString feature;
    QString source;  // "first_free", "quota", "wallet"; anything else is free
    qint64 units = 0;
    double amount = 0;
    QString currency = QStringLiteral("UZS");
    std::optional<qint64> quotaLeft;

    bool isScan() const { return feature == u"ai_scan" || feature == u"ai_invoice_scan"; }

    static std::optional<AiCharge> tryParse(const Json& value);
    static QList<AiCharge> listFrom(const Json& value);
};

struct AiImportSuggestion {
    std::optional<QString> stockMode;
    std::optional<QString> reason;

    static std::optional<AiImportSuggestion> tryParse(const Json& value);
};

// A number truncated, a trimmed decimal integer text; anything else nothing.
std::optional<qint64> aiReadInt(const Json& value);
// A number as it is, a trimmed numeric text; anything else nothing.
std::optional<double> aiReadNumber(const Json& value);

}  // namespace ai_support
