/*
 * Ties the onboarding paths to their pages through builder functions, with one list for visitors
 * and one for signed-in users.
 */
#include "features/onboarding/onboarding_routes.h"

#include "core/state/container.h"
#include "features/onboarding/presentation/intro_page.h"
#include "features/onboarding/presentation/onboarding_quiz_page.h"
#include "features/onboarding/presentation/pre_auth_quiz_page.h"
#include "features/onboarding/presentation/select_language_page.h"

using namespace Qt::StringLiterals;

// No parent is passed to the new page, so the caller of a builder has to take it over.
QList<RouteDef> onboardingPublicRoutes() {
    return {
        {u"/pre-auth-quiz"_s,
         [](ProviderContainer& c, const RouteMatch&) -> QWidget* { return new PreAuthQuizPage(c); }},
        {u"/select-language"_s,
         [](ProviderContainer& c, const RouteMatch&) -> QWidget* { return new SelectLanguagePage(c); }},
        {u"/intro"_s, [](ProviderContainer& c, const RouteMatch&) -> QWidget* { return new IntroPage(c); }},
    };
}

// onboardingRedirect sends users to this exact path; change both together.
QList<RouteDef> onboardingSignedInRoutes() {
    return {{u"/onboarding-quiz"_s,
             [](ProviderContainer& c, const RouteMatch&) -> QWidget* { return new OnboardingQuizPage(c); }}};
}
