/*
 * Decides which onboarding page, if any, a visitor or user is sent to. Three loaders each compute
 * a yes/no answer, two from the device preferences for signed-out visitors and one from the user
 * info for the signed-in user, and onboardingRedirect reads their current values without waiting.
 * The preferences do not announce changes themselves, so the mark functions taking a
 * ProviderContainer write first and then bump a revision the loaders watch.
 */
#include "features/onboarding/onboarding_gate.h"

#include "core/session/session.h"
#include "core/state/container.h"
#include "features/auth/auth_controller.h"
#include "features/onboarding/device_prefs.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// Only a JSON boolean counts: 1 or "true" reads as false.
bool isJsonTrue(const Json& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->is_boolean() && it->get<bool>();
}

// The value of a loader's last completed computation; nothing while it first loads or
// after it failed.
bool currentlyTrue(ProviderContainer& container, const FutureProvider<bool>& p) {
    const AsyncValue<bool> v = container.read(p);
    return !v.hasError() && v.hasValue() && v.value();
}

}  // namespace

// A missing layer returns the default info. {"data":{"onboarding_quiz":{"should_show_quiz":true}}}
// sets shouldShowQuiz, while isExistingUser becomes false for lack of its key.
OnboardingGateInfo OnboardingGateInfo::fromJson(const Json& body) {
    OnboardingGateInfo info;
    if (!body.is_object()) return info;
    auto data = body.find("data");
    if (data == body.end() || !data->is_object()) return info;
    auto quiz = data->find("onboarding_quiz");
    if (quiz == data->end() || !quiz->is_object()) return info;
    info.shouldShowQuiz = isJsonTrue(*quiz, "should_show_quiz");
    info.isExistingUser = isJsonTrue(*quiz, "is_existing_user");
    return info;
}

// Watching the session id rebuilds the flag when the user changes, so one user's finished quiz
// does not count for the next.
bool FlagNotifier::build(Ref ref) {
    ref.watch(sessionProvider.select(&Session::id));
    return false;
}

const NotifierProvider<RevisionNotifier> devicePrefsRevisionProvider;
const NotifierProvider<FlagNotifier> onboardingQuizDoneProvider;

// Signed out it is empty. It follows the user itself: awaiting the user info does not build it
// again while that reloads, so the last user's answer would stand until the next one differs.
const FutureProvider<OnboardingGateInfo> onboardingGateProvider(
    [](Ref ref) -> QCoro::Task<ApiResult<OnboardingGateInfo>> {
        ref.watch(sessionProvider.select(&Session::id));
        const ApiResult<UserInfo> info = co_await ref.future(userInfoProvider);
        // Nothing is shown: a gate that cannot be asked lets the user in.
        if (info.isFailure()) co_return OnboardingGateInfo{};
        co_return OnboardingGateInfo::fromJson(info.data().json());
    });

const FutureProvider<bool> shouldSelectLanguageProvider([](Ref ref) -> QCoro::Task<ApiResult<bool>> {
    if (ref.watch(sessionProvider.select(&Session::isLoggedIn))) co_return false;
    DevicePrefs& prefs = ref.read(devicePrefsProvider);
    // Must come before the reads: an unopened container reads as nothing, which would look like a
    // device where no language was chosen.
    co_await prefs.open();
    ref.watch(devicePrefsRevisionProvider);
    if (prefs.readBool(QString::fromLatin1(DevicePrefs::languageSelectedKey)) == true) co_return false;
    // A device that has seen the pre-auth quiz is never sent back to the language page.
    co_return prefs.readBool(QString::fromLatin1(DevicePrefs::preAuthQuizSeenKey)) != true;
});

const FutureProvider<bool> shouldShowPreAuthQuizProvider([](Ref ref) -> QCoro::Task<ApiResult<bool>> {
    if (ref.watch(sessionProvider.select(&Session::isLoggedIn))) co_return false;
    ref.watch(devicePrefsRevisionProvider);
    DevicePrefs& prefs = ref.read(devicePrefsProvider);
    // An absent flag counts as not seen, so a new device gets the quiz.
    const bool seen = co_await preAuthQuizHasBeenSeen(prefs);
    co_return !seen;
});

const FutureProvider<bool> shouldShowOnboardingQuizProvider([](Ref ref) -> QCoro::Task<ApiResult<bool>> {
    // Checked before the gate, so a finished quiz ends the redirect even while the user info still
    // says to show it.
    if (ref.watch(onboardingQuizDoneProvider)) co_return false;
    const ApiResult<OnboardingGateInfo> gate = co_await ref.future(onboardingGateProvider);
    co_return gate.isSuccess() && gate.data().shouldShowQuiz;
});

QCoro::Task<bool> preAuthQuizHasBeenSeen(DevicePrefs& prefs) {
    co_await prefs.open();
    co_return prefs.readBool(QString::fromLatin1(DevicePrefs::preAuthQuizSeenKey)) == true;
}

QCoro::Task<void> markPreAuthQuizSeenInPrefs(DevicePrefs& prefs) {
    co_await prefs.writeBool(QString::fromLatin1(DevicePrefs::preAuthQuizSeenKey), true);
}

QCoro::Task<void> markLanguageSelected(ProviderContainer& container) {
    DevicePrefs& prefs = container.read(devicePrefsProvider);
    co_await prefs.writeBool(QString::fromLatin1(DevicePrefs::languageSelectedKey), true);
    // Bumped after the write has completed; a loader that ran again earlier could still read the
    // old value.
    container.notifier(devicePrefsRevisionProvider).bump();
}

QCoro::Task<void> markPreAuthQuizSeen(ProviderContainer& container) {
    DevicePrefs& prefs = container.read(devicePrefsProvider);
    co_await markPreAuthQuizSeenInPrefs(prefs);
    container.notifier(devicePrefsRevisionProvider).bump();
}

std::optional<QString> onboardingRedirect(ProviderContainer& container, const QString& location) {
    const Session session = container.read(sessionProvider);
    if (session.isLoggedIn) {
        // Leaving out the quiz page itself prevents a redirect from that page to itself.
        if (location != u"/onboarding-quiz" && currentlyTrue(container, shouldShowOnboardingQuizProvider))
            return u"/onboarding-quiz"_s;
        return std::nullopt;
    }
    // Only the sign-in page redirects a signed-out visitor, so the language and quiz pages can be
    // shown without being redirected in turn.
    if (location != u"/sign-in") return std::nullopt;
    // Language comes before the quiz. On a new device both answers are true and this one wins;
    // once a language is marked, the quiz follows, and once that is seen the visitor stays on the
    // sign-in page.
    if (currentlyTrue(container, shouldSelectLanguageProvider)) return u"/select-language"_s;
    if (currentlyTrue(container, shouldShowPreAuthQuizProvider)) return u"/pre-auth-quiz"_s;
    return std::nullopt;
}
