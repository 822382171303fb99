#pragma once
// Instalment agreements: the navigation item "/instalments" and the details under it.
#include "router/feature.h"

QList<RouteDef> instalmentsRoutes();
Feature instalmentsFeature();
