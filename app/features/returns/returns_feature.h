#pragma once
// Returns: the warehouse hooks so far; the pages are planned (app/app).
#include "router/feature.h"

Feature returnsFeature();
