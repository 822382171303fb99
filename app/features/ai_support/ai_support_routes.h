#pragma once
#include "router/route.h"

#include <QtCore/QList>

// "/ai-support": no page of its own; it opens the assistant's panel and shows "/home".
QList<RouteDef> aiSupportRoutes();
