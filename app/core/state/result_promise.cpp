/*
 * Keeps the one value, then takes the waiter list out of the shared state and queues a separate
 * resume for each handle.
 */
#include "core/state/result_promise.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

#include <utility>

void ResultPromise::complete(QVariant value) const {
    if (state_->done) return;
    state_->done = true;
    state_->value = std::move(value);
    for (std::coroutine_handle<> h : std::exchange(state_->waiters, {}))
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
}
