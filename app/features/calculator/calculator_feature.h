#pragma once
// The calculator dialog the navigation opens.
#include "router/feature.h"

class OverlayDialog;
class QWidget;

Feature calculatorFeature();

// Opens the calculator on context's in-window layer (null without one); it closes by Esc, the
// close button or a click outside.
OverlayDialog* showCalculatorDialog(QWidget* context);
