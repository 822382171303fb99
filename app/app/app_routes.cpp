/*
 * Decides which page a location leads to. The features' routes are joined into one table, and a
 * redirect checks each match against the session first and the onboarding flags second.
 * appRouting() packs both with the home path and the listeners that re-run the redirect, and the
 * override hands the result to the router's provider.
 */
#include "app/app_routes.h"

#include "app/app_features.h"
#include "core/session/session.h"
#include "core/state/container.h"
#include "features/onboarding/onboarding_feature.h"

using namespace Qt::StringLiterals;

namespace AppRoutes {

QString instalmentDetails(qint64 id) { return u"/instalments/"_s + QString::number(id); }
QString sellerProfile(qint64 id) { return u"/shop/sellers/"_s + QString::number(id); }

bool isAuthPath(QStringView path) {
    return path == u"/sign-in" || path == u"/sign-up" || path == u"/otp" || path == u"/forgot-password";
}

bool isPreAuthPath(QStringView path) {
    return path == u"/pre-auth-quiz" || path == u"/select-language" || path == u"/intro";
}

}  // namespace AppRoutes

namespace {
// Signed out, "/home" leads to "/sign-in"; signed in, "/sign-in" leads to "/home". "/intro" passes
// this check either way, so the onboarding rules decide on it.
std::optional<QString> sessionRedirect(ProviderContainer& container, const RouteMatch& m) {
    const Session session = container.read(sessionProvider);
    const bool auth = AppRoutes::isAuthPath(m.path);
    const bool preAuth = AppRoutes::isPreAuthPath(m.path);
    if (session.isLoggedIn) {
        if (auth || (preAuth && m.path != u"/intro")) return AppRoutes::home.toString();
    } else if (!auth && !preAuth) {
        return AppRoutes::signIn.toString();
    }
    return onboardingRedirect(container, m.path);
}
}  // namespace

RouteTable routeTable(const QList<Feature>& features) {
    RouteTable table;
    for (const Feature& f : features) table.topLevel << f.topLevelRoutes;
    for (const Feature& f : features) table.shell << f.shellRoutes;
    // A pass of its own, so that a navigation route of the first feature still comes after a shell
    // route of the last.
    for (const Feature& f : features) table.shell << f.navigationRoutes;
    return table;
}

RouteTable appRouteTable() { return routeTable(appFeatures()); }

Routing appRouting() {
    Routing routing;
    routing.table = appRouteTable();
    routing.home = AppRoutes::home.toString();
    routing.redirect = &sessionRedirect;
    // The sign-in pages are never where a restart returns to.
    routing.remembers = [](const RouteMatch& m) {
        return !AppRoutes::isAuthPath(m.path) && !AppRoutes::isPreAuthPath(m.path);
    };
    // The redirect takes the session with read(), which does not subscribe, so changes have to be
    // listened for here.
    routing.listenInputs = [](Ref ref, std::function<void()> refresh) {
        ref.listen(sessionProvider, [refresh] { refresh(); });
        ref.listen(shouldSelectLanguageProvider, [refresh] { refresh(); });
        ref.listen(shouldShowPreAuthQuizProvider, [refresh] { refresh(); });
        ref.listen(shouldShowOnboardingQuizProvider, [refresh] { refresh(); });
    };
    return routing;
}

Override appRoutingOverride() {
    return routingProvider.overrideWith([](Ref) { return appRouting(); });
}
