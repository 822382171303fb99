#pragma once
// A client's QR link on an A4 sheet, two copies to cut out as a card or a key-ring tag.
#include "core/printer/pdf_document.h"

#include <QtCore/QSize>
#include <QtCore/QString>

#include <optional>

enum class ClientQrPrintFormat { card, keychain };

namespace ClientQrPdfBuilder {

// None for an empty share URL or when the fonts cannot be loaded.
// One label's size in points.
QSizeF labelSize(ClientQrPrintFormat format);

std::optional<PdfDocument> build(ClientQrPrintFormat format, const QString& title,
                                 const std::optional<QString>& caption, const QString& shareUrl);

}  // namespace ClientQrPdfBuilder
