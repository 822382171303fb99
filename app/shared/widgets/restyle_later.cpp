#include "shared/widgets/restyle_later.h"

#include "theme/app_theme.h"

#include <QtCore/QMetaObject>

RestyleLater::RestyleLater(QWidget* owner, std::function<void()> rebuild)
    : owner_(owner), rebuild_(std::move(rebuild)) {}

bool RestyleLater::onChange(const QEvent* event) {
    if (!isThemeChange(event)) return false;
    request();
    return true;
}

void RestyleLater::request() {
    if (queued_ || !owner_) return;
    queued_ = true;
    // The owner is the context: a rebuild queued for a widget that is gone never runs.
    QMetaObject::invokeMethod(
        owner_.data(),
        [this] {
            queued_ = false;
            rebuild_();
        },
        Qt::QueuedConnection);
}
