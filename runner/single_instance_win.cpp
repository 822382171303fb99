#include "single_instance.h"
#include "single_instance_p.h"
#include "win32_runner.h"

#include <QtCore/QString>

#include <string>

// The session-wide named mutex says who is first; a local pipe carries the request. When the
// first copy does not answer (still starting, or hung), its window is raised directly.
QString SingleInstance::defaultKey() { return QStringLiteral("Bexlora.SingleInstance"); }

bool SingleInstance::Impl::acquire() {
    const std::wstring name = L"Local\\" + key.toStdWString();
    if (!win32::acquireInstanceMutex(name.c_str())) return false;
    hold = std::make_shared<int>(0);  // the mutex handle is kept by the process itself
    return true;
}

QString SingleInstance::Impl::socketName() const {
    return QStringLiteral("%1-%2.pipe").arg(key).arg(win32::currentSessionId());
}

void SingleInstance::Impl::allowForeground() { win32::allowAnyForeground(); }

void SingleInstance::Impl::raiseByOtherMeans() { win32::raiseFirstCopyWindow(); }
