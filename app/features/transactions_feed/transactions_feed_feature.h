#pragma once
// The transactions feed: its page at "/transactions-feed", and the feed view the statistics
// page embeds for its employees tab.
#include "features/transactions_feed/transactions_feed_routes.h"
#include "router/feature.h"

class ProviderContainer;
class QWidget;

Feature transactionsFeedFeature();

namespace feed {

// The employees' records of a shop in one currency, over all time, as the feed page lists them.
QWidget* makeEmployeeFeedView(ProviderContainer& container, qint64 shopId, int currencyId, QWidget* parent);

}  // namespace feed
