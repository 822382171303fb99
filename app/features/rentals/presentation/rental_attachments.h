#pragma once
// The pictures attached to agreements and payments, shown in the viewer over the window: the
// stored path joined to the base URL in use, fetched without the service's token, with a button
// that opens the same address outside the program.
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

class ProviderContainer;
class QWidget;

// Completes when the viewer has closed. An address that is no web address shows the broken mark.
QCoro::Task<void> showRentalImage(QWidget* context, ProviderContainer& container, QString path);
