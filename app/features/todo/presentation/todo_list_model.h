#pragma once
// The rows of the to-do card: the undone tasks, then, when some are done, a heading with their
// number and the done tasks; both groups in the state's order.
#include "features/todo/data/todo_repository.h"

#include <QtCore/QAbstractListModel>

#include <optional>

namespace todo {

class TodoListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IsHeadingRole = Qt::UserRole + 1, TodoIdRole, CompletedRole };

    explicit TodoListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    void setTodos(const QList<TodoItem>& incomplete, const QList<TodoItem>& completed);
    // The task of a row; none for the heading or outside the rows.
    std::optional<TodoItem> taskAt(int row) const;
    int rowOf(qint64 todoId) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<TodoItem> incomplete_;
    QList<TodoItem> completed_;
};

}  // namespace todo
