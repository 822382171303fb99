#pragma once
// The cash register's routes: the main page at "/kassa" (its tab and add dialog from the query),
// the balance chart, a kind's statistics and a category's entries. Paths are built by
// KassaRoutes (cash_register_controller.h).
#include "router/route.h"

#include <QtCore/QList>

QList<RouteDef> cashRegisterRoutes();
