#pragma once
// What the A4 sheets share: a PDF writer in points, fonts loaded from the program's assets,
// wrapped text measured and drawn with the writer's own metrics, and vector QR codes.
#include "core/printer/pdf_document.h"

#include <QtCore/QBuffer>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QPdfWriter>

#include <memory>
#include <optional>

class QPainter;
class QRectF;

namespace pdfkit {

// The folder inside the program's resources that holds the PDF fonts.
QString fontAssetDir();

// The face in the font file, registered with the font database; none when the file is missing
// or not a font. The file is read on every call, so a removed file fails the next sheet.
std::optional<QFont> loadFont(const QString& path);

// A font of face at size points.
QFont sized(const QFont& face, double points);

// A writer whose unit is one point, painting on the full sheet (the margins only travel with
// the layout handed to the print dialog).
class Sheet {
public:
    explicit Sheet(const QPageLayout& layout);
    ~Sheet();
    QPdfWriter& writer() { return *writer_; }
    // Ends the painting and gives the document.
    PdfDocument finish(QPainter& painter);

private:
    QByteArray bytes_;
    QBuffer buffer_;
    std::unique_ptr<QPdfWriter> writer_;
    QPageLayout layout_;
};

// A text laid out within a width.
struct TextBox {
    QString text;
    QFont font;
    QColor color = Qt::black;
    Qt::Alignment align = Qt::AlignLeft;
    int maxLines = 0;  // 0: as many as it takes

    // The height of the text wrapped within width.
    double height(const QPaintDevice& device, double width) const;
    // The widest line as the text's own line breaks leave it.
    double naturalWidth(const QPaintDevice& device) const;
    // Draws the text wrapped within width with its top-left at (x, y); gives the height.
    double draw(QPainter& painter, double x, double y, double width) const;
};

// The QR code of data (error correction level L) filling box, black modules on what is there.
// False when the data cannot be encoded.
bool drawQr(QPainter& painter, const QRectF& box, const QString& data);

// Makes box a link to url in the PDF: a click on it in a viewer opens the address. Qt writes link
// annotations only for text anchors, so an invisible anchor is laid over the box.
void addLink(QPainter& painter, const QRectF& box, const QString& url, const QFont& face);

}  // namespace pdfkit
