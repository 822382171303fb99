#pragma once
// The number of transaction confirmations awaiting the user's answer (the sidebar's badge);
// 0 until the confirmations load.
#include "core/state/provider.h"

extern const FutureProvider<int> pendingConfirmationsCountProvider;
