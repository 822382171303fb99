#pragma once
// The rows of the task list: each task with its reward and the state line under its title; one
// task is marked as the one the detail shows.
#include "features/engagement/social_tasks/data/social_task_models.h"

#include <QtCore/QAbstractListModel>

#include <optional>

namespace socialtasks {

// The line under a task's title. Completion is tested before rejection: a task sent again
// after a rejection waits for review.
enum class TaskRowState { none, pending, completed, rejected };
TaskRowState taskRowState(const SocialTask& task);

class SocialTaskListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TaskIdRole = Qt::UserRole + 1, SlugRole, RewardRole, StateRole, StateTextRole, SelectedRole };

    explicit SocialTaskListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    void setTasks(const SocialTasks& tasks);
    const SocialTasks& tasks() const { return tasks_; }
    // The row drawn as selected; none clears the mark.
    void setSelectedId(std::optional<qint64> id);
    int rowOf(qint64 taskId) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    SocialTasks tasks_;
    std::optional<qint64> selected_;
};

}  // namespace socialtasks
