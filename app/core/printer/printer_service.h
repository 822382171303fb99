#pragma once
// The one door through which the program prints.
#include "core/printer/pdf_document.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

namespace PrinterService {

// Opens the system print dialog for the document; true when the user printed, false when the
// dialog was cancelled.
QCoro::Task<bool> printPdf(PdfDocument document, QString jobName);

}  // namespace PrinterService
