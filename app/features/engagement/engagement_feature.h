#pragma once
// Rewards and banners: the rewards page and the social task pages.
#include "router/feature.h"

Feature engagementFeature();
