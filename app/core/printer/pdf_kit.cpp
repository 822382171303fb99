/*
 * Builds PDF sheets in memory with Qt's PDF writer. A Sheet owns the byte array, the buffer over
 * it and the writer; a painter opened on that writer takes the text boxes, QR codes and links, and
 * finish() must end it before the bytes are complete. Measuring and drawing wrapped text go
 * through one layout function, so a measured height matches the drawn one for the same device and
 * width. Loaded fonts sit in a process-wide table that outlives the sheets.
 */
#include "core/printer/pdf_kit.h"

#include "core/printer/label_bitmap.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtGui/QFontDatabase>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRawFont>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace pdfkit {
namespace {

// The font database is process-wide and keeps what it was given: the same file is registered
// once, not once per sheet.
QHash<QByteArray, QFont>& registeredPdfFonts() {
    static QHash<QByteArray, QFont> fonts;
    return fonts;
}

struct LaidText {
    std::unique_ptr<QTextLayout> layout;
    double height = 0;
};

// Line metrics come from the device passed in, so measure with the one that will be painted on.
// Lines are stacked from y = 0 and their heights summed.
LaidText layOutPdfText(const TextBox& box, const QPaintDevice& device, double width) {
    LaidText out;
    // A text layout is one paragraph: its line breaks must be line separators to count.
    QString text = box.text;
    // The pair goes first: replacing a lone \n would leave its \r in the text.
    text.replace(u"\r\n"_s, u"\n"_s).replace(u'\n', QChar::LineSeparator);
    out.layout = std::make_unique<QTextLayout>(text, box.font, const_cast<QPaintDevice*>(&device));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(box.align);
    option.setUseDesignMetrics(true);
    out.layout->setTextOption(option);
    out.layout->beginLayout();
    int count = 0;
    for (QTextLine line = out.layout->createLine(); line.isValid(); line = out.layout->createLine()) {
        // A zero or negative width still gives a layout, at one unit wide.
        line.setLineWidth(std::max(1.0, width));
        line.setPosition(QPointF(0, out.height));
        out.height += line.height();
        // The height is added before the test, so the last allowed line counts. With maxLines 2
        // the loop stops after the second line, and the remaining text is dropped without an
        // ellipsis.
        if (box.maxLines > 0 && ++count >= box.maxLines) break;
    }
    out.layout->endLayout();
    return out;
}

}  // namespace

QString fontAssetDir() { return u":/bexlora/assets/fonts"_s; }

std::optional<QFont> loadFont(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray data = file.readAll();
    if (data.isEmpty()) return std::nullopt;
    // Keyed by content, not path: two copies of one file share a registration.
    const QByteArray key = QCryptographicHash::hash(data, QCryptographicHash::Sha256);
    auto& fonts = registeredPdfFonts();
    if (const auto it = fonts.constFind(key); it != fonts.constEnd()) return *it;
    // Serves to validate the data and to read the style name and weight; the size 12 does not
    // reach the returned font.
    const QRawFont raw(data, 12);
    if (!raw.isValid()) return std::nullopt;
    const int id = QFontDatabase::addApplicationFontFromData(data);
    // A failed registration has no families, and value(0) then gives an empty string instead of
    // reading past the list.
    const QString family = QFontDatabase::applicationFontFamilies(id).value(0);
    if (id < 0 || family.isEmpty()) return std::nullopt;
    QFont font(family);
    // The style name picks this very face, even where a system font shares the family.
    font.setStyleName(raw.styleName());
    font.setWeight(QFont::Weight(raw.weight()));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    // Only a success is stored, so a file that failed is tried again on the next call.
    fonts.insert(key, font);
    return font;
}

QFont sized(const QFont& face, double points) {
    QFont font(face);
    font.setPointSizeF(points);
    return font;
}

Sheet::Sheet(const QPageLayout& layout) : layout_(layout) {
    buffer_.setBuffer(&bytes_);
    buffer_.open(QIODevice::WriteOnly);
    writer_ = std::make_unique<QPdfWriter>(&buffer_);
    writer_->setResolution(72);
    writer_->setCreator(QString());
    // The writer gets a full-page copy, while layout_ keeps the caller's mode and margins for the
    // returned document.
    QPageLayout full(layout);
    full.setMode(QPageLayout::FullPageMode);
    writer_->setPageLayout(full);
}

