/*
 * Watches a page's height through an event filter and calls one callback when it crosses the
 * limit. The constructor settles the state for a page already on screen; after that only resize
 * events change it, and the stored flag keeps repeated resizes on one side silent.
 */
#include "shared/widgets/page_fold.h"

#include <QtCore/QEvent>
#include <QtWidgets/QWidget>

PageFold::PageFold(QWidget* page, std::function<void(bool folded)> apply, int belowHeight, QObject* owner)
    : QObject(owner ? owner : page), apply_(std::move(apply)), belowHeight_(belowHeight) {
    page->installEventFilter(this);
    if (page->isVisible() && page->height() < belowHeight_) {
        folded_ = true;
        // The callback can run here, before the caller holds the new object.
        apply_(true);
    }
}

PageFold* PageFold::withPageOf(QWidget* part, QStringView pageName, std::function<void(bool folded)> apply) {
    QWidget* page = part;
    for (QWidget* w = part->parentWidget(); w; w = w->parentWidget())
        if (w->objectName() == pageName) {
            page = w;
            break;
        }
    return new PageFold(page, std::move(apply), foldPageBelowHeight, part);
}

bool PageFold::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        const bool folded = static_cast<QWidget*>(watched)->height() < belowHeight_;
        // With a limit of 600, going from 640 to 599 folds, 590 after that reports nothing, and
        // 600 unfolds.
        if (folded != folded_) {
            folded_ = folded;
            apply_(folded_);
        }
    }
    return QObject::eventFilter(watched, event);
}
