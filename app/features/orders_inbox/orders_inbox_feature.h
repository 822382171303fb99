#pragma once
// Incoming orders: the inbox page at "/orders"; the sidebar's count badge comes from
// incoming_orders_count.h.
#include "router/feature.h"

Feature ordersInboxFeature();
