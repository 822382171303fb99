#pragma once
// Tab and Backtab that never leave a widget: dialogs, the lock and floating panels keep the
// keyboard focus among their own controls.
#include <QtCore/QList>

class QWidget;

// Whether w can take the focus by Tab while scope is shown.
bool isTabFocusableIn(const QWidget* w, const QWidget* scope);
// The descendants of scope that Tab reaches, in focus-chain order.
QList<QWidget*> tabFocusablesWithin(const QWidget* scope);
// Moves the focus to the next (or previous) of them, wrapping around; from outside them to the
// first (or last); with none, to scope itself. Returns true, as focusNextPrevChild does.
bool moveFocusWithin(QWidget* scope, bool next);
