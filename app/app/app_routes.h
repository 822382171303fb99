#pragma once
// What the program routes: the table read from the features' list, and the rules that read the
// session and the onboarding due-flags. Start-up binds them to routingProvider.
#include "router/feature.h"
#include "router/router.h"

#include <QtCore/QList>
#include <QtCore/QString>

// Paths the rules and the pages share.
namespace AppRoutes {
// The first navigation item's path.
inline constexpr QStringView home = u"/home";
inline constexpr QStringView signIn = u"/sign-in";
inline constexpr QStringView notifications = u"/notifications";

QString instalmentDetails(qint64 id);
QString sellerProfile(qint64 id);

// "/sign-in", "/sign-up", "/otp", "/forgot-password".
bool isAuthPath(QStringView path);
// "/pre-auth-quiz", "/select-language", "/intro".
bool isPreAuthPath(QStringView path);
}  // namespace AppRoutes

// The features' routes in list order: every top-level route outside the shell; inside it every
// feature route, then every navigation item's.
RouteTable routeTable(const QList<Feature>& features);
// The route table of the program (appFeatures()).
RouteTable appRouteTable();

// The program's routing: its table and its redirect (signed out: sign-in; signed in: not the
// sign-in pages; then onboarding), re-run on every change of the session and the due-flags.
Routing appRouting();
// appRouting() bound to routingProvider: what start-up binds, and what a test over the
// program's routes binds.
Override appRoutingOverride();
