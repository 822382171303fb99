#pragma once
// The one way to start a fire-and-forget coroutine. Destroying a QCoro::Task does not stop its
// coroutine, and an exception escaping one would otherwise vanish; spawn logs it as one debug
// line ("Unhandled exception in <owner>: <what>").
//
//   spawn(controller.logout(), this);                            // owner named in the log line
//   spawn(repository.load(id), this, [this](ApiResult<Client> r) { show(r); });
//
// With a callback, the callback runs only while context is alive; the coroutine itself runs on
// after the context is gone, so it must not touch the context after an await (check a
// QPointer or a Ref's mounted()).
#include <qcoro/qcorotask.h>

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <exception>
#include <type_traits>
#include <utility>

// The text of a caught exception for a log line: its what(), or "unknown exception".
QString describeException(const std::exception_ptr& e);

namespace state_detail {
void runDetached(QCoro::Task<void> task, const char* ownerClass);

template <class T, class F>
QCoro::Task<void> withCallback(QCoro::Task<T> task, QPointer<QObject> context, bool hasContext, F callback) {
    if constexpr (std::is_void_v<T>) {
        co_await task;
        if (!hasContext || context) callback();
    } else {
        T value = co_await task;
        if (!hasContext || context) {
            if constexpr (std::is_invocable_v<F&, T&&>)
                callback(std::move(value));
            else
                callback();
        }
    }
}

template <class T>
QCoro::Task<void> discarded(QCoro::Task<T> task) {
    co_await task;
}
}  // namespace state_detail

template <class T>
void spawn(QCoro::Task<T> task, QObject* owner = nullptr) {
    const char* ownerClass = owner ? owner->metaObject()->className() : nullptr;
    if constexpr (std::is_void_v<T>)
        state_detail::runDetached(std::move(task), ownerClass);
    else
        state_detail::runDetached(state_detail::discarded<T>(std::move(task)), ownerClass);
}

template <class T, class F>
void spawn(QCoro::Task<T> task, QObject* context, F callback) {
    const char* ownerClass = context ? context->metaObject()->className() : nullptr;
    QPointer<QObject> guard(context);
    state_detail::runDetached(
        state_detail::withCallback<T, F>(std::move(task), guard, context != nullptr, std::move(callback)), ownerClass);
}
