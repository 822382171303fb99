#pragma once
// The shop form dialog; the shell opens it in create mode when the user has no shop yet.
#include <qcoro/qcorotask.h>

class QWidget;

// Completes when the dialog closes.
QCoro::Task<void> showCreateShopDialog(QWidget* context);
