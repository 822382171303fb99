#pragma once
// One pass through the onboarding questionnaire. The provider goes as soon as no screen
// watches it, so every visit starts afresh at step 1.
#include "core/state/notifier.h"
#include "features/onboarding/data/onboarding_quiz_models.h"

class OnboardingQuizController : public Notifier<OnboardingQuizState> {
public:
    // Only on step 1: the gate may answer after the page opened.
    void setExistingUser(bool existing);
    void selectAccountType(QString value);
    void selectTeamSize(QString value);
    void selectUsageScale(QString value);
    void toggleAwareness(QString value, bool knows);
    // New users go on to the acquisition source; existing users close and submit.
    void confirmAwareness();
    void selectPrimaryPain(QString value);
    void typeAcqSourceOther(QString text);
    void selectAcqSource(QString value);
    void skipCurrentStep();
    void goBack();
    // Ends the redirect to the questionnaire for this user in this run.
    bool finish();

protected:
    OnboardingQuizState build(Ref ref) override;

private:
    void update(OnboardingQuizState next) { setState(std::move(next)); }
    void closeAndSubmit(OnboardingQuizState next);
    QCoro::Task<void> submit();
};

extern const NotifierProvider<OnboardingQuizController> onboardingQuizProvider;
