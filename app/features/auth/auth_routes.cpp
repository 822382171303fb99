/*
 * Pairs each sign-in path with a builder that makes its page from the container; the page comes
 * back as a raw pointer, without a parent, for the caller to own.
 */
#include "features/auth/auth_routes.h"

#include "features/auth/presentation/forgot_password_page.h"
#include "features/auth/presentation/otp_page.h"
#include "features/auth/presentation/sign_in_page.h"
#include "features/auth/presentation/sign_up_page.h"

#include "core/state/container.h"

using namespace Qt::StringLiterals;

namespace {

// Compares the exact type first, because value<OtpArgs>() on another type could convert or give a
// default object; an extra holding the int 5 yields nullopt.
std::optional<OtpArgs> otpArgsOf(const RouteMatch& m) {
    if (!m.extra.isValid() || m.extra.metaType() != QMetaType::fromType<OtpArgs>()) return std::nullopt;
    return m.extra.value<OtpArgs>();
}

}  // namespace

QList<RouteDef> authRoutes() {
    return {
        {u"/sign-in"_s, [](ProviderContainer& c, const RouteMatch&) -> QWidget* { return new SignInPage(c); }},
        {u"/sign-up"_s, [](ProviderContainer& c, const RouteMatch&) -> QWidget* { return new SignUpPage(c); }},
        {u"/otp"_s, [](ProviderContainer& c, const RouteMatch& m) -> QWidget* { return new OtpPage(c, otpArgsOf(m)); }},
        {u"/forgot-password"_s,
         [](ProviderContainer& c, const RouteMatch&) -> QWidget* { return new ForgotPasswordPage(c); }},
    };
}
