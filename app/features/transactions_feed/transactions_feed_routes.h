#pragma once
// Where the feed page is, and the location other features open it at.
#include "features/transactions_feed/feed_source.h"
#include "router/route.h"

#include <QtCore/QList>

#include <QtCore/QString>

#include <optional>

class QUrlQuery;

namespace feed {

struct TransactionsFeedPaths {
    static constexpr auto feed = u"/transactions-feed";
};

// "/transactions-feed?source=<name>&direction=all[&currency=<id>]".
QString transactionsFeedLocation(std::optional<int> currencyId, FeedSource source);

// What the page's query asks for: an unknown source is the clients', a currency that is no
// number none; the direction is passed on as it came.
struct FeedPageArgs {
    FeedSource source = FeedSource::client;
    std::optional<QString> direction;
    std::optional<int> currencyId;
    bool operator==(const FeedPageArgs&) const = default;
};
FeedPageArgs feedPageArgs(const QUrlQuery& query);

// The page at "/transactions-feed", opened with what its query asks for.
QList<RouteDef> transactionsFeedRoutes();

}  // namespace feed
