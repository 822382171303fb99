#pragma once
// Rentals: the add page and the details page of a client's agreement.
#include "router/feature.h"

QList<RouteDef> rentalsRoutes();
Feature rentalsFeature();
