#pragma once
// A receipt printed as one picture: laid out with Qt's text engine in the application's font,
// drawn offscreen as wide as the paper's dots, turned into black and white dots and sent as
// GS v 0 raster bands, then the QR code, the footer line and a cut. The body needs no printer
// code table or font, and reaches the printer only as dots.
#include "core/printer/escpos_generator.h"
#include "core/printer/label_bitmap.h"
#include "core/printer/printer_texts.h"
#include "core/printer/receipt_models.h"

#include <optional>

enum class ReceiptLayout { list, table };

namespace ReceiptRasterBuilder {

PrintBytes build(const ReceiptData& receipt, int paperWidthMm, const ReceiptPrintTexts& texts, ReceiptLayout layout);
// The body as dots: 576 wide on 80 mm paper, 384 on any other.
LabelBitmap renderBody(const ReceiptData& receipt, int paperWidthMm, const ReceiptPrintTexts& texts,
                       ReceiptLayout layout);
// The URL's QR code centred in a bitmap of width dots; none when it is empty, cannot be encoded
// or does not fit.
std::optional<LabelBitmap> qrBitmap(const QString& url, int width);

}  // namespace ReceiptRasterBuilder
