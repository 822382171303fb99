/*
 * Draws pieces of text onto A4 pages with one painter and returns the finished PDF as bytes, or
 * nothing when painting cannot begin.
 */
#include "devserver/demo/demo_pdf.h"

#include "core/printer/pdf_kit.h"

#include <QtGui/QPainter>

#include <optional>

using namespace Qt::StringLiterals;

namespace devserver {

QByteArray demoTextPdf(const QList<QList<DemoPdfText>>& pages) {
    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(), QPageLayout::Point);
    // Without the program's font the writer's default face still gives a readable file.
    const QFont face = pdfkit::loadFont(pdfkit::fontAssetDir() + u"/Gilroy-Regular.ttf"_s).value_or(QFont());
    const double pageWidth = a4.fullRectPoints().width();
    pdfkit::Sheet sheet(a4);
    QPainter painter;
    if (!painter.begin(&sheet.writer())) return {};
    for (qsizetype i = 0; i < pages.size(); ++i) {
        // The writer opens with its first page ready, so a new one is asked for only from the
        // second on.
        if (i > 0) sheet.writer().newPage();
        for (const DemoPdfText& piece : pages[i]) {
            const pdfkit::TextBox box{piece.text, pdfkit::sized(face, piece.points), Qt::black, Qt::AlignLeft, 1};
            // Without a width of its own a piece runs to the page edge: at x = 50 on a page 595
            // points wide it gets 545.
            box.draw(painter, piece.x, piece.y, piece.width > 0 ? piece.width : pageWidth - piece.x);
        }
    }
    return sheet.finish(painter).bytes;
}

}  // namespace devserver
