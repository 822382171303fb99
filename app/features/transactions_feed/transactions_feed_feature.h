#pragma once
// The transactions feed: its page at "/transactions-feed", and the feed view the statistics
// page embeds for its employees tab.
#include "features/transactions_feed/presentation/transactions_feed_view.h"
#include "features/transactions_feed/transactions_feed_routes.h"
#include "router/feature.h"

Feature transactionsFeedFeature();
