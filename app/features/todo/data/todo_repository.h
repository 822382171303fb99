#pragma once
// The shop's to-do tasks and their REST calls, made straight on the shared request client (its
// GET retry and sign-out on 401 apply) rather than through ApiClient::call: each answers its
// value, or the failure as the client gave it or as reading the reply met it. Callers show
// todoErrorText of a failure. Paths are under api/mobile/shops/{shop}/todos.
#include "core/network/http_response.h"

#include <qcoro/qcorotask.h>

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>
#include <utility>
#include <variant>

class RequestClient;

namespace todo {

struct TodoItem {
    qint64 id = 0;
    QString title;
    bool isCompleted = false;
    qint64 position = 0;
    std::optional<qint64> createdById;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    // Strict about the integers: a non-integer "id", "position" or "created_by_id" throws
    // ParseError, which fails the whole reply.
    static TodoItem fromJson(const Json& j);
    TodoItem withCompleted(bool completed) const;
    bool operator==(const TodoItem&) const = default;
};

struct TodoFailure {
    // The client's kind; none when the exchange succeeded but its reply could not be read.
    RequestErrorKind kind = RequestErrorKind::unknown;
    std::optional<int> statusCode;     // of the reply, when there was one
    std::shared_ptr<const Json> body;  // the reply's decoded body, when there was one
    QString description;               // what reading the reply met

    bool isReadFailure() const { return kind == RequestErrorKind::none; }
    static TodoFailure readFailure(QString what) {
        return {RequestErrorKind::none, std::nullopt, nullptr, std::move(what)};
    }
};

// The service's message of a reply (or the client's fallback text when there is none, a
// time-out or a lost connection included), or a read failure's own description.
QString todoErrorText(const TodoFailure& failure);

template <class T>
class TodoResult {
public:
    TodoResult(T value) : value_(std::move(value)) {}                  // NOLINT: implicit on purpose
    TodoResult(TodoFailure failure) : failure_(std::move(failure)) {}  // NOLINT

    bool isSuccess() const { return value_.has_value(); }
    const T& value() const { return value_.value(); }
    T& value() { return value_.value(); }
    const TodoFailure& failure() const { return failure_; }

private:
    std::optional<T> value_;
    TodoFailure failure_;
};

// The answer of a call whose reply is not read.
using TodoDone = std::monostate;

class TodoRepository {
public:
    explicit TodoRepository(RequestClient& client) : client_(client) {}

    QCoro::Task<TodoResult<QList<TodoItem>>> getTodos(qint64 shopId);
    QCoro::Task<TodoResult<TodoItem>> createTodo(qint64 shopId, QString title);
    QCoro::Task<TodoResult<TodoItem>> updateTodo(qint64 shopId, qint64 todoId, QString title);
    QCoro::Task<TodoResult<TodoItem>> toggleTodo(qint64 shopId, qint64 todoId);
    QCoro::Task<TodoResult<TodoDone>> deleteTodo(qint64 shopId, qint64 todoId);

private:
    RequestClient& client_;
};

}  // namespace todo
