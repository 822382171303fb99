#pragma once
// The video campaign, the user's videos and the showcase of others' videos. The readers are
// strict: a value of the wrong type fails the whole answer rather than showing a made-up reward.
#include "shared/models/json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace ugc {

struct UgcCampaignTemplate {
    qint64 id = 0;
    QString templateType;
    QString script;
    std::optional<QString> exampleVideoUrl;
    qint64 rewardAmount = 0;

    bool isWithFace() const { return templateType == u"with_face"; }

    static UgcCampaignTemplate fromJson(const Json& json);
    bool operator==(const UgcCampaignTemplate&) const = default;
};

struct UgcCampaign {
    QString name;
    qint64 minDurationSec = 0;
    qint64 maxDurationSec = 0;  // 0 or less: no upper limit
    QList<UgcCampaignTemplate> templates;

    static UgcCampaign fromJson(const Json& json);
    bool operator==(const UgcCampaign&) const = default;
};

struct UgcEligibility {
    bool isEligible = false;
    std::optional<QString> reason;
    std::optional<qint64> daysUntilEligible;
    qint64 cooldownRemainingDays = 0;

    static UgcEligibility fromJson(const Json& json);
    bool operator==(const UgcEligibility&) const = default;
};

struct UgcActiveCampaign {
    std::optional<UgcCampaign> campaign;
    std::optional<UgcEligibility> eligibility;

    static const UgcActiveCampaign empty;
    // Takes the whole answer; a body or "data" that is no map gives the empty instance.
    static UgcActiveCampaign fromJson(const Json& body);
    bool operator==(const UgcActiveCampaign&) const = default;
};

struct UgcSubmission {
    qint64 id = 0;
    std::optional<QString> campaignName;
    QString templateType;
    QString status = QStringLiteral("pending");
    qint64 durationSec = 0;
    std::optional<QDateTime> submittedAt;
    std::optional<qint64> rewardAmount;
    std::optional<QString> rejectionReason;
    bool isShowcased = false;
    std::optional<QString> videoUrl;
    QString shareProofStatus = QStringLiteral("none");
    std::optional<QString> shareProofRejectionReason;
    std::optional<qint64> bonusAmount;

    bool isApproved() const { return status == u"approved"; }
    bool isRejected() const { return status == u"rejected"; }
    bool canSubmitShareProof() const { return isApproved() && shareProofStatus == u"none"; }

    static UgcSubmission fromJson(const Json& json);
    bool operator==(const UgcSubmission&) const = default;
};

struct UgcShowcaseItem {
    qint64 id = 0;
    QString templateType;
    qint64 viewsCount = 0;
    qint64 usefulCount = 0;
    bool isUseful = false;
    std::optional<QString> videoUrl;
    std::optional<QString> posterUrl;
    std::optional<QString> firstName;
    std::optional<QString> shopName;
    std::optional<QString> city;

    // A copy with the counters and the flag the map carries; absent keys keep what was here.
    UgcShowcaseItem withEngagement(const Json& map) const;

    static UgcShowcaseItem fromJson(const Json& json);
    bool operator==(const UgcShowcaseItem&) const = default;
};

using UgcSubmissions = QList<UgcSubmission>;
using UgcShowcase = QList<UgcShowcaseItem>;

// The map items of the answer's "data" list in order; no map body or no "data": none; a "data"
// that is neither null nor a list fails.
QList<Json> listOf(const Json& body);
// "data" read as a submission when body and data are maps, else none.
std::optional<UgcSubmission> singleOf(const Json& body);
// "data" as a map; anything else fails.
Json dataMapOf(const Json& body);

UgcSubmissions submissionsFromJson(const Json& body);
UgcShowcase showcaseFromJson(const Json& body);

}  // namespace ugc
