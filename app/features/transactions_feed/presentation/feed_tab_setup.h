#pragma once
// How the page opens each of its tabs: the page's direction reaches only its own tab, and a
// client or supplier tab opened for incomes or expenses starts at the current month.
#include "features/transactions_feed/data/feed_period.h"
#include "features/transactions_feed/data/transactions_feed_models.h"

#include <QtCore/QString>

#include <optional>

namespace feed {

struct FeedTabSetup {
    std::optional<QString> direction;
    FeedPeriod initialPeriod = FeedPeriod::allTime;
    std::optional<int> currencyId;
    bool operator==(const FeedTabSetup&) const = default;
};

FeedTabSetup feedTabSetup(FeedSource tab, FeedSource pageSource, const std::optional<QString>& pageDirection,
                          std::optional<int> pageCurrency);

// The tab's currency, else the selected shop's, else 1.
int feedTabCurrency(std::optional<int> tabCurrency, std::optional<int> shopCurrency);

// "feed-" + source name + "-" + shop id: a new shop builds a new view with its own feed.
QString feedViewKey(FeedSource source, qint64 shopId);

}  // namespace feed