// Members go in reverse order of declaration: the writer before the buffer it writes to, the
// buffer before its bytes.
Sheet::~Sheet() = default;

PdfDocument Sheet::finish(QPainter& painter) {
    // Ending the painter makes the writer put out the rest of the PDF, so the buffer must still be
    // open here.
    painter.end();
    buffer_.close();
    return {bytes_, layout_};
}

double TextBox::height(const QPaintDevice& device, double width) const {
    if (text.isEmpty()) return QFontMetricsF(font, const_cast<QPaintDevice*>(&device)).height();
    return layOutPdfText(*this, device, width).height;
}

double TextBox::naturalWidth(const QPaintDevice& device) const {
    const QFontMetricsF metrics(font, const_cast<QPaintDevice*>(&device));
    double widest = 0;
    for (const QString& line : text.split(u'\n')) widest = std::max(widest, metrics.horizontalAdvance(line));
    // Rounded up to a hundredth, never down: 41.231 becomes 41.24, so a box of this width is not
    // narrower than its text.
    return std::ceil(widest * 100) / 100;
}

double TextBox::draw(QPainter& painter, double x, double y, double width) const {
    // Nothing is drawn, yet one line's height is returned, as height() does, so positions computed
    // from either agree.
    if (text.isEmpty()) return height(*painter.device(), width);
    const LaidText laid = layOutPdfText(*this, *painter.device(), width);
    painter.save();
    painter.setPen(color);
    laid.layout->draw(&painter, QPointF(x, y));
    painter.restore();
    return laid.height;
}

bool drawQr(QPainter& painter, const QRectF& box, const QString& data) {
    const std::optional<ModuleCount> count = LabelBitmap::moduleCount(BarcodeSymbology::qr, data);
    if (!count || count->columns <= 0) return false;
    const std::optional<LabelBitmap> modules = LabelBitmap::fromBarcode(BarcodeSymbology::qr, data, 1);
    if (!modules) return false;
    const int n = count->columns;
    // The largest centred square: a 100 by 80 box with 25 modules gives a unit of 3.2 and a left
    // edge 10 in from the box.
    const double unit = std::min(box.width(), box.height()) / n;
    const QPointF origin(box.center().x() - unit * n / 2, box.center().y() - unit * n / 2);
    // One path of horizontal runs: a viewer then shows no seams between neighbouring modules.
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n;) {
            if (!modules->isBlack(x, y)) {
                ++x;
                continue;
            }
            int end = x;
            while (end < n && modules->isBlack(end, y)) ++end;
            path.addRect(QRectF(origin.x() + x * unit, origin.y() + y * unit, (end - x) * unit, unit));
            x = end;
        }
    }
    painter.fillPath(path, Qt::black);
    return true;
}

void addLink(QPainter& painter, const QRectF& box, const QString& url, const QFont& face) {
    if (url.isEmpty() || box.isEmpty()) return;
    QFont font = sized(face, 10);
    const double lineHeight = QFontMetricsF(font, painter.device()).height();
    // Scales the size by the measured line height: a box 24 high and a 10-point line of 12 give 20
    // points.
    font.setPointSizeF(10 * box.height() / lineHeight);
    const QString filler(4, QChar(0x00A0));
    const double natural = QFontMetricsF(font, painter.device()).horizontalAdvance(filler);
    // Measured after the resize, the missing width is shared among the four characters: 100 wide
    // with a natural 20 adds 20 to each.
    font.setLetterSpacing(QFont::AbsoluteSpacing, (box.width() - natural) / filler.size());
    QTextCharFormat format;
    format.setFont(font);
    format.setAnchor(true);
    format.setAnchorHref(url);
    format.setForeground(Qt::transparent);
    QTextDocument document;
    // The default margin would shift the anchor away from the box's corner.
    document.setDocumentMargin(0);
    QTextCursor(&document).insertText(filler, format);
    painter.save();
    painter.translate(box.topLeft());
    document.drawContents(&painter);
    painter.restore();
}

}  // namespace pdfkit
