#pragma once
// The onboarding questionnaire's service side: the texts (cached on the device for a day) and
// the answers. Whether the quiz is due comes with the user info (onboardingGateProvider).
#include "core/network/api_result.h"
#include "core/state/provider.h"
#include "features/onboarding/data/onboarding_quiz_models.h"
#include "features/onboarding/onboarding_gate.h"

#include <optional>

class ApiClient;
class Clock;
class DevicePrefs;

class OnboardingQuizRepository {
public:
    OnboardingQuizRepository(ApiClient& api, DevicePrefs& prefs, Clock& clock)
        : api_(api), prefs_(prefs), clock_(clock) {}

    // Never failing: a fresh cache, the service, a stale cache, or the empty content.
    QCoro::Task<OnboardingQuizContent> loadContent();
    // The reply's body is not read: every successful answer is a success.
    QCoro::Task<ApiResult<Unit>> saveQuizAnswers(OnboardingQuizRequest request);

private:
    std::optional<OnboardingQuizContent> readCache() const;

    ApiClient& api_;
    DevicePrefs& prefs_;
    Clock& clock_;
};

extern const ServiceProvider<OnboardingQuizRepository> onboardingQuizRepositoryProvider;
