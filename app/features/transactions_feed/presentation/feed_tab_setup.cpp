/*
 * Pure functions that turn the page's arguments into one tab's starting filters, its currency and
 * the key of its view.
 */
#include "features/transactions_feed/presentation/feed_tab_setup.h"

using namespace Qt::StringLiterals;

namespace feed {

FeedTabSetup feedTabSetup(FeedSource tab, FeedSource pageSource, const std::optional<QString>& pageDirection,
                          std::optional<int> pageCurrency) {
    FeedTabSetup setup;
    setup.currencyId = pageCurrency;
    if (tab == pageSource) setup.direction = FeedDirection::normalize(pageDirection);
    // The direction is set only when normalize keeps the text, so "all" leaves a client tab at all
    // time.
    if (setup.direction && tab != FeedSource::employee) setup.initialPeriod = FeedPeriod::thisMonth;
    return setup;
}

int feedTabCurrency(std::optional<int> tabCurrency, std::optional<int> shopCurrency) {
    return tabCurrency.value_or(shopCurrency.value_or(1));
}

QString feedViewKey(FeedSource source, qint64 shopId) {
    return u"feed-"_s + feedSourceName(source) + u'-' + QString::number(shopId);
}

}  // namespace feed
