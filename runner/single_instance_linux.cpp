#include "single_instance.h"
#include "single_instance_p.h"

#include <QtCore/QDir>
#include <QtCore/QLockFile>
#include <QtCore/QStandardPaths>

#include <unistd.h>

// A lock file says who is first; a local socket beside it carries the "show yourself" request.
// A lock whose process is gone is taken over at once, so a crash never blocks a start.
namespace {
QString runtimeDir() {
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) runtime = QDir::tempPath();
    return runtime;
}
}  // namespace

QString SingleInstance::defaultKey() { return QStringLiteral("bexlora-%1").arg(getuid()); }

bool SingleInstance::Impl::acquire() {
    auto lock = std::make_shared<QLockFile>(QDir(runtimeDir()).filePath(key + QStringLiteral(".lock")));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) return false;
    hold = std::move(lock);
    return true;
}

QString SingleInstance::Impl::socketName() const { return QDir(runtimeDir()).filePath(key + QStringLiteral(".sock")); }

void SingleInstance::Impl::allowForeground() {}
void SingleInstance::Impl::raiseByOtherMeans() {}
