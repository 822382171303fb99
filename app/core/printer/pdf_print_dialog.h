#pragma once
// The system print dialog for an A4 document, whose pages are drawn at the printer's resolution
// once it is known. Qt Print Support and Qt Pdf come with the pdf module, which is opened at the
// first A4 print rather than with the program.
#include "core/printer/pdf_document.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

class PdfPrintDialog {
public:
    virtual ~PdfPrintDialog() = default;
    // True when the user printed, false when the dialog was cancelled.
    virtual QCoro::Task<bool> print(PdfDocument document, QString jobName) = 0;
};

// The module's dialog; the first call opens it.
PdfPrintDialog& pdfPrintDialog();
