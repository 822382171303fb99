/*
 * Adapts a list of submissions to Qt's item model, one row per submission, and derives the state
 * and reward text its roles return. setSubmissions() replaces the whole list inside a model reset;
 * data() then computes each value from the stored submission when a view or delegate asks. Absent
 * optional fields come out as empty strings, or as a dash for the title.
 */
#include "features/engagement/social_tasks/presentation/submission_list_model.h"

#include "features/engagement/common/engagement_utils.h"
#include "features/engagement/social_tasks/social_tasks_texts.h"
#include "shared/format/date_format.h"

using namespace Qt::StringLiterals;

namespace socialtasks {

SubmissionState submissionState(const SocialTaskSubmission& submission) {
    // Pending is the fallback for a submission that is neither approved nor rejected.
    if (submission.isApproved()) return SubmissionState::approved;
    if (submission.isRejected()) return SubmissionState::rejected;
    return SubmissionState::pending;
}

QString submissionRewardText(const SocialTaskSubmission& submission) {
    if (!submission.isApproved() || !submission.rewardAmount) return u"—"_s;
    return u'+' + engagement::formatAmount(*submission.rewardAmount);
}

void SubmissionListModel::setSubmissions(const SocialTaskSubmissions& submissions) {
    // An equal list causes no reset, so views keep their selection and current item.
    if (submissions == submissions_) return;
    beginResetModel();
    submissions_ = submissions;
    endResetModel();
}

int SubmissionListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is itself a row and has no children.
    return parent.isValid() ? 0 : int(submissions_.size());
}

QVariant SubmissionListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= submissions_.size()) return {};
    const SocialTaskSubmission& s = submissions_[index.row()];
    switch (role) {
    case Qt::DisplayRole: {
        const QString title = s.taskTitle.value_or(QString());
        return title.isEmpty() ? u"—"_s : title;
    }
    case SlugRole: return s.taskIconSlug.value_or(QString());
    // A reason stored on a submission that isn't rejected stays hidden, and the row delegate
    // reserves no line for it.
    case ReasonRole: return s.isRejected() ? s.rejectionReason.value_or(QString()) : QString();
    case NoteRole: return s.note.value_or(QString());
    case StateRole: return int(submissionState(s));
    case StateTextRole: {
        const TasksText t;
        switch (submissionState(s)) {
        case SubmissionState::approved: return t.approved();
        case SubmissionState::rejected: return t.rejected();
        case SubmissionState::pending: return t.pending();
        }
        return QString();
    }
    case RewardRole: return submissionRewardText(s);
    case DateRole: return format::formatDateTime(s.submittedAt);
    default: return {};
    }
}

}  // namespace socialtasks
