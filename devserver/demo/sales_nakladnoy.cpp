/*
 * Paints a recorded sale's receipt data in two forms: an A4 table that runs over as many pages as
 * its rows need, and one narrow picture cut to its content. Both take their labels, faces,
 * heading, totals and row texts from the same helpers, so the two forms say the same. Each then
 * walks a running y down the page, where every painted piece moves y on for the next, so the order
 * of the calls is the layout. Nothing is kept between calls.
 */
#include "devserver/demo/sales_nakladnoy.h"

#include "core/printer/pdf_kit.h"
#include "core/printer/receipt_models.h"
#include "devserver/demo/demo_images.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <optional>

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

// Filled by position, so the order of the fields must match both lists below.
struct NakladnoyTexts {
    QString title, number, name, quantity, price, sum, total, client, seller;

    static NakladnoyTexts of(const QString& language) {
        // The match is exact: "RU" or an empty language gets the Uzbek texts.
        if (language == u"ru")
            return {u"Накладная"_s, u"№"_s,     u"Наименование"_s, u"Кол-во"_s,  u"Цена"_s,
                    u"Сумма"_s,     u"Итого"_s, u"Клиент"_s,       u"Продавец"_s};
        return {u"Nakladnoy"_s, u"№"_s,    u"Nomi"_s,  u"Soni"_s,    u"Narxi"_s,
                u"Summa"_s,     u"Jami"_s, u"Mijoz"_s, u"Sotuvchi"_s};
    }
};

struct NakladnoyFonts {
    QFont regular;
    QFont bold;

    // The program's own faces, which carry Cyrillic and are embedded in the PDF.
    static NakladnoyFonts load() {
        const std::optional<QFont> regular = pdfkit::loadFont(pdfkit::fontAssetDir() + u"/Gilroy-Regular.ttf"_s);
        const std::optional<QFont> bold = pdfkit::loadFont(pdfkit::fontAssetDir() + u"/Gilroy-Semibold.ttf"_s);
        // A missing semibold face falls back to the regular one, and a missing regular one to Qt's
        // default font.
        NakladnoyFonts f{regular.value_or(QFont()), bold.value_or(regular.value_or(QFont()))};
        // Bold weight is asked of the font only when the semibold face did not load.
        f.bold.setBold(!bold);
        return f;
    }
};

// Sale 57 in Uzbek gives "Nakladnoy №57".
QString nakladnoyHeading(const ReceiptData& r, const NakladnoyTexts& t) {
    return t.title + u' ' + t.number + QString::number(r.id);
}

// The sale's name and time, on one line.
QString nakladnoySubheading(const ReceiptData& r) {
    // Absent parts are left out before joining, so the dot stands only between two present ones.
    QStringList parts;
    if (r.name && !r.name->trimmed().isEmpty()) parts << r.name->trimmed();
    if (r.date) parts << r.date->toString(u"dd.MM.yyyy HH:mm"_s);
    return parts.join(u"  ·  "_s);
}

// One total per currency; a sale in a single currency shows no slash.
QString nakladnoyTotals(const ReceiptData& r) {
    QStringList parts;
    for (const ReceiptCurrencyTotal& total : r.currencyTotals()) parts << total.display();
    return parts.join(u" / "_s);
}

// Cell texts ready to paint, shared by the table and the picture.
struct NakladnoyRow {
    QString name, quantity, price, sum;
};

QList<NakladnoyRow> nakladnoyRows(const ReceiptData& r) {
    QList<NakladnoyRow> rows;
    for (int i = 0; i < r.items.size(); ++i) {
        const ReceiptItem& item = r.items.at(i);
        const ReceiptCells cells = item.columns(r.currencyCode);
        // A line without a quantity gets an empty cell here; the picture then prints the price
        // alone.
        rows.push_back({item.tableName(i, r.currencyCode), cells.quantity.value_or(QString()), cells.price, cells.sum});
    }
    return rows;
}

// ---- A4 ----

constexpr double kNakladnoyPageWidth = 595.28;
// A4 is about 842 points high, so rows stop some 42 points above the edge.
constexpr double kNakladnoyPageBottom = 800;
constexpr double kNakladnoyMargin = 40;

}  // namespace

