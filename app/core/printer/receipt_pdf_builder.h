#pragma once
// A receipt as an A4 landscape PDF: two copies side by side with a cut line between them.
#include "core/printer/pdf_document.h"
#include "core/printer/printer_texts.h"
#include "core/printer/receipt_models.h"

#include <QtGui/QFont>

#include <qcoro/qcorotask.h>

#include <optional>

class Clock;

// The fonts of the A4 sheets: the regular face is the base font, the semibold one the bold.
struct PdfFontTheme {
    QFont base;
    QFont bold;
};

namespace ReceiptPdfBuilder {

// copies: 1 gives one copy on the left half, any other value two. None when the fonts cannot be
// loaded or one block does not fit on a page. The shop's picture is fetched on the way.
QCoro::Task<std::optional<PdfDocument>> build(Clock& clock, ReceiptData receipt, ReceiptPrintTexts texts, int copies);

// Loads both font files anew from fontDir (the program's assets unless given); none when either
// is missing or unreadable.
std::optional<PdfFontTheme> pdfGilroyTheme(const QString& fontDir = {});

// The width of one copy's content, in points.
double tableWidth();

}  // namespace ReceiptPdfBuilder
