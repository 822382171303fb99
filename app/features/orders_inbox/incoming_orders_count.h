#pragma once
// The number of incoming catalog orders of the selected shop (the sidebar's badge), fetched
// again every minute while the user may handle orders; 0 otherwise, and 0 after a failure.
#include "core/state/provider.h"

extern const FutureProvider<int> incomingOrdersCountProvider;
