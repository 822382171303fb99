#pragma once
// Goods receipt: its routes (the receipt list, draft links, the form), the warehouse hooks and
// the watcher of phone-scanned drafts.
#include "router/feature.h"

Feature kirimFeature();
