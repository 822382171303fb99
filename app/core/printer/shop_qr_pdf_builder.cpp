/*
 * Lays out one A4 page: the title at the top left, then two identical tags in a row, each with a
 * QR code of the shop's link and an optional caption. Positions flow downward in points, so the
 * heading's drawn height decides where the tags start. The painter must be open on the sheet's
 * writer before any drawing, and finishing the sheet with it gives the document.
 */
#include "core/printer/shop_qr_pdf_builder.h"

#include "core/printer/pdf_kit.h"
#include "core/printer/shop_qr_link.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace ShopQrPdfBuilder {
namespace {

constexpr double kShopQrMargin = 56.69;
constexpr double kShopTagWidth = 128;

}  // namespace

std::optional<PdfDocument> build(const QString& title, const QString& token, const std::optional<QString>& caption) {
    const QString link = ShopQrLink::forToken(token);
    pdfkit::Sheet sheet(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                    QMarginsF(kShopQrMargin, kShopQrMargin, kShopQrMargin, kShopQrMargin),
                                    QPageLayout::Point));
    QPainter painter;
    if (!painter.begin(&sheet.writer())) return std::nullopt;
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont base = QFont();
    const pdfkit::TextBox heading{title, pdfkit::sized(base, 9), Qt::black, Qt::AlignLeft, 0};
    const double top =
        kShopQrMargin + heading.draw(painter, kShopQrMargin, kShopQrMargin, 595.28 - 2 * kShopQrMargin) + 16;

    // A missing caption and one of blanks alone both end up empty, and the tag is then drawn
    // without a caption line.
    const QString shown = caption.value_or(QString()).trimmed();
    QFont bold = pdfkit::sized(base, 8);
    bold.setBold(true);
    const pdfkit::TextBox under{shown, bold, Qt::black, Qt::AlignHCenter, 2};
    const double inner = kShopTagWidth - 16;
    // Without a caption the tag is 8 + 104 + 8 = 120 points high; with one it grows by 6 and the
    // text's height at the inner width.
    const double height = 8 + 104 + (shown.isEmpty() ? 0 : 6 + under.height(sheet.writer(), inner)) + 8;
    for (int i = 0; i < 2; ++i) {
        const QRectF tag(kShopQrMargin + i * (kShopTagWidth + 16), top, kShopTagWidth, height);
        QPainterPath outline;
        // Half of the 0.5 pen lies outside the path, so the 0.25 inset keeps the stroke within the
        // tag.
        outline.addRoundedRect(tag.adjusted(0.25, 0.25, -0.25, -0.25), 6, 6);
        painter.save();
        painter.setPen(QPen(QColor(0x75, 0x75, 0x75), 0.5));
        painter.drawPath(outline);
        painter.restore();
        const QRectF qr(tag.center().x() - 52, tag.top() + 8, 104, 104);
        painter.fillRect(qr, Qt::white);
        pdfkit::drawQr(painter, qr, link);
        if (!shown.isEmpty()) under.draw(painter, tag.left() + 8, qr.bottom() + 6, inner);
    }
    return sheet.finish(painter);
}

}  // namespace ShopQrPdfBuilder
