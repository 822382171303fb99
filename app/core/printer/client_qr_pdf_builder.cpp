#include "core/printer/client_qr_pdf_builder.h"

namespace ClientQrPdfBuilder {

std::optional<PdfDocument> build(ClientQrPrintFormat, const QString&, const std::optional<QString>&, const QString&) {
    return std::nullopt;
}

}  // namespace ClientQrPdfBuilder
