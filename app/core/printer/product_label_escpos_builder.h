#pragma once
// One product label for a thermal printer: the name, a linear barcode beside or above a QR code
// of the product code, the code as text and an optional extra line (the price). Texts go out in
// Latin-1 with the printer's default code table.
#include "core/printer/escpos_generator.h"
#include "core/printer/label_bitmap.h"

#include <QtCore/QString>

#include <optional>

namespace ProductLabelEscposBuilder {

PrintBytes build(const QString& name, const QString& code, int paperWidthMm,
                 const std::optional<QString>& extraLine = std::nullopt);
// EAN-13 when the code is one, else Code 128 when it is printable ASCII, and a QR code of it.
std::optional<LabelBitmap> renderGraphic(const QString& code, int paperWidthMm);
// The barcode beside the QR code when both fit the paper's graphic width, else above it.
std::optional<LabelBitmap> composeGraphic(const std::optional<LabelBitmap>& barcode,
                                          const std::optional<LabelBitmap>& qr, int paperWidthMm);
// Dots a module: a linear barcode's 1 to 3, a QR code's 2 to 8, by the paper's graphic width.
int linearModuleWidth(int columns, int paperWidthMm);
int qrModuleSize(int columns, int paperWidthMm);
bool isValidEan13(const QString& code);
bool isCode128Safe(const QString& code);
// Typographic apostrophes, quotes and dashes in their ASCII forms.
QString sanitize(const QString& text);

}  // namespace ProductLabelEscposBuilder
