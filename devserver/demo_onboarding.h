#pragma once
// The demo service's questionnaires: the yes/no questions before sign-up, the onboarding
// questionnaire's texts, and its answers. "users/info" says the questionnaire is due for the
// demo account (an existing user) until it has sent its answers; other users are not asked.
#include <memory>

namespace devserver {

class DemoAuth;
class FakeServer;

void installDemoOnboarding(FakeServer& server, std::shared_ptr<DemoAuth> auth);

}  // namespace devserver
