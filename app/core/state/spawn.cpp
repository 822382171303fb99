#include "core/state/spawn.h"

#include <QtCore/QDebug>

#include <exception>

using namespace Qt::StringLiterals;

namespace state_detail {
namespace {
QCoro::Task<void> guarded(QCoro::Task<void> task, QString owner) {
    QString what;
    try {
        co_await task;
        co_return;
    } catch (const std::exception& e) {
        what = QString::fromUtf8(e.what());
    } catch (...) {
        what = u"unknown exception"_s;
    }
    qDebug().noquote() << u"Unhandled exception in "_s + owner + u": "_s + what;
}
}  // namespace

void runDetached(QCoro::Task<void> task, const char* ownerClass) {
    QString name = ownerClass ? QString::fromLatin1(ownerClass) : u"a task"_s;
    guarded(std::move(task), std::move(name));
}
}  // namespace state_detail
