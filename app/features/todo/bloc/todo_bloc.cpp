/*
 * Handles the events of the to-do list and publishes the states that follow from them. Each
 * handler calls the repository, waits and publishes through its emitter. The writes do not put the
 * service's answer into the list; they queue a silent LoadTodos, and the reloaded list becomes the
 * truth. Toggle and delete change the shown list before asking and reload even after a failure,
 * which undoes the change, while create and rename reload only after success.
 */
#include "features/todo/bloc/todo_bloc.h"

#include <algorithm>
#include <utility>

namespace todo {

// Status and list fall back to the current ones when absent. The error text has no fallback, so a
// change without one clears it.
TodoState TodoState::copyWith(Changes c) const {
    TodoState s;
    s.status = c.status.value_or(status);
    // An empty list that is present still replaces the old one; only an absent one keeps it.
    s.todos = c.todos ? std::move(*c.todos) : todos;
    s.errorMessage = std::move(c.errorMessage);
    return s;
}

QList<TodoItem> TodoState::completedTodos() const {
    QList<TodoItem> out;
    for (const TodoItem& t : todos)
        if (t.isCompleted) out << t;
    return out;
}

QList<TodoItem> TodoState::incompleteTodos() const {
    QList<TodoItem> out;
    for (const TodoItem& t : todos)
        if (!t.isCompleted) out << t;
    return out;
}

// One handler for each event type. The events come by value, so a handler owns its copy across the
// await.
TodoBloc::TodoBloc(TodoRepository& repository, qint64 shopId, QObject* parent)
    : EventHolder(TodoState{}, parent), repository_(repository), shopId_(shopId) {
    on<LoadTodos>([this](LoadTodos e, Emitter out) { return onLoad(e, std::move(out)); });
    on<CreateTodo>([this](CreateTodo e, Emitter out) { return onCreate(std::move(e), std::move(out)); });
    on<UpdateTodo>([this](UpdateTodo e, Emitter out) { return onUpdate(std::move(e), std::move(out)); });
    on<ToggleTodo>([this](ToggleTodo e, Emitter out) { return onToggle(e, std::move(out)); });
    on<DeleteTodo>([this](DeleteTodo e, Emitter out) { return onDelete(e, std::move(out)); });
}

// After an await the handlers touch only their emitter: the holder may be gone by then.

QCoro::Task<void> TodoBloc::onLoad(LoadTodos event, Emitter out) {
    // A silent load leaves the old status and list in place until the answer is there.
    if (!event.silent) out(out.state().copyWith({.status = TodoStatus::loading}));
    // The members are read before the coroutine suspends, since they may not exist afterwards.
    QCoro::Task<TodoResult<QList<TodoItem>>> loading = repository_.getTodos(shopId_);
    TodoResult<QList<TodoItem>> r = co_await std::move(loading);
    if (!r.isSuccess()) {
        // The list is not part of the change, so the tasks already shown stay beside the error. A
        // silent load that fails ends in the error status too.
        out(out.state().copyWith({.status = TodoStatus::error, .errorMessage = todoErrorText(r.failure())}));
        co_return;
    }
    out(out.state().copyWith({.status = TodoStatus::loaded, .todos = std::move(r.value())}));
}

QCoro::Task<void> TodoBloc::onCreate(CreateTodo event, Emitter out) {
    QCoro::Task<TodoResult<TodoItem>> creating = repository_.createTodo(shopId_, event.title);
    const TodoResult<TodoItem> r = co_await std::move(creating);
    if (!r.isSuccess()) {
        // Only the text changes. Nothing was shown ahead of the answer, so there is nothing to
        // undo and no reload.
        out(out.state().copyWith({.errorMessage = todoErrorText(r.failure())}));
        co_return;
    }
    out.add(LoadTodos{.silent = true});
}

QCoro::Task<void> TodoBloc::onUpdate(UpdateTodo event, Emitter out) {
    QCoro::Task<TodoResult<TodoItem>> updating = repository_.updateTodo(shopId_, event.todoId, event.title);
    const TodoResult<TodoItem> r = co_await std::move(updating);
    if (!r.isSuccess()) {
        out(out.state().copyWith({.errorMessage = todoErrorText(r.failure())}));
        co_return;
    }
    out.add(LoadTodos{.silent = true});
}

QCoro::Task<void> TodoBloc::onToggle(ToggleTodo event, Emitter out) {
    // Works on a copy, as the published state is replaced and not edited.
    QList<TodoItem> todos = out.state().todos;
    const auto it = std::find_if(todos.begin(), todos.end(), [&](const TodoItem& t) { return t.id == event.todoId; });
    // A task that is not in the list ends here, with no state and no request.
    if (it == todos.end()) co_return;
    *it = it->withCompleted(!it->isCompleted);
    out(out.state().copyWith({.todos = std::move(todos)}));
    // The service gets the id and not the wanted flag, so if its own flag differed from the one
    // shown, the reload corrects it.
    QCoro::Task<TodoResult<TodoItem>> toggling = repository_.toggleTodo(shopId_, event.todoId);
    const TodoResult<TodoItem> r = co_await std::move(toggling);
    // The reload starts on the next turn, so a failure's text is published before it.
    out.add(LoadTodos{.silent = true});
    // The state is read again after the await, so the text is added to whatever is shown by now.
    if (!r.isSuccess()) out(out.state().copyWith({.errorMessage = todoErrorText(r.failure())}));
}

QCoro::Task<void> TodoBloc::onDelete(DeleteTodo event, Emitter out) {
    QList<TodoItem> todos = out.state().todos;
    // An unknown id removes nothing, yet the request is still sent, unlike in onToggle.
    todos.removeIf([&](const TodoItem& t) { return t.id == event.todoId; });
    out(out.state().copyWith({.todos = std::move(todos)}));
    QCoro::Task<TodoResult<TodoDone>> deleting = repository_.deleteTodo(shopId_, event.todoId);
    const TodoResult<TodoDone> r = co_await std::move(deleting);
    // Queued after a refusal as well: the reload is what brings the removed task back.
    out.add(LoadTodos{.silent = true});
    if (!r.isSuccess()) out(out.state().copyWith({.errorMessage = todoErrorText(r.failure())}));
}

}  // namespace todo
