#include "core/printer/receipt_pdf_builder.h"

namespace ReceiptPdfBuilder {

QCoro::Task<std::optional<PdfDocument>> build(Clock&, ReceiptData, ReceiptPrintTexts, int) { co_return std::nullopt; }

}  // namespace ReceiptPdfBuilder
