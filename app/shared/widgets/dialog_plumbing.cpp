/*
 * Finds the enclosing dialog by walking up the parents, and passes its closing and language
 * changes on to the content.
 */
#include "shared/widgets/dialog_plumbing.h"

#include "shared/widgets/overlay_host.h"

#include <QtCore/QEvent>

OverlayDialog* dialogOf(const QWidget* w) {
    // Starts at the parent, so w itself is never the answer.
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* d = qobject_cast<OverlayDialog*>(p)) return d;
    return nullptr;
}

void closeDialogOf(const QWidget* w, QVariant result) {
    if (OverlayDialog* d = dialogOf(w)) d->done(std::move(result));
}

QWidget* DialogContent::anchor() const {
    OverlayDialog* d = dialog();
    return d ? d->parentWidget() : nullptr;
}

void DialogContent::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void DialogContent::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A widget can be shown many times, but must connect only once.
    if (watchingClose_) return;
    if (OverlayDialog* d = dialog()) {
        watchingClose_ = true;
        connect(d, &OverlayDialog::finished, this, [this] {
            // Set before the hook, so hasClosed() is already true inside dialogClosed().
            closed_ = true;
            dialogClosed();
        });
    }
}
