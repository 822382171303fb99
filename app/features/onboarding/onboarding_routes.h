#pragma once
#include "router/route.h"

#include <QtCore/QList>

// The public onboarding routes: "/pre-auth-quiz", "/select-language", "/intro".
QList<RouteDef> onboardingPublicRoutes();
// The questionnaire of signed-in users: "/onboarding-quiz".
QList<RouteDef> onboardingSignedInRoutes();
