#pragma once
// Where the shop pages are: the shop page (a navigation item) with a seller's profile under it,
// and the sellers' tracking pages.
#include "router/route.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace ShopRoutes {
inline QString page() { return QStringLiteral("/shop"); }
inline QString tracking() { return QStringLiteral("/shop/tracking"); }
QString sellerProfile(qint64 sellerId);
// "/shop/tracking/5?name=Ali": the name goes in the query when given.
QString sellerRoute(qint64 userId, const std::optional<QString>& name = std::nullopt);

// The name a seller page is titled with: "name" of an extra map, else the query's "name".
std::optional<QString> sellerName(const RouteMatch& match);
}  // namespace ShopRoutes

// "/shop/tracking" and "/shop/tracking/:userId", inside the shell.
QList<RouteDef> shopShellRoutes();
// "/shop" and "/shop/sellers/:sellerId", the navigation item's pages.
QList<RouteDef> shopNavigationRoutes();
