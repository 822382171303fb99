#pragma once
// The fulfilment dialog of an order (the inbox's and the client page's): how it was paid ("cash" at first) and an optional
// comment of at most 1000 characters.
#include "features/suppliers/suppliers_feature.h"

#include <QtWidgets/QWidget>

class OverlayDialog;

// The open dialog (null without an in-window layer); it closes with a QVariantMap of "payment"
// and, when given, "comment", or dismissed.
OverlayDialog* openOrderFulfilDialog(QWidget* context);
