#pragma once
// The sales whose outcome is not known, kept in the local store under sales.uncertain_sales, one
// entry per shop and sheet copy, so that such a sale can be found again on the service whatever
// becomes of the checkout or the program. An entry is written before the sale's request leaves
// and goes once a definite answer came or the seller checked or forgot it. No token or other
// secret is kept.
#include "features/sales/data/sale_models.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class LocalStorage;

namespace sales {

inline const QString uncertainSalesKey = QStringLiteral("sales.uncertain_sales");

struct UncertainSale {
    qint64 shopId = 0;
    std::optional<qint64> sheetCopy;     // the copy the sale was sent against
    std::optional<qint64> sourceListId;  // the live sheet it was copied from
    std::optional<qint64> clientId;
    std::optional<QString> clientName;
    qint64 currencyId = 0;
    QList<CurrencyCheckout> currencies;  // a structured sale's totals and payments
    double baseAmount = 0;               // a simple sale's total
    QString totalText;                   // what the sale came to as the checkout showed it
    QDateTime at;

    bool operator==(const UncertainSale&) const = default;
};

// Replaces the entry of the same shop and sheet copy. The store changes in memory at once; the
// task ends once the entry is on disk (false when it could not be written).
QCoro::Task<bool> keepUncertainSale(LocalStorage& store, const UncertainSale& sale);
// Writes in the background; nothing is written when no entry is kept.
void forgetUncertainSale(LocalStorage& store, qint64 shopId, qint64 sheetCopy);
// The shop's entries, oldest first; entries that do not read are skipped.
QList<UncertainSale> readUncertainSales(const LocalStorage& store, qint64 shopId);

}  // namespace sales
