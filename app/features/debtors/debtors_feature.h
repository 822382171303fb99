#pragma once
// The debtors list: the home navigation item.
#include "router/feature.h"

Feature debtorsFeature();
