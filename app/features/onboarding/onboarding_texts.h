#pragma once
// The texts of the onboarding questionnaire: the service's content where it gives a text that
// is not blank, else the built-in table, in the interface's language at each call.
#include "features/onboarding/data/onboarding_quiz_models.h"

#include <QtCore/QString>

namespace onboarding_texts {

// The built-in text of key; empty for an unknown key.
QString builtIn(QStringView key);
QString title(const OnboardingQuizContent& content, QStringView slug, QStringView fallbackKey);
QString q1Title(const OnboardingQuizContent& content, bool existing);
QString q1Subtitle(const OnboardingQuizContent& content, bool existing);
QString subtitle(const OnboardingQuizContent& content);  // of the awareness step
QString optionLabel(const OnboardingQuizContent& content, QStringView slug, QStringView value);
QString optionHelper(const OnboardingQuizContent& content, QStringView slug, QStringView value);
QString optionEmoji(const OnboardingQuizContent& content, QStringView slug, QStringView value, const QString& fallback);

// The program's own emoji for an option, or empty.
QString builtInQuizEmoji(QStringView slug, QStringView value);
// The built-in text key of an option ("quizTeamSizeSolo"), or empty.
QString quizOptionKey(QStringView slug, QStringView value);

}  // namespace onboarding_texts
