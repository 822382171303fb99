#pragma once
// Every text of the video campaign's screens, in Uzbek and Russian, chosen by the language at
// each call.
#include <QtCore/QString>

#include <optional>

namespace ugc {

class UgcText {
public:
    QString programTitle() const;
    QString newVideoTab() const;
    QString mySubmissions() const;
    QString showcaseTab() const;
    QString programSubtitle() const;
    QString shareBonusBadge() const;
    QString chooserTitle() const;
    QString selectToContinue() const;
    QString pickVideo() const;
    QString videoDuration() const;
    QString consent18() const;
    QString consentShowcase() const;
    QString consentRequired() const;
    QString submit() const;
    QString noCampaign() const;
    QString tooNew() const;
    QString tooNewDays(qint64 days) const;
    QString pendingExists() const;
    QString cooldown(qint64 days) const;
    QString postSubmitTitle() const;
    QString postSubmitBody(const QString& amount) const;
    QString understood() const;
    QString withFaceTitle() const;
    QString withoutFaceTitle() const;
    QString withFaceDesc() const;
    QString withoutFaceDesc() const;
    QString watchExample() const;
    // The picked file is gone by the time it is sent.
    QString videoNotFound() const;
    // What the tab says for an eligibility reason; empty for a reason it does not know.
    QString reason(const QString& reason, std::optional<qint64> daysUntilEligible, qint64 cooldownDays) const;
};

}  // namespace ugc
