#pragma once
// The rows of the submissions page, in the order the service sent them: each proof's task, its
// state, the reward credited (only once approved) and when it was sent.
#include "features/engagement/social_tasks/data/social_task_models.h"

#include <QtCore/QAbstractListModel>

namespace socialtasks {

enum class SubmissionState { pending, approved, rejected };
SubmissionState submissionState(const SocialTaskSubmission& submission);
// "+5 000" once approved with a reward, else "—": a reward not credited yet is not shown.
QString submissionRewardText(const SocialTaskSubmission& submission);

class SubmissionListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { SlugRole = Qt::UserRole + 1, ReasonRole, NoteRole, StateRole, StateTextRole, RewardRole, DateRole };

    explicit SubmissionListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    void setSubmissions(const SocialTaskSubmissions& submissions);
    const SocialTaskSubmissions& submissions() const { return submissions_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    SocialTaskSubmissions submissions_;
};

}  // namespace socialtasks
