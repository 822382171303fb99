#pragma once
// The shop's QR short link on an A4 sheet, two tags side by side, for a supplier to scan.
#include "core/printer/pdf_document.h"

#include <QtCore/QString>

#include <optional>

namespace ShopQrPdfBuilder {

// In the PDF writer's own font: no font file is needed, so only a writer failure gives none.
std::optional<PdfDocument> build(const QString& title, const QString& token, const std::optional<QString>& caption);

}  // namespace ShopQrPdfBuilder
