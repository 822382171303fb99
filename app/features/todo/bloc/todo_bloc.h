#pragma once
// The shop's to-do list as an event-driven state: a tick or a deletion shows at once and is
// confirmed by a quiet reload; a new task or a rename waits for the service, then reloads quietly.
// A failure only sets the error text; any later state clears it, so it is told once.
#include "core/state/event_holder.h"
#include "features/todo/data/todo_repository.h"

#include <optional>
#include <variant>

namespace todo {

enum class TodoStatus { initial, loading, loaded, error };

struct TodoState {
    TodoStatus status = TodoStatus::initial;
    QList<TodoItem> todos;
    std::optional<QString> errorMessage;

    struct Changes {
        std::optional<TodoStatus> status;
        std::optional<QList<TodoItem>> todos;
        std::optional<QString> errorMessage;  // replaced always: absent clears it
    };
    TodoState copyWith(Changes c) const;
    QList<TodoItem> completedTodos() const;
    QList<TodoItem> incompleteTodos() const;
    bool operator==(const TodoState&) const = default;
};

struct LoadTodos {
    bool silent = false;  // no loading state
    bool operator==(const LoadTodos&) const = default;
};
struct CreateTodo {
    QString title;
    bool operator==(const CreateTodo&) const = default;
};
struct UpdateTodo {
    qint64 todoId = 0;
    QString title;
    bool operator==(const UpdateTodo&) const = default;
};
struct ToggleTodo {
    qint64 todoId = 0;
    bool operator==(const ToggleTodo&) const = default;
};
struct DeleteTodo {
    qint64 todoId = 0;
    bool operator==(const DeleteTodo&) const = default;
};
using TodoEvent = std::variant<LoadTodos, CreateTodo, UpdateTodo, ToggleTodo, DeleteTodo>;

class TodoBloc : public EventHolder<TodoState, TodoEvent> {
public:
    TodoBloc(TodoRepository& repository, qint64 shopId, QObject* parent = nullptr);
    qint64 shopId() const { return shopId_; }

private:
    QCoro::Task<void> onLoad(LoadTodos event, Emitter out);
    QCoro::Task<void> onCreate(CreateTodo event, Emitter out);
    QCoro::Task<void> onUpdate(UpdateTodo event, Emitter out);
    QCoro::Task<void> onToggle(ToggleTodo event, Emitter out);
    QCoro::Task<void> onDelete(DeleteTodo event, Emitter out);

    TodoRepository& repository_;
    qint64 shopId_;
};

}  // namespace todo
