#pragma once
// Test helpers for what the in-window layer shows (header-only: only tests include it).
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/toast.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

namespace overlaytest {

// Open dialogs and sheets, bottom to top.
inline QList<OverlayDialog*> dialogs(const OverlayHost& host) { return host.dialogs(); }
inline OverlayDialog* topDialog(const OverlayHost& host) { return host.topDialog(); }

// Every toast still on screen (there should never be more than one).
inline QList<Toast*> visibleToasts(const OverlayHost& host) {
    QList<Toast*> out;
    if (!host.target()) return out;
    for (Toast* t : host.target()->findChildren<Toast*>(QString(), Qt::FindDirectChildrenOnly))
        if (t->isVisible()) out.push_back(t);
    return out;
}
inline QStringList toastTexts(const OverlayHost& host) {
    QStringList out;
    for (Toast* t : visibleToasts(host)) out << t->text();
    return out;
}

// The visible button under root whose object name or text is key.
inline QAbstractButton* button(QWidget* root, const QString& key) {
    if (!root) return nullptr;
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
        if ((b->objectName() == key || b->text() == key) && b->isVisible()) return b;
    return nullptr;
}

// The texts of the visible labels under root, in creation order.
inline QStringList labelTexts(QWidget* root) {
    QStringList out;
    if (!root) return out;
    for (QLabel* l : root->findChildren<QLabel*>())
        if (l->isVisible() && !l->text().isEmpty()) out << l->text();
    return out;
}

// A click on the scrim, away from the dialog's frame.
inline void clickOutside(OverlayDialog* dialog) {
    QTest::mouseClick(dialog, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
}

}  // namespace overlaytest
