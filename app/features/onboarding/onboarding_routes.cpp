#include "features/onboarding/onboarding_routes.h"

#include "router/placeholder_page.h"

using namespace Qt::StringLiterals;

namespace {
RouteDef placeholder(QString pattern, QString name) {
    return {std::move(pattern), [name](ProviderContainer&, const RouteMatch& m) { return makePlaceholderPage(name, m); }};
}
}  // namespace

QList<RouteDef> onboardingPublicRoutes() {
    return {placeholder(u"/pre-auth-quiz"_s, u"PreAuthQuizPage"_s),
            placeholder(u"/select-language"_s, u"SelectLanguagePage"_s),
            placeholder(u"/intro"_s, u"IntroPage"_s)};
}

QList<RouteDef> onboardingSignedInRoutes() {
    return {placeholder(u"/onboarding-quiz"_s, u"OnboardingQuizPage"_s)};
}
