#include "core/desktop/freed_memory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace freedmemory {

void releaseSoon() {
#if defined(__GLIBC__)
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app, [] { malloc_trim(0); }, Qt::QueuedConnection);
#endif
}

}  // namespace freedmemory
