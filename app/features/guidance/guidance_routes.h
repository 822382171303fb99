#pragma once
#include "router/route.h"

#include <QtCore/QList>

// "/guidance": the guidance videos page.
QList<RouteDef> guidanceRoutes();
