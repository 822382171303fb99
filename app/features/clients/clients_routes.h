#pragma once
#include "router/route.h"

// "/clients": the clients page.
RouteDef clientsRoute();
