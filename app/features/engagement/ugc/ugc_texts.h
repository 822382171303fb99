#pragma once
// Every text of the video campaign's screens, in Uzbek and Russian, chosen by the language at
// each call.
#include <QtCore/QString>
#include <QtCore/QStringList>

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
    // The videos sent, the share proof and the showcase.
    QString mySubmissionsEmpty() const;
    QString approved() const;
    QString rejected() const;
    QString pending() const;
    QString sharePending() const;
    QString shareApproved() const;
    QString shareRejected() const;
    QString play() const;
    QString removeFromShowcase() const;
    QString shareDoubleCta() const;
    QString shareInstructionsTelegram(const QString& handle) const;
    QString shareInstructionsInstagram(const QString& handle) const;
    QString copy() const;
    QString copied() const;
    QString pasteLink() const;
    QString linkInvalid() const;
    QString shareSubmitSuccess() const;
    QString ambassadorProgram() const;
    QString openVideo() const;
    QString send() const;
    QString cancel() const;
    QString showcaseEmpty() const;
    QString views() const;
    QString useful() const;
    QString report() const;
    QString reportTitle() const;
    QString reportSuccess() const;
    // The reasons a showcase video can be reported for, as keys sent to the service, in order.
    static QStringList reportReasonKeys();
    QString reportReason(const QString& key) const;
};

}  // namespace ugc
