#pragma once
// The texts of the onboarding questionnaire: the service's content where it gives a text that
// is not blank, else the built-in table.
#include "features/onboarding/data/onboarding_quiz_models.h"

#include <QtCore/QString>

class QuizStrings {
public:
    QuizStrings(const OnboardingQuizContent& content, QString lang) : content_(content), lang_(std::move(lang)) {}

    // The built-in text of key in the current language; empty for an unknown key.
    QString t(QStringView key) const;
    QString title(QStringView slug, QStringView fallbackKey) const;
    QString q1Title(bool existing) const;
    QString q1Subtitle(bool existing) const;
    QString subtitle() const;  // of the awareness step
    QString optionLabel(QStringView slug, QStringView value) const;
    QString optionHelper(QStringView slug, QStringView value) const;
    QString optionEmoji(QStringView slug, QStringView value, const QString& fallback) const;

private:
    const OnboardingOption* option(QStringView slug, QStringView value) const;

    const OnboardingQuizContent& content_;
    QString lang_;
};

// The program's own emoji for an option, or empty.
QString builtInQuizEmoji(QStringView slug, QStringView value);
// The built-in text key of an option ("quizTeamSizeSolo"), or empty.
QString quizOptionKey(QStringView slug, QStringView value);
