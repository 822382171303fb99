#pragma once
// The onboarding questionnaire of signed-in users: the texts the service may give for it, the
// answers sent back, and the state of one pass through it.
#include "shared/models/json.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>

#include <memory>
#include <optional>

// The slugs and option values the program asks, in the order it asks them.
namespace quiz {
inline constexpr QStringView accountTypeSlug = u"q1_account_type";
inline constexpr QStringView teamSizeSlug = u"q2_team_size";
inline constexpr QStringView usageScaleSlug = u"q2_usage_scale";
inline constexpr QStringView awarenessSlug = u"q3_biznes_awareness";
inline constexpr QStringView painSlug = u"q3_mijoz_pain";
inline constexpr QStringView acqSourceSlug = u"q4_acq_source";
inline constexpr QStringView biznes = u"biznes";
inline constexpr QStringView mijoz = u"mijoz";
inline constexpr QStringView acqOther = u"other";
QStringList accountTypes();
QStringList teamSizes();
QStringList usageScales();
QStringList awarenessValues();
QStringList pains();
QStringList acqSources();
}  // namespace quiz

// Text among the Uzbek, Russian and English candidates: the language's own when non-empty, else
// the first non-empty of uz, ru, en. Blank counts as present (no trimming).
std::optional<QString> chooseContentText(QStringView lang, const std::optional<QString>& uz,
                                         const std::optional<QString>& ru, const std::optional<QString>& en);

struct OnboardingOption {
    QString value;
    std::shared_ptr<const Json> object;  // the option as sent, kept to look texts up

    static OnboardingOption fromJson(const Json& object);
    Json toJson() const;

    std::optional<QString> labelFor(QStringView lang) const;
    std::optional<QString> helperFor(QStringView lang) const;
    std::optional<QString> emoji() const;
};

struct OnboardingQuestion {
    QString slug;
    std::shared_ptr<const Json> object;  // the question as sent, without its "options"
    QList<OnboardingOption> options;

    static OnboardingQuestion fromJson(const Json& object);
    Json toJson() const;

    // existing: the existing-user texts first, when they give a non-empty one.
    std::optional<QString> titleFor(QStringView lang, bool existing = false) const;
    std::optional<QString> subtitleFor(QStringView lang, bool existing = false) const;
    const OnboardingOption* optionByValue(QStringView value) const;
};

struct OnboardingQuizContent {
    QList<OnboardingQuestion> data;

    // The body must be an object whose "data" is a list or absent (else ParseError).
    static OnboardingQuizContent fromJson(const Json& body);
    Json toJson() const;
    const OnboardingQuestion* bySlug(QStringView slug) const;
    bool isEmpty() const { return data.isEmpty(); }
};

struct OnboardingQuizRequest {
    std::optional<QString> accountType;
    std::optional<QString> teamSize;
    std::optional<QString> usageScale;
    QStringList awarenessGaps;
    std::optional<QString> primaryPain;
    std::optional<QString> acqSource;
    std::optional<QString> acqSourceOther;

    // Only the keys that are set, in this order.
    Json toJson() const;
    bool operator==(const OnboardingQuizRequest&) const = default;
};

struct OnboardingQuizState {
    int currentStep = 1;  // 1 to 5; 5 is the closing screen
    std::optional<QString> accountType;
    std::optional<QString> teamSize;
    std::optional<QString> usageScale;
    // Awareness value -> knows it, in the order first answered.
    QList<QPair<QString, bool>> awarenessAnswers;
    std::optional<QString> primaryPain;
    std::optional<QString> acqSource;
    QString acqSourceOther;
    bool isSubmitting = false;
    std::optional<QString> submitError;
    bool isExistingUser = false;

    bool isB2B() const { return accountType == quiz::biznes; }
    std::optional<bool> awareness(QStringView value) const;
    // The awareness values answered "does not know", in the order answered.
    QStringList awarenessGaps() const;
    // Only the branch of the account type now chosen is sent: the answers of a branch the user
    // left by going back stay in the state (going back restores them) but not in the request.
    OnboardingQuizRequest toRequest() const;

    bool operator==(const OnboardingQuizState&) const = default;
};
