#pragma once
// Whether a visitor must first choose a language or see the pre-auth quiz, and whether a
// signed-in user must answer the onboarding quiz. The router watches the three due-flags and
// asks onboardingRedirect after its own rules.
#include "core/network/api_result.h"
#include "core/state/notifier.h"
#include "shared/models/json.h"

#include <QtCore/QString>

#include <optional>

class DevicePrefs;
class ProviderContainer;

// What the service says about the onboarding quiz of the signed-in user.
struct OnboardingGateInfo {
    bool shouldShowQuiz = false;
    bool isExistingUser = false;

    // From the whole "users/info" body. Only JSON booleans count: 1 and "true" are false.
    static OnboardingGateInfo fromJson(const Json& body);
    bool operator==(const OnboardingGateInfo&) const = default;
};

// Bumped after an onboarding key of the device container was written, so the loaders that
// read those keys compute again.
class RevisionNotifier : public Notifier<int> {
public:
    void bump() { setState(state() + 1); }

protected:
    int build(Ref) override { return 0; }
};

// The quiz was finished in this run by the user now signed in; back to false when the user id
// changes. Never stored.
class FlagNotifier : public Notifier<bool> {
public:
    void set(bool value) { setState(value); }

protected:
    bool build(Ref ref) override;
};

extern const NotifierProvider<RevisionNotifier> devicePrefsRevisionProvider;
extern const NotifierProvider<FlagNotifier> onboardingQuizDoneProvider;
extern const FutureProvider<OnboardingGateInfo> onboardingGateProvider;
extern const FutureProvider<bool> shouldSelectLanguageProvider;
extern const FutureProvider<bool> shouldShowPreAuthQuizProvider;
extern const FutureProvider<bool> shouldShowOnboardingQuizProvider;

// The pre-auth quiz mark on the device.
QCoro::Task<bool> preAuthQuizHasBeenSeen(DevicePrefs& prefs);
QCoro::Task<void> markPreAuthQuizSeenInPrefs(DevicePrefs& prefs);

// Store the mark, wait for the write, then bump the revision.
QCoro::Task<void> markLanguageSelected(ProviderContainer& container);
QCoro::Task<void> markPreAuthQuizSeen(ProviderContainer& container);

// Where to go instead of location, from the loaders' last completed values; never waits.
std::optional<QString> onboardingRedirect(ProviderContainer& container, const QString& location);
