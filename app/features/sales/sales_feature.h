#pragma once
// The point of sale.
#include "router/feature.h"

Feature salesFeature();
