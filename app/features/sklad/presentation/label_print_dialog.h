#pragma once
// Price labels of one product: a number of copies, with or without the price, on the thermal
// printer of the printer settings, or as one small PDF page per label through the system print
// dialog when the system printer is chosen. Also the code pictures the product card shows.
#include "core/printer/pdf_document.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class ProviderContainer;
class QWidget;

// The code as a barcode 260 × 72 with the code under the bars: EAN-13 when it is a valid one,
// else Code 128; none when the code cannot be drawn (empty, or a character Code 128 lacks).
std::optional<QString> productBarcodeSvg(const QString& code);
// The code as a QR code 84 × 84; none when it cannot be encoded.
std::optional<QString> productQrSvg(const QString& code);
// The SVG drawn on white into a box of size, or of less width where its row is narrower.
QWidget* productCodePicture(const QString& svg, QSize size, QWidget* parent);

// The copies field as a count: 1 when empty or not a number, then 1..100.
int labelCopyCount(const QString& text);
// One 58 × 40 mm page per copy: the name, the barcode with its text, and the price line when
// given. None when the fonts cannot be loaded.
std::optional<PdfDocument> productLabelPdf(const QString& code, const QString& name,
                                           const std::optional<QString>& priceLine, int copies);

// price: the retail price as the card shows it, none without a price. Done when the dialog has
// closed.
QCoro::Task<> showProductLabelPrintDialog(ProviderContainer& container, QWidget* context, QString code, QString name,
                                          std::optional<QString> price);
