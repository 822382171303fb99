#pragma once
// A recorded sale as the seller corrected it: each line's new amount (or quantity and unit
// price), sent back to the sheet it was sold from.
#include "shared/models/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace sales {

struct SaleEditLine {
    std::optional<QString> label;  // null on the wire when none
    QString expression;
    double result = 0;
    int position = 0;  // the line's place in the receipt, from 0
    std::optional<qint64> productId;
    std::optional<double> quantity;
    std::optional<qint64> currencyId;

    // {"expression", "label", "result", "position"} and then "product_id", "quantity" and
    // "currency_id" where present; whole numbers go as integers.
    Json toJson() const;
    bool operator==(const SaleEditLine&) const = default;
};

struct SaleEditDraft {
    qint64 shopId = 0;
    qint64 listId = 0;
    QList<SaleEditLine> lines;
    bool syncClientTransaction = true;

    // {"sync_client_transaction", "items"}
    Json toJson() const;
    bool operator==(const SaleEditDraft&) const = default;
};

}  // namespace sales
