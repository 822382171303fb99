#pragma once
// Rewards and banners: the social task pages; the rewards page itself is planned (app/app).
#include "router/feature.h"

Feature engagementFeature();
