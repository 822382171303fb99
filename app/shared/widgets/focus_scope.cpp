/*
 * Walks the focus chain once round from scope, keeps the descendants Tab can reach, and moves the
 * focus by index in that list, which is built anew on each move so that hidden or disabled widgets
 * drop out.
 */
#include "shared/widgets/focus_scope.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

bool isTabFocusableIn(const QWidget* w, const QWidget* scope) {
    return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(scope);
}

QList<QWidget*> tabFocusablesWithin(const QWidget* scope) {
    QList<QWidget*> out;
    // The window's focus chain is a ring; the guard only stops a broken one.
    QWidget* w = scope->nextInFocusChain();
    for (int guard = 0; w && w != scope && guard < 10000; ++guard, w = w->nextInFocusChain())
        if (scope->isAncestorOf(w) && isTabFocusableIn(w, scope)) out.push_back(w);
    return out;
}

bool moveFocusWithin(QWidget* scope, bool next) {
    const QList<QWidget*> list = tabFocusablesWithin(scope);
    if (list.isEmpty()) {
        scope->setFocus(Qt::TabFocusReason);
        return true;
    }
    // -1 when the focus is outside the list. Stepping back adds size - 1 to avoid a negative
    // remainder: from 0 of 3, (0 + 2) % 3 = 2.
    const qsizetype at = list.indexOf(QApplication::focusWidget());
    qsizetype to;
    if (at < 0)
        to = next ? 0 : list.size() - 1;
    else
        to = (at + (next ? 1 : list.size() - 1)) % list.size();
    list[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}
