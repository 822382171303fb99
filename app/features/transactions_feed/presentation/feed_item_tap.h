#pragma once
// What tapping a feed row does: a supplier's record opens its detail dialog, a client's debt
// its sale receipt; anything else does nothing and shows no chevron.
#include "features/transactions_feed/data/transactions_feed_models.h"

#include <QtCore/QString>

namespace feed {

struct FeedTapAction {
    enum class Kind { none, supplierDetail, receipt };
    Kind kind = Kind::none;
    qint64 supplierId = 0;  // supplierDetail: 0 when the row names no supplier
    qint64 transactionId = 0;
    QString location;  // receipt
    bool operator==(const FeedTapAction&) const = default;
};

FeedTapAction feedItemTap(FeedSource source, const FeedItem& item, bool expense);

}  // namespace feed
