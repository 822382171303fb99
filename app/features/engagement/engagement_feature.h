#pragma once
// Rewards and banners; the reward pages are planned (app/app).
#include "router/feature.h"

Feature engagementFeature();
