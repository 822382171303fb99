#pragma once
// Where the to-do page is, and the route that builds it.
#include <QtCore/QList>

struct RouteDef;

namespace todo {

inline constexpr auto todoPath = u"/todo";

QList<RouteDef> todoRoutes();

}  // namespace todo
