#pragma once
// Goods receipt: the warehouse hooks and the watcher of phone-scanned drafts; the pages are planned (app/app).
#include "router/feature.h"

Feature kirimFeature();
