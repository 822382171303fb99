#pragma once
// The AI import's review page under its route, opened from the assistant's chat.
#include "router/feature.h"

Feature aiImportFeature();
