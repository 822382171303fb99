#pragma once
// Importing clients from a spreadsheet: the format and the template, the upload, the reviewed
// column mapping with a live preview, the start and the service's progress until it is done.
#include <qcoro/qcorotask.h>

class ProviderContainer;
class QWidget;

// Completes when the dialog closes. A click outside does not close it.
QCoro::Task<void> showImportClientsDialog(QWidget* context, ProviderContainer& container);
