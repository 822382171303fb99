/*
 * Lays two task lists out as one flat run of rows: the undone tasks, then a heading and the done
 * tasks if there are any. taskAt() holds the row arithmetic and gives no task for the heading,
 * which is how data() and flags() tell it from a task. setTodos() swaps both lists inside one
 * reset.
 */
#include "features/todo/presentation/todo_list_model.h"

#include "features/todo/todo_texts.h"

namespace todo {

void TodoListModel::setTodos(const QList<TodoItem>& incomplete, const QList<TodoItem>& completed) {
    // Equal lists skip the reset, which would clear the view's current row and selection.
    if (incomplete == incomplete_ && completed == completed_) return;
    beginResetModel();
    incomplete_ = incomplete;
    completed_ = completed;
    endResetModel();
}

int TodoListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return int(incomplete_.size()) + (completed_.isEmpty() ? 0 : 1 + int(completed_.size()));
}

std::optional<TodoItem> TodoListModel::taskAt(int row) const {
    if (row < 0) return std::nullopt;
    if (row < incomplete_.size()) return incomplete_.at(row);
    // The 1 skips the heading: with 2 undone tasks row 2 gives -1, the heading, and row 3 gives 0,
    // the first done task.
    const int done = row - int(incomplete_.size()) - 1;
    if (done < 0 || done >= completed_.size()) return std::nullopt;
    return completed_.at(done);
}

int TodoListModel::rowOf(qint64 todoId) const {
    for (int row = 0; row < rowCount(); ++row)
        if (const auto t = taskAt(row); t && t->id == todoId) return row;
    return -1;
}

QVariant TodoListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const std::optional<TodoItem> task = taskAt(index.row());
    switch (role) {
    case Qt::DisplayRole: return task ? task->title : todo_texts::completedHeading(int(completed_.size()));
    case IsHeadingRole: return !task.has_value();
    case TodoIdRole: return task ? QVariant(task->id) : QVariant();
    case CompletedRole: return task ? QVariant(task->isCompleted) : QVariant();
    default: return {};
    }
}

Qt::ItemFlags TodoListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return taskAt(index.row()) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled;
}

}  // namespace todo
