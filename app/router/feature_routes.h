#pragma once
// The routes inside the navigation shell. Each feature's list takes the place of its
// placeholders here as the feature is built; the order of the lists is fixed.
#include "router/route.h"

#include <QtCore/QList>

// Every feature's routes, joined in their fixed order.
QList<RouteDef> featureRoutes();

// The pages of the navigation items, in the navigation order; a child's path is appended to
// its item's path.
QList<RouteDef> navigationItemRoutes();