QByteArray demoNakladnoyPdf(const ReceiptData& r, const QString& language) {
    const NakladnoyTexts t = NakladnoyTexts::of(language);
    const NakladnoyFonts fonts = NakladnoyFonts::load();
    // The page has no margins of its own; the coordinates below keep the 40 points free.
    pdfkit::Sheet sheet(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
    QPainter painter;
    if (!painter.begin(&sheet.writer())) return {};
    const double left = kNakladnoyMargin;
    const double width = kNakladnoyPageWidth - 2 * kNakladnoyMargin;
    double y = kNakladnoyMargin;
    // An empty text takes no height, so a missing detail leaves no gap.
    const auto line = [&](const QString& text, const QFont& font, Qt::Alignment align = Qt::AlignLeft) {
        if (text.isEmpty()) return;
        y += pdfkit::TextBox{text, font, Qt::black, align, 0}.draw(painter, left, y, width) + 4;
    };
    if (r.shop) line(r.shop->name, pdfkit::sized(fonts.bold, 16));
    if (r.shop && r.shop->phoneNumber) line(*r.shop->phoneNumber, pdfkit::sized(fonts.regular, 10));
    y += 8;
    line(nakladnoyHeading(r, t), pdfkit::sized(fonts.bold, 14));
    line(nakladnoySubheading(r), pdfkit::sized(fonts.regular, 10));
    if (r.showsClient()) line(t.client + u": "_s + r.client->name, pdfkit::sized(fonts.regular, 10));
    y += 8;

    // №, name, quantity, price, sum.
    const double widths[5] = {24, width - 24 - 70 - 95 - 105, 70, 95, 105};
    const QFont cellFont = pdfkit::sized(fonts.regular, 10);
    const QFont headFont = pdfkit::sized(fonts.bold, 10);
    // Measures all five cells first, at the width they are drawn in, so the tallest wrapped cell
    // sets the row's height and the page break comes before any of it is painted.
    const auto row = [&](const QStringList& cells, const QFont& font) {
        double height = 0;
        for (int c = 0; c < 5; ++c)
            height = std::max(height, pdfkit::TextBox{cells[c], font}.height(sheet.writer(), widths[c] - 6));
        // At y 780 a 12-point row ends at 798 and stays; a 15-point one would end at 801 and opens
        // a new page.
        if (y + height + 6 > kNakladnoyPageBottom) {
            sheet.writer().newPage();
            y = kNakladnoyMargin;
        }
        double x = left;
        for (int c = 0; c < 5; ++c) {
            const Qt::Alignment align = c >= 2 ? Qt::AlignRight : Qt::AlignLeft;
            pdfkit::TextBox{cells[c], font, Qt::black, align, 0}.draw(painter, x + 3, y + 3, widths[c] - 6);
            x += widths[c];
        }
        y += height + 6;
        painter.setPen(QPen(QColor(0xbd, 0xbd, 0xbd), 0.5));
        painter.drawLine(QPointF(left, y), QPointF(left + width, y));
    };
    row({t.number, t.name, t.quantity, t.price, t.sum}, headFont);
    const QList<NakladnoyRow> rows = nakladnoyRows(r);
    for (int i = 0; i < rows.size(); ++i)
        row({QString::number(i + 1), rows[i].name, rows[i].quantity, rows[i].price, rows[i].sum}, cellFont);
    y += 10;
    line(t.total + u": "_s + nakladnoyTotals(r), pdfkit::sized(fonts.bold, 12), Qt::AlignRight);
    if (r.createdBy && !r.createdBy->name.isEmpty())
        line(t.seller + u": "_s + r.createdBy->name, pdfkit::sized(fonts.regular, 10));
    return sheet.finish(painter).bytes;
}

QByteArray demoNakladnoyPng(const ReceiptData& r, const QString& language) {
    const NakladnoyTexts t = NakladnoyTexts::of(language);
    const NakladnoyFonts fonts = NakladnoyFonts::load();
    // As wide as an 80 mm receipt printer's dots; painted on a tall page and cut to what it took.
    constexpr int kWidth = 576;
    constexpr int kPad = 20;
    constexpr int kQr = 320;
    const int inner = kWidth - 2 * kPad;
    // Sizes are in pixels, so the text does not depend on the image's resolution.
    const auto px = [](const QFont& face, int size) {
        QFont f = face;
        f.setPixelSize(size);
        return f;
    };
    const QList<NakladnoyRow> rows = nakladnoyRows(r);
    // Two rows give 600 + 240 + 320 = 1160 pixels; the unused part is cut off at the end.
    QImage page(kWidth, 600 + int(rows.size()) * 120 + kQr, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setPen(Qt::black);
    int y = kPad;
    // Measured and drawn with the same width and wrap flag, so the lines break alike both times.
    const auto text = [&](const QString& s, const QFont& font, Qt::Alignment align = Qt::AlignHCenter) {
        if (s.isEmpty()) return;
        painter.setFont(font);
        const QRect box = painter.boundingRect(QRect(kPad, y, inner, 1000), int(align) | Qt::TextWordWrap, s);
        painter.drawText(QRect(kPad, y, inner, box.height()), int(align) | Qt::TextWordWrap, s);
        y += box.height() + 4;
    };
    if (r.shop) text(r.shop->name, px(fonts.bold, 30));
    text(nakladnoyHeading(r, t), px(fonts.bold, 24));
    text(nakladnoySubheading(r), px(fonts.regular, 20));
    if (r.showsClient()) text(t.client + u": "_s + r.client->name, px(fonts.regular, 20));
    y += 8;
    painter.drawLine(kPad, y, kWidth - kPad, y);
    y += 8;
    const QFont cell = px(fonts.regular, 20);
    for (const NakladnoyRow& row : rows) {
        text(row.name, px(fonts.bold, 20), Qt::AlignLeft);
        const QString left = row.quantity.isEmpty() ? row.price : row.quantity + u" × "_s + row.price;
        painter.setFont(cell);
        // Both texts share one unwrapped line: quantity and price at the left, the sum at the
        // right.
        const int h = int(QFontMetricsF(cell).height()) + 2;
        painter.drawText(QRect(kPad, y, inner, h), Qt::AlignLeft, left);
        painter.drawText(QRect(kPad, y, inner, h), Qt::AlignRight, row.sum);
        y += h + 6;
    }
    painter.drawLine(kPad, y, kWidth - kPad, y);
    y += 8;
    text(t.total + u": "_s + nakladnoyTotals(r), px(fonts.bold, 24), Qt::AlignRight);
    if (r.qrUrl && !r.qrUrl->isEmpty()) {
        y += 12;
        const QRectF box((kWidth - kQr) / 2.0, y, kQr, kQr);
        // Room is taken only for a code that was drawn; the link is printed in either case.
        if (pdfkit::drawQr(painter, box, *r.qrUrl)) y += kQr + 8;
        text(*r.qrUrl, px(fonts.regular, 16));
    }
    y += kPad;
    painter.end();
    // The height is held to the page's, as QImage::copy fills whatever lies outside the image with
    // zero pixels.
    return demoPng(page.copy(0, 0, kWidth, std::min(y, page.height())));
}

}  // namespace devserver
