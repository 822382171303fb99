#pragma once
// Statistics: the debt and repayment chart under the statistics page.
#include "router/feature.h"

Feature statisticsFeature();
