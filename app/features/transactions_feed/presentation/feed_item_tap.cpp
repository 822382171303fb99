#include "features/transactions_feed/presentation/feed_item_tap.h"

#include "features/sales/sales_routes.h"

namespace feed {

FeedTapAction feedItemTap(FeedSource source, const FeedItem& item, bool expense) {
    switch (source) {
    case FeedSource::supplier: return {FeedTapAction::Kind::supplierDetail, item.clientId.value_or(0), item.id, {}};
    case FeedSource::client:
        // An expense row of a client is a debt: its id is the sale's.
        if (expense) return {FeedTapAction::Kind::receipt, 0, item.id, SalesRoutes::receipt(item.id)};
        return {};
    case FeedSource::employee: return {};
    }
    return {};
}

}  // namespace feed
