#pragma once
// The warehouse: its pages, and the hooks goods receipt and returns fill at start-up.
#include "router/feature.h"

Feature skladFeature();
