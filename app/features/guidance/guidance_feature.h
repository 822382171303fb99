#pragma once
// The guidance videos.
#include "router/feature.h"

Feature guidanceFeature();
