#pragma once
// Sign-in as the program reaches it: the sign-in pages outside the shell, and the legal documents the shell shows.
#include "router/feature.h"

#include <qcoro/qcorotask.h>

class ProviderContainer;
class QWidget;

Feature authFeature();

// The consent to the legal documents: true when the acceptance was saved; neither Esc nor a
// click outside closes it.
QCoro::Task<bool> showTermsConsentDialog(QWidget* context, ProviderContainer& container);
