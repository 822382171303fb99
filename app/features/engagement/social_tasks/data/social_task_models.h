#pragma once
// Social tasks and the user's proofs of them. The readers are strict: a value of the wrong type
// fails the whole answer rather than showing a task with a made-up reward.
#include "shared/models/json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace socialtasks {

struct SocialTask {
    qint64 id = 0;
    QString title;
    std::optional<QString> description;
    QString targetUrl;
    std::optional<QString> howToVideoUrl;
    double rewardAmount = 0;
    QString iconSlug;
    bool isCompletedByUser = false;
    bool hasApprovedSubmission = false;
    bool hasRejectedSubmission = false;
    std::optional<QString> lastRejectionReason;
    qint64 sortOrder = 0;
    QStringList steps;

    static SocialTask fromJson(const Json& json);
    bool operator==(const SocialTask&) const = default;
};

struct SocialTaskSubmission {
    QString status = QStringLiteral("pending");
    std::optional<QString> note;
    std::optional<double> rewardAmount;
    std::optional<QString> rejectionReason;
    std::optional<QDateTime> submittedAt;
    std::optional<QString> taskTitle;
    std::optional<QString> taskIconSlug;

    bool isApproved() const { return status == u"approved"; }
    bool isRejected() const { return status == u"rejected"; }

    static SocialTaskSubmission fromJson(const Json& json);
    bool operator==(const SocialTaskSubmission&) const = default;
};

using SocialTasks = QList<SocialTask>;
using SocialTaskSubmissions = QList<SocialTaskSubmission>;

// The objects of the answer's "data" list (null or missing: none), other elements skipped.
SocialTasks socialTasksFromJson(const Json& body);
SocialTaskSubmissions submissionsFromJson(const Json& body);
// The answer to a send: a submission when the object read has a numeric id, else none.
std::optional<SocialTaskSubmission> submitAnswerFromJson(const Json& body);

}  // namespace socialtasks
