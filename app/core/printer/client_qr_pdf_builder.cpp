/*
 * Lays out the printable sheet: a heading at the top margin, then two identical labels side by
 * side. An empty share URL, a font that does not load or a painter that does not start ends the
 * build without a document. The heading's drawn height decides where the labels begin, and inside
 * a label the same running y places the brand, the QR square and the caption under one another.
 */
#include "core/printer/client_qr_pdf_builder.h"

#include "core/printer/pdf_kit.h"

#include <QtCore/QDebug>
#include <QtGui/QPainter>

using namespace Qt::StringLiterals;

namespace ClientQrPdfBuilder {
namespace {

// In points, as the page layout below is: 56.69 / 72 × 25.4 is about 20 mm.
constexpr double kClientQrMargin = 56.69;
constexpr double kClientQrPointsPerMm = 72.0 / 25.4;

void drawClientLabel(QPainter& p, const QRectF& box, const QFont& face, const std::optional<QString>& caption,
                     const QString& shareUrl) {
    p.save();
    p.setPen(QPen(QColor(0x9E, 0x9E, 0x9E), 1));
    // The pen is 1 wide and straddles the line it follows, so the half-point inset keeps the whole
    // stroke inside the box.
    p.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
    p.restore();
    const double inner = box.width() - 12;
    double y = box.top() + 6;
    const pdfkit::TextBox brand{u"Bexlora"_s, pdfkit::sized(face, 10), Qt::black, Qt::AlignHCenter, 0};
    y += brand.draw(p, box.left() + 6, y, inner) + 2;
    const QRectF qr(box.center().x() - 51, y, 102, 102);
    p.fillRect(qr, Qt::white);
    // The inset leaves an 82-point code with a 10-point white border, the quiet zone readers need.
    // The link covers the full 102-point square.
    pdfkit::drawQr(p, qr.adjusted(10, 10, -10, -10), shareUrl);
    pdfkit::addLink(p, qr, shareUrl, face);
    y += 102 + 2;
    const pdfkit::TextBox under{caption.value_or(QString()), pdfkit::sized(face, 8), Qt::black, Qt::AlignHCenter, 2};
    under.draw(p, box.left() + 6, y, inner);
}

}  // namespace

QSizeF labelSize(ClientQrPrintFormat format) {
    // A card comes out at about 242.6 × 153.1 points, a tag at about 127.6 × 155.9.
    const QSizeF mm = format == ClientQrPrintFormat::card ? QSizeF(85.6, 54) : QSizeF(45, 55);
    return mm * kClientQrPointsPerMm;
}

std::optional<PdfDocument> build(ClientQrPrintFormat format, const QString& title,
                                 const std::optional<QString>& caption, const QString& shareUrl) {
    if (shareUrl.isEmpty()) {
        qDebug() << "client QR sheet: the share URL is empty";
        return std::nullopt;
    }
    const std::optional<QFont> face = pdfkit::loadFont(pdfkit::fontAssetDir() + u"/Gilroy-Regular.ttf"_s);
    if (!face) {
        qDebug() << "client QR sheet: the font cannot be loaded";
        return std::nullopt;
    }
    pdfkit::Sheet sheet(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                    QMarginsF(kClientQrMargin, kClientQrMargin, kClientQrMargin, kClientQrMargin),
                                    QPageLayout::Point));
    QPainter painter;
    if (!painter.begin(&sheet.writer())) return std::nullopt;
    painter.setRenderHint(QPainter::Antialiasing);
    const double width = 595.28 - 2 * kClientQrMargin;
    const pdfkit::TextBox heading{title, pdfkit::sized(*face, 11), Qt::black, Qt::AlignLeft, 0};
    double y = kClientQrMargin + heading.draw(painter, kClientQrMargin, kClientQrMargin, width) + 16;
    // The labels keep their size even where the row is wider than the page's content (a card).
    const QSizeF size = labelSize(format);
    // The second label starts one label width plus 12 points further right. Two cards end at about
    // 554 of the page's 595.28 points, past the right margin but still on the paper.
    for (int i = 0; i < 2; ++i)
        drawClientLabel(painter, QRectF(QPointF(kClientQrMargin + i * (size.width() + 12), y), size), *face, caption,
                        shareUrl);
    return sheet.finish(painter);
}

}  // namespace ClientQrPdfBuilder
