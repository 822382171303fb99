#include "core/desktop/freed_memory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QThread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace freedmemory {

namespace {

#if defined(__GLIBC__)
// Trims when its event comes, then goes. The event is posted at low priority, so that it waits
// behind what the closing page's own destruction posts after it (the disposal of the providers
// its lists listened to, which frees their answers): a trim before them would find the answers
// still held.
class Trimmer : public QObject {
public:
    using QObject::QObject;
    bool event(QEvent* e) override {
        if (e->type() != trimEvent()) return QObject::event(e);
        malloc_trim(0);
        deleteLater();
        return true;
    }
    static QEvent::Type trimEvent() {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
};
#endif

}  // namespace

void releaseSoon() {
#if defined(__GLIBC__)
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    // Owned by the application where it can be, so that one still waiting at the end goes too.
    const bool onAppThread = QThread::currentThread() == app->thread();
    auto* trimmer = new Trimmer(onAppThread ? app : nullptr);
    if (!onAppThread) trimmer->moveToThread(app->thread());
    QCoreApplication::postEvent(trimmer, new QEvent(Trimmer::trimEvent()), Qt::LowEventPriority);
#endif
}

}  // namespace freedmemory
