#pragma once
// The sales whose outcome is unknown (the answer never came), kept in the local store under
// sales.uncertain_sales, one entry per shop and sheet copy, so that such a sale can be found
// again on the service whatever becomes of the checkout. No token or other secret is kept.
#include "features/sales/data/sale_models.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

class LocalStorage;

namespace sales {

inline const QString uncertainSalesKey = QStringLiteral("sales.uncertain_sales");

struct UncertainSale {
    qint64 shopId = 0;
    std::optional<qint64> sheetCopy;     // the copy the sale was sent against
    std::optional<qint64> sourceListId;  // the live sheet it was copied from
    std::optional<qint64> clientId;
    qint64 currencyId = 0;
    QList<CurrencyCheckout> currencies;
    QDateTime at;
};

// Both write in the background; the store is read and changed in memory at once.
// Replaces the entry of the same shop and sheet copy.
void keepUncertainSale(LocalStorage& store, const UncertainSale& sale);
// Nothing is written when no entry is kept.
void forgetUncertainSale(LocalStorage& store, qint64 shopId, qint64 sheetCopy);

}  // namespace sales
