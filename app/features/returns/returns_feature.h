#pragma once
// Returns: the four pages and the warehouse's return and write-off hooks.
#include "router/feature.h"

QList<RouteDef> returnsRoutes();
Feature returnsFeature();
