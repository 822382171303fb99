#pragma once
// Goods receipt: the form's route, the warehouse hooks and the watcher of phone-scanned drafts;
// the receipt list and the draft links are planned (app/app).
#include "router/feature.h"

Feature kirimFeature();
