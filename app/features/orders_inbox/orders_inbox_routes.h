#pragma once
// The incoming-orders inbox's one route, "/orders".
#include "router/route.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace OrdersInboxRoutes {
inline QString inbox() { return QStringLiteral("/orders"); }
}  // namespace OrdersInboxRoutes

QList<RouteDef> ordersInboxRoutes();
