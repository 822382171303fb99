#include "features/auth/auth_routes.h"

#include "features/auth/presentation/forgot_password_page.h"
#include "features/auth/presentation/otp_page.h"
#include "features/auth/presentation/sign_in_page.h"
#include "features/auth/presentation/sign_up_page.h"
#include "router/router.h"

#include "core/state/container.h"

using namespace Qt::StringLiterals;

namespace {

AuthNavigator routerNavigator(ProviderContainer& container) {
    // The router outlives every page it built.
    Router* router = &container.read(routerProvider);
    AuthNavigator nav;
    nav.push = [router](const QString& to, const QVariant& extra) { router->push(to, extra); };
    nav.replace = [router](const QString& to, const QVariant& extra) { router->replace(to, extra); };
    nav.go = [router](const QString& to, const QVariant& extra) { router->go(to, extra); };
    nav.canPop = [router] { return router->canPop(); };
    nav.pop = [router] { router->pop(); };
    return nav;
}

std::optional<OtpArgs> otpArgsOf(const RouteMatch& m) {
    if (!m.extra.isValid() || m.extra.metaType() != QMetaType::fromType<OtpArgs>()) return std::nullopt;
    return m.extra.value<OtpArgs>();
}

}  // namespace

QList<RouteDef> authRoutes() {
    return {
        {u"/sign-in"_s,
         [](ProviderContainer& c, const RouteMatch&) -> QWidget* { return new SignInPage(c, routerNavigator(c)); }},
        {u"/sign-up"_s,
         [](ProviderContainer& c, const RouteMatch&) -> QWidget* { return new SignUpPage(c, routerNavigator(c)); }},
        {u"/otp"_s,
         [](ProviderContainer& c, const RouteMatch& m) -> QWidget* {
             return new OtpPage(c, routerNavigator(c), otpArgsOf(m));
         }},
        {u"/forgot-password"_s,
         [](ProviderContainer& c, const RouteMatch&) -> QWidget* {
             return new ForgotPasswordPage(c, routerNavigator(c));
         }},
    };
}
