#pragma once
// The navigation shell: it frames the signed-in pages.
#include "router/feature.h"

Feature shellFeature();
