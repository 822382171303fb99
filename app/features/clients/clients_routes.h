#pragma once
#include "router/route.h"

#include <QtCore/QString>

// "/clients": the clients page.
RouteDef clientsRoute();
// The location of the clients page, for the features that open it.
QString clientsLocation();
