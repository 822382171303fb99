#pragma once
// The community: "/community" shows the shared room for now.
#include "router/feature.h"

Feature communityFeature();
