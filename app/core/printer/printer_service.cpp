#include "core/printer/printer_service.h"

namespace PrinterService {

QCoro::Task<bool> printPdf(PdfDocument, QString) { co_return false; }

}  // namespace PrinterService
