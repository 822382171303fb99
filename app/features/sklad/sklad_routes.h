#pragma once
// The warehouse's routes and locations.
#include "router/route.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace SkladRoutes {
inline constexpr QStringView page = u"/sklad";
inline constexpr QStringView catalogImport = u"/sklad/catalog-import";
QString product(qint64 id);
QString inventory(qint64 id);
}  // namespace SkladRoutes

QList<RouteDef> skladRoutes();
