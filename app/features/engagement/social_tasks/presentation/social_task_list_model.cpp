/*
 * Feeds the task list's view and derives the state line of each row from the task's flags.
 * setTasks swaps all rows at once, while setSelectedId only has the rows concerned drawn again.
 * The mark is kept as an id and not as a row, so it stays with its task when a new list brings
 * another order.
 */
#include "features/engagement/social_tasks/presentation/social_task_list_model.h"

#include "features/engagement/social_tasks/presentation/social_task_widgets.h"
#include "features/engagement/social_tasks/social_tasks_texts.h"

namespace socialtasks {

TaskRowState taskRowState(const SocialTask& task) {
    if (task.isCompletedByUser) return task.hasApprovedSubmission ? TaskRowState::completed : TaskRowState::pending;
    if (task.hasRejectedSubmission) return TaskRowState::rejected;
    return TaskRowState::none;
}

void SocialTaskListModel::setTasks(const SocialTasks& tasks) {
    // A reset makes a view drop its current item and selection, so an equal list is not set again.
    if (tasks == tasks_) return;
    beginResetModel();
    tasks_ = tasks;
    endResetModel();
}

void SocialTaskListModel::setSelectedId(std::optional<qint64> id) {
    if (id == selected_) return;
    // The old row has to be looked up before selected_ is overwritten.
    const int before = selected_ ? rowOf(*selected_) : -1;
    selected_ = id;
    const int after = id ? rowOf(*id) : -1;
    // Moving the mark from row 1 to row 3 redraws just these two; an id that is not in the list
    // gives -1 and is skipped.
    for (int row : {before, after})
        if (row >= 0) emit dataChanged(index(row), index(row), {SelectedRole});
}

int SocialTaskListModel::rowOf(qint64 taskId) const {
    for (qsizetype i = 0; i < tasks_.size(); ++i)
        if (tasks_[i].id == taskId) return int(i);
    return -1;
}

int SocialTaskListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(tasks_.size()); }

QVariant SocialTaskListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= tasks_.size()) return {};
    const SocialTask& task = tasks_[index.row()];
    switch (role) {
    case Qt::DisplayRole: return task.title;
    case TaskIdRole: return task.id;
    case SlugRole: return task.iconSlug;
    case RewardRole: return rewardText(task.rewardAmount);
    case StateRole: return int(taskRowState(task));
    case StateTextRole: {
        const TasksText t;
        switch (taskRowState(task)) {
        case TaskRowState::pending: return t.pending();
        case TaskRowState::completed: return t.completed();
        case TaskRowState::rejected: return t.rejected();
        case TaskRowState::none: return QString();
        }
        return QString();
    }
    case SelectedRole: return selected_ && *selected_ == task.id;
    default: return {};
    }
}

}  // namespace socialtasks
