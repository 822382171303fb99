#pragma once
// The demo service's questionnaires: the yes/no questions before sign-up, the onboarding
// questionnaire's texts, and its answers. "users/info" says the questionnaire is due for the
// demo account (an existing user) until it has sent its answers; other users are not asked.
#include "shared/models/json.h"

#include <QtCore/QtGlobal>

namespace devserver {

class DemoKit;
class DemoWorld;

// The "onboarding_quiz" object of "users/info" for a user.
Json demoOnboardingQuizOf(const DemoWorld& world, qint64 userId);

void installDemoOnboarding(DemoKit& kit);

}  // namespace devserver
