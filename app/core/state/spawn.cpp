/*
 * Awaits a detached task inside a wrapper coroutine, which owns the task and logs whatever escapes
 * it. The wrapper's own Task is dropped at once.
 */
#include "core/state/spawn.h"

#include <QtCore/QDebug>

#include <exception>

using namespace Qt::StringLiterals;

QString describeException(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return QString::fromUtf8(x.what());
    } catch (...) {
        return u"unknown exception"_s;
    }
}

namespace state_detail {
namespace {
QCoro::Task<void> guarded(QCoro::Task<void> task, QString owner) {
    std::exception_ptr error;
    try {
        co_await task;
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    qDebug().noquote() << u"Unhandled exception in "_s + owner + u": "_s + describeException(error);
}
}  // namespace

void runDetached(QCoro::Task<void> task, const char* ownerClass) {
    // Copied into a string the wrapper owns, as the log line may be written long after this call
    // returned.
    QString name = ownerClass ? QString::fromLatin1(ownerClass) : u"a task"_s;
    guarded(std::move(task), std::move(name));
}
}  // namespace state_detail
