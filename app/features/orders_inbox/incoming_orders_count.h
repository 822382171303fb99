#pragma once
// The number of new incoming catalog orders of the selected shop (the sidebar's badge); 0
// until the orders inbox loads.
#include "core/state/provider.h"

extern const FutureProvider<int> incomingOrdersCountProvider;
