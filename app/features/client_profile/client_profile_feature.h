#pragma once
// A client's page, under the clients item.
#include "router/feature.h"

Feature clientProfileFeature();
