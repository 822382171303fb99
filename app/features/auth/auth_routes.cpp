#include "features/auth/auth_routes.h"

#include "router/placeholder_page.h"

using namespace Qt::StringLiterals;

namespace {
RouteDef placeholder(QString pattern, QString name) {
    return {std::move(pattern), [name](ProviderContainer&, const RouteMatch& m) { return makePlaceholderPage(name, m); }};
}
}  // namespace

QList<RouteDef> authRoutes() {
    return {placeholder(u"/sign-in"_s, u"SignInPage"_s), placeholder(u"/sign-up"_s, u"SignUpPage"_s),
            placeholder(u"/otp"_s, u"OtpPage"_s), placeholder(u"/forgot-password"_s, u"ForgotPasswordPage"_s)};
}
