#pragma once
// The calculator dialog the navigation opens.
#include "features/calculator/presentation/calculator_dialog.h"
#include "router/feature.h"

Feature calculatorFeature();
