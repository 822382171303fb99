/*
 * Runs the questionnaire as a small state machine: an action copies the state, changes the copy
 * and passes it to update. Step 1 takes the account type, step 2 the team size or usage scale,
 * step 3 the awareness answers or the main pain, step 4 the acquisition source, and step 5 means
 * closed. closeAndSubmit enters step 5 and starts submit, which posts the answers in the
 * background.
 */
#include "features/onboarding/data/onboarding_quiz_controller.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/onboarding/data/onboarding_quiz_repository.h"
#include "features/onboarding/data/pre_auth_quiz.h"
#include "features/onboarding/onboarding_gate.h"

#include <QtCore/QDebug>

using namespace Qt::StringLiterals;

const NotifierProvider<OnboardingQuizController> onboardingQuizProvider(AutoDispose);

OnboardingQuizState OnboardingQuizController::build(Ref ref) {
    OnboardingQuizState s;
    const AsyncValue<OnboardingGateInfo> gate = ref.read(onboardingGateProvider);
    // If the gate has no value yet the default stays, and setExistingUser can correct it during
    // step 1.
    if (gate.hasValue()) s.isExistingUser = gate.value().isExistingUser;
    return s;
}

void OnboardingQuizController::setExistingUser(bool existing) {
    if (state().currentStep != 1 || state().isExistingUser == existing) return;
    OnboardingQuizState s = state();
    s.isExistingUser = existing;
    update(std::move(s));
}

void OnboardingQuizController::selectAccountType(QString value) {
    OnboardingQuizState s = state();
    s.accountType = std::move(value);
    s.currentStep = 2;
    update(std::move(s));
}

void OnboardingQuizController::selectTeamSize(QString value) {
    OnboardingQuizState s = state();
    s.teamSize = std::move(value);
    s.currentStep = 3;
    update(std::move(s));
}

void OnboardingQuizController::selectUsageScale(QString value) {
    OnboardingQuizState s = state();
    s.usageScale = std::move(value);
    // Step 3 again, as in selectTeamSize: the two answers belong to different branches of the same
    // step.
    s.currentStep = 3;
    update(std::move(s));
}

void OnboardingQuizController::toggleAwareness(QString value, bool knows) {
    OnboardingQuizState s = state();
    bool found = false;
    // A repeated answer overwrites the earlier one, so each key occurs once.
    for (auto& [key, answer] : s.awarenessAnswers)
        if (key == value) {
            answer = knows;
            found = true;
        }
    if (!found) s.awarenessAnswers.append({std::move(value), knows});
    update(std::move(s));
}

void OnboardingQuizController::confirmAwareness() {
    OnboardingQuizState s = state();
    if (s.isExistingUser) {
        closeAndSubmit(std::move(s));
        return;
    }
    s.currentStep = 4;
    update(std::move(s));
}

void OnboardingQuizController::selectPrimaryPain(QString value) {
    OnboardingQuizState s = state();
    s.primaryPain = std::move(value);
    update(std::move(s));
    // Stores the pain first, then leaves step 3 by the shared exit: step 4 for a new user, step 5
    // for an existing one.
    confirmAwareness();
}

void OnboardingQuizController::typeAcqSourceOther(QString text) {
    OnboardingQuizState s = state();
    s.acqSourceOther = std::move(text);
    update(std::move(s));
}

void OnboardingQuizController::selectAcqSource(QString value) {
    OnboardingQuizState s = state();
    s.acqSource = std::move(value);
    closeAndSubmit(std::move(s));
}

void OnboardingQuizController::skipCurrentStep() {
    OnboardingQuizState s = state();
    if (s.currentStep == 5) return;  // already closed and sent
    // An account type chosen before going back to step 1 is kept; otherwise biznes is sent.
    if (s.currentStep == 1 && !s.accountType) s.accountType = quiz::biznes.toString();
    closeAndSubmit(std::move(s));
}

void OnboardingQuizController::goBack() {
    if (state().currentStep <= 1) return;
    OnboardingQuizState s = state();
    s.currentStep -= 1;
    update(std::move(s));
}

bool OnboardingQuizController::finish() {
    ref().notifier(onboardingQuizDoneProvider).set(true);
    return true;
}

void OnboardingQuizController::closeAndSubmit(OnboardingQuizState next) {
    next.currentStep = 5;
    // Must come before submit, which reads the answers from state().
    update(std::move(next));
    spawn(submit());
}

QCoro::Task<void> OnboardingQuizController::submit() {
    // Closing again while a post is running updates the state but sends no second post.
    if (state().isSubmitting) co_return;
    OnboardingQuizState s = state();
    s.isSubmitting = true;
    s.submitError.reset();
    update(s);
    const StateGuard guard = this->guard();
    OnboardingQuizRepository& repo = ref().read(onboardingQuizRepositoryProvider);
    const ApiResult<Unit> r = co_await repo.saveQuizAnswers(s.toRequest());
    // Past the await the state may have been replaced or dropped, and then the result is not
    // written.
    if (!guard.current()) co_return;
    // Read anew, so changes made during the request aren't overwritten by the copy that was sent.
    OnboardingQuizState done = state();
    done.isSubmitting = false;
    if (r.isFailure()) {
        qDebug().noquote() << u"Onboarding quiz submit failure: "_s + failureText(r.failure());
        done.submitError = r.failure().message;
    }
    update(std::move(done));
}
