#pragma once
// The assistant.
#include "router/feature.h"

Feature aiSupportFeature();
