#include "features/onboarding/onboarding_routes.h"

#include "core/state/container.h"
#include "features/onboarding/presentation/intro_page.h"
#include "features/onboarding/presentation/onboarding_quiz_page.h"
#include "features/onboarding/presentation/pre_auth_quiz_page.h"
#include "features/onboarding/presentation/select_language_page.h"
#include "router/router.h"

using namespace Qt::StringLiterals;

namespace {

OnboardingNavigator routerNavigator(ProviderContainer& container) {
    // The router outlives every page it built.
    Router* router = &container.read(routerProvider);
    OnboardingNavigator nav;
    nav.go = [router](const QString& to) { router->go(to); };
    nav.canPop = [router] { return router->canPop(); };
    nav.pop = [router] { router->pop(); };
    return nav;
}

}  // namespace

QList<RouteDef> onboardingPublicRoutes() {
    return {
        {u"/pre-auth-quiz"_s,
         [](ProviderContainer& c, const RouteMatch&) -> QWidget* { return new PreAuthQuizPage(c, routerNavigator(c)); }},
        {u"/select-language"_s,
         [](ProviderContainer& c, const RouteMatch&) -> QWidget* {
             return new SelectLanguagePage(c, routerNavigator(c));
         }},
        {u"/intro"_s, [](ProviderContainer& c, const RouteMatch&) -> QWidget* { return new IntroPage(c, routerNavigator(c)); }},
    };
}

QList<RouteDef> onboardingSignedInRoutes() {
    return {{u"/onboarding-quiz"_s, [](ProviderContainer& c, const RouteMatch&) -> QWidget* {
                 return new OnboardingQuizPage(c, routerNavigator(c));
             }}};
}
