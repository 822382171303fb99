#pragma once
// Goods receipt: its routes (the receipt list, draft links, the form), the warehouse hooks and
// the watcher of phone-scanned drafts, and the short roads into the form other features take.
#include "features/kirim/presentation/kirim_actions.h"
#include "router/feature.h"

Feature kirimFeature();
