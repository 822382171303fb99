#pragma once
// The feedback every screen gives: toasts, the confirmation dialog and the modal loader. Each
// finds the OverlayHost of its context widget; without one, toasts do nothing and confirm
// answers false.
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <type_traits>
#include <utility>

class OverlayDialog;
class QWidget;

void showSuccess(QWidget* context, const QString& text);
void showError(QWidget* context, const QString& text);
// A success toast with one action (an undo), shown for durationMs; false without a host.
bool showActionToast(QWidget* context, const QString& text, const QString& actionLabel, std::function<void()> action,
                     qint64 durationMs);

// Opens the confirmation dialog and returns it (null without a host): it closes with true from
// the confirm button, false from "Cancel", and is dismissed (an invalid result) by Esc or a
// click outside. An empty confirmLabel shows "Подтвердить" / "Tasdiqlash"; destructive paints
// the confirm button in AppColors::errorColor().
OverlayDialog* openConfirm(QWidget* context, const QString& title, const QString& message = {},
                           const QString& confirmLabel = {}, bool destructive = false);

// The same, awaited: true only when the user confirmed.
QCoro::Task<bool> confirm(QWidget* context, QString title, QString message = {}, QString confirmLabel = {},
                          bool destructive = false);

// The modal loader: a spinner on the dialog layer that neither Esc nor a click outside closes.
// Closing it closes exactly this loader, never a dialog opened above it.
class LoaderGuard {
public:
    explicit LoaderGuard(QWidget* context);
    ~LoaderGuard();
    LoaderGuard(const LoaderGuard&) = delete;
    LoaderGuard& operator=(const LoaderGuard&) = delete;

    void close();
    OverlayDialog* dialog() const;

private:
    QPointer<OverlayDialog> dialog_;
};

namespace feedback_detail {
template <typename T>
struct TaskValue;
template <typename T>
struct TaskValue<QCoro::Task<T>> {
    using type = T;
};
}  // namespace feedback_detail

// Shows the loader while action() runs and gives back its result. The loader closes when the
// action ends, also when it fails or throws, and also when the context was closed meanwhile
// (a loader left open would block the whole window). Bind a capturing lambda to a local before
// the co_await (g++ 12 miscompiles a lambda temporary there), or pass the running task:
//   auto r = co_await withLoading(this, repository.save(draft));
template <typename T>
QCoro::Task<T> withLoading(QWidget* context, QCoro::Task<T> task) {
    LoaderGuard loader(context);
    if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
    } else {
        T result = co_await std::move(task);
        co_return result;
    }
}

template <typename Action>
auto withLoading(QWidget* context, Action action)
    -> QCoro::Task<typename feedback_detail::TaskValue<std::invoke_result_t<Action&>>::type> {
    using Result = typename feedback_detail::TaskValue<std::invoke_result_t<Action&>>::type;
    LoaderGuard loader(context);
    auto task = action();
    if constexpr (std::is_void_v<Result>) {
        co_await std::move(task);
    } else {
        Result result = co_await std::move(task);
        co_return result;
    }
}
