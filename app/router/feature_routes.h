#pragma once
// Every feature's routes, from one list per place: a feature adds its routes function here
// (taking the place of its placeholders) and nowhere else. The order of the lists is fixed.
#include "router/route.h"

#include <QtCore/QList>

// The pages outside the navigation shell: sign-in, then the onboarding pages.
QList<RouteDef> topLevelRoutes();

// The feature routes inside the navigation shell, joined in their fixed order.
QList<RouteDef> featureRoutes();

// The pages of the navigation items, in the navigation order; a child's path is appended to
// its item's path.
QList<RouteDef> navigationItemRoutes();
