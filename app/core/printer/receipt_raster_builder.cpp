/*
 * Draws a receipt as one black-and-white bitmap and wraps it in ESC/POS bytes. build calls
 * renderBody for the picture, then adds the QR code, the footer text and the cut. renderBody goes
 * down the paper section by section on a RasterCanvas, whose y is the shared cursor: helpers draw
 * at y and the code then moves it on. Drawing is queued, because the height is known only at the
 * end, when toBitmap replays the queue and turns grey into black or white. Money lines shared with
 * the text receipt come from ReceiptEscposBuilder::moneyRows.
 */
#include "core/printer/receipt_raster_builder.h"

#include "core/printer/receipt_escpos_builder.h"
#include "shared/format/trade_decimal.h"
#include "theme/fonts.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace ReceiptRasterBuilder {
namespace {

enum class RasterWeight { regular, medium, semibold };

// A text laid out within a width: its lines placed from (0, 0).
struct RasterText {
    // Shared because the queued drawing step keeps the layout alive until toBitmap runs, and
    // std::function needs captures that can be copied, which a QTextLayout cannot.
    std::shared_ptr<QTextLayout> layout;
    // The natural width of the widest line, not the width allowed, so callers can place the block
    // flush right or centred by it.
    double width = 0;
    double height = 0;
};

// Coordinates are in dots from the top left corner of the image, with content starting at x = 4.
// paint measures without drawing, at and bar queue drawing without moving y, and just rule and
// dashedRule advance the cursor themselves.
class RasterCanvas {
public:
    // 80 gives 576 dots and scale 1; any other width gives 384 dots and scale 0.78. W leaves 4
    // dots at each side, so 568 or 376. The members are initialised in the order they are
    // declared, and D and W depend on the ones before them, so that order must stay.
    explicit RasterCanvas(int paperWidthMm)
        : wide(paperWidthMm == 80), s(wide ? 1.0 : 0.78), D(wide ? 576 : 384), W(D - 8) {
        // Layout at the canvas's own resolution, so that a font's pixel size is the size asked.
        metrics_ = QImage(1, 1, QImage::Format_RGBA8888);
    }

    // The geometry of the paper: scale, image width in dots, content width.
    const bool wide;
    // Sizes in the code are written for 80 mm paper and multiplied by this, so a gap of 10 becomes
    // 7.8 dots on the narrow roll.
    const double s;
    const int D;
    const double W;
    // The next free position. Its final value becomes the image height, so a block whose height is
    // not added here is overdrawn by the next one or cut off at the bottom.
    double y = 0;

    double px(double v) const { return v * s; }
    // Thickness of solid lines; p below is the padding inside table cells and total boxes.
    double t() const { return 2 * s; }
    double p() const { return 6 * s; }

    // Lays the text out and returns it with its size; nothing is drawn until it is passed to at.
    // Alignment works between the lines of the block, against the widest of them, so the caller
    // must still place the block itself within the paper or cell.
    RasterText paint(const QString& text, RasterWeight weight, double size, Qt::Alignment align = Qt::AlignLeft,
                     std::optional<double> maxWidth = std::nullopt) const {
        QFont font;
        font.setFamilies({theme::uiFontFamily(), u"DejaVu Sans"_s, u"Arial"_s});
        // Turns a wanted pixel size into points at the resolution of metrics_, so the result does
        // not depend on the screen: size 25 on narrow paper comes out as 19.5 pixels.
        font.setPointSizeF(size * s * 72.0 / metrics_.logicalDpiY());
        font.setWeight(weight == RasterWeight::semibold ? QFont::DemiBold
                       : weight == RasterWeight::medium ? QFont::Medium
                                                        : QFont::Normal);
        font.setHintingPreference(QFont::PreferNoHinting);
        // QTextLayout takes a non-const paint device, but it uses the image just for its
        // resolution, so the cast keeps this method const.
        auto layout = std::make_shared<QTextLayout>(text, font, const_cast<QImage*>(&metrics_));
        QTextOption option;
        // Lines break between words only. One word longer than the limit stays whole, and the
        // returned width can then be greater than maxWidth.
        option.setWrapMode(QTextOption::WordWrap);
        layout->setTextOption(option);
        // The room left beside a wide amount can be zero or negative; at least 1 keeps the line
        // width valid.
        const double limit = std::max(1.0, maxWidth.value_or(W));
        // The line step depends on the size asked and not on the font's own metrics, so a fallback
        // font does not change the height of the receipt. Size 40 gives 46 dots at scale 1.
        const double lineHeight = 1.15 * size * s;
        QList<QTextLine> lines;
        double widest = 0;
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(limit);
            widest = std::max(widest, line.naturalTextWidth());
            lines.push_back(line);
        }
        layout->endLayout();
        for (int i = 0; i < lines.size(); ++i) {
            QTextLine& line = lines[i];
            double x = 0;
            if (align & Qt::AlignHCenter)
                x = (widest - line.naturalTextWidth()) / 2;
            else if (align & Qt::AlignRight)
                x = widest - line.naturalTextWidth();
            // Centres each line in its step. The shift is negative when the font's own line is
            // taller than the step.
            line.setPosition(QPointF(x, i * lineHeight + (lineHeight - line.height()) / 2));
        }
        return {layout, widest, lines.isEmpty() ? 0 : lines.size() * lineHeight};
    }

    void at(const RasterText& text, double x, double top) {
        ops_.push_back([layout = text.layout, x, top](QPainter& painter) { layout->draw(&painter, QPointF(x, top)); });
    }
    void bar(double x, double top, double width, double height) {
        ops_.push_back([=](QPainter& painter) { painter.fillRect(QRectF(x, top, width, height), Qt::black); });
    }

    // Puts two texts on one row and returns the taller height; the caller adds it to y. The right
    // text is laid out first and the left one wraps in what remains: with W = 568, no indent and
    // an amount 150 wide, it gets 568 - 150 - 12 = 406. inset moves the right text inwards but
    // does not reduce that room, so a caller using it must narrow the left text itself.
    double pair(const RasterText& right, const std::function<RasterText(double)>& leftWithin, double indent = 0,
                double inset = 0) {
        const RasterText left = leftWithin(W - indent - right.width - px(12));
        at(right, 4 + W - inset - right.width, y);
        at(left, 4 + indent, y);
        return std::max(left.height, right.height);
    }
    // Same row built from plain strings; leftNarrower is the extra width taken off the left text
    // to make up for inset.
    double pair(const QString& left, const QString& right, RasterWeight lw, RasterWeight rw, double size,
                double indent = 0, double inset = 0, double leftNarrower = 0) {
        const RasterText r = paint(right, rw, size);
        return pair(
            r, [&](double within) { return paint(left, lw, size, Qt::AlignLeft, within - leftNarrower); }, indent,
            inset);
    }

    void rule() {
        y += px(10);
        bar(4, y, W, t());
        y += t() + px(10);
    }
    // Dashes of 8 repeat every 14, scaled. The last one is shortened at the right edge: on narrow
    // paper it starts 371.28 into the 376 and gets 4.72 in place of 6.24. No space is added around
    // the line, unlike rule.
    void dashedRule() {
        const double thickness = std::max(1.0, 1.5 * s);
        for (double x = 4; x < 4 + W; x += px(14)) bar(x, y, std::min(px(8), 4 + W - x), thickness);
        y += thickness;
    }
    void hline(double top, double x, double width) { bar(x, top, width, t()); }
    void vline(double x, double top, double height) { bar(x, top, t(), height); }
    // The lower and right lines lie inside the given height and width. openTop skips the upper
    // line when a table above has already drawn it.
    void box(double top, double height, bool openTop) {
        if (!openTop) hline(top, 4, W);
        hline(top + height - t(), 4, W);
        vline(4, top, height);
        vline(4 + W - t(), top, height);
    }

    LabelBitmap toBitmap() const {
        // Rounded up so a last part of a dot is kept, and at least 1 so the image is never empty.
        const int H = std::max(1, int(std::ceil(y)));
        // This format stores the bytes as R, G, B, A on any machine, which the loop below relies
        // on when it reads them by position.
        QImage image(D, H, QImage::Format_RGBA8888);
        image.fill(Qt::white);
        {
            // The inner block ends the painter before the pixels are read, so all drawing is
            // finished by then.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            painter.setPen(Qt::black);
            for (const auto& op : ops_) op(painter);
        }
        LabelBitmap out(D, H);
        for (int row = 0; row < H; ++row) {
            const uchar* src = image.constScanLine(row);
            uchar* dst = out.row(row);
            for (int x = 0; x < D; ++x) {
                const uchar* px = src + 4 * x;
                // The weighted sum is the brightness from 0 to 255; below 150 the dot is printed,
                // so most antialiased edges go black or white by how much ink covers them. Bits
                // run from the left, highest first: x = 10 sets 0x20 in byte 1. Dots are only
                // switched on, so the bitmap has to start blank.
                if ((299 * px[0] + 587 * px[1] + 114 * px[2]) / 1000 < 150) dst[x / 8] |= uchar(0x80 >> (x % 8));
            }
        }
        return out;
    }

private:
    QImage metrics_;
    // Runs in the order added, after the white background is filled.
    std::vector<std::function<void(QPainter&)>> ops_;
};

// The sign is turned round for the customer: -150000 prints with "+", 12000 with "-", and 0 with
// none. The formatter gets the absolute value so that it adds no minus of its own.
QString rasterSigned(double amount, const OptText& code) {
    const QString c = code.value_or(QString());
    const QString sign = amount < 0 ? u"+"_s : amount > 0 ? u"-"_s : QString();
    const QString text = sign + format::TradeMoneyFormatter(code).format(std::abs(amount));
    return c.isEmpty() ? text : text + u' ' + c;
}

// The discount stands above the totals, and each string in lines repeats the total label, so
// several totals can follow one another.
void rasterJami(RasterCanvas& c, const ReceiptPrintTexts& texts, const QStringList& lines, const OptText& discount) {
    if (discount) c.y += c.pair(texts.discount, *discount, RasterWeight::medium, RasterWeight::medium, 25) + c.px(4);
    for (const QString& line : lines)
        c.y += c.pair(texts.total, line, RasterWeight::semibold, RasterWeight::semibold, 32) + c.px(2);
}

// The same rows inside a frame. The frame is queued last, since its height is known only after the
// rows have moved y. Indent and inset of p hold the texts off the sides, and 2 * p is taken from
// the left text because pair does not count the inset.
void rasterTotals(RasterCanvas& c, const ReceiptPrintTexts& texts, const QStringList& lines, const OptText& discount,
                  bool openTop) {
    const double top = c.y;
    const double p = c.p();
    c.y += p;
    if (discount)
        c.y += c.pair(texts.discount, *discount, RasterWeight::medium, RasterWeight::medium, 25, p, p, 2 * p) + c.px(4);
    for (const QString& line : lines)
        c.y += c.pair(texts.total, line, RasterWeight::semibold, RasterWeight::semibold, 32, p, p, 2 * p) + c.px(2);
    c.y += p;
    c.box(top, c.y - top, openTop);
}

// Column geometry shared by the heading and all rows, so that their vertical lines meet. factor
// shrinks the text of the columns other than the name when they need room.
struct RasterTable {
    double factor = 1;
    std::array<double, 5> widths{};
    std::array<double, 5> lefts{};
};

// Works in two passes: first all five cells are laid out to find the tallest, then they are placed
// and framed to that height. The row draws its upper line but no lower one; the next row's upper
// line closes it, and after the last row the caller must.
void rasterRow(RasterCanvas& c, const RasterTable& table, const std::array<QString, 5>& cells,
               const std::array<Qt::Alignment, 5>& aligns, bool head, bool boldLast = false) {
    const double top = c.y;
    const double p = c.p();
    const double t = c.t();
    std::array<RasterText, 5> laid;
    double h = 0;
    for (int i = 0; i < 5; ++i) {
        // The name column wraps, so it keeps full size while the narrow columns use the table's
        // factor.
        const double f = i == 1 ? 1.0 : table.factor;
        const RasterWeight weight = head                   ? RasterWeight::regular
                                    : (boldLast && i == 4) ? RasterWeight::semibold
                                                           : RasterWeight::medium;
        laid[i] = c.paint(cells[i], weight, (head ? 22 : 25) * f, aligns[i], table.widths[i] - 2 * p - t);
        h = std::max(h, laid[i].height);
    }
    for (int i = 0; i < 5; ++i) {
        const double room = table.widths[i] - 2 * p - t;
        // paint aligned the lines only within the block, so the block itself is moved here to the
        // centre or right of the cell.
        double offset = 0;
        if (aligns[i] & Qt::AlignHCenter)
            offset = (room - laid[i].width) / 2;
        else if (aligns[i] & Qt::AlignRight)
            offset = room - laid[i].width;
        c.at(laid[i], table.lefts[i] + t + p + offset, top + (h + 2 * p - laid[i].height) / 2);
    }
    c.hline(top, 4, c.W);
    // The vertical lines run one thickness past the row to meet the line drawn beneath it, leaving
    // no gap in the corner.
    for (int i = 0; i < 5; ++i) c.vline(table.lefts[i], top, h + 2 * p + t);
    c.vline(4 + c.W - t, top, h + 2 * p + t);
    c.y = top + h + 2 * p;
}

// Prints each item as number, name and sum, with quantity and price on a line below. Tables that
// have a currency close with their own discount and total; a table without one leaves the totals
// to the end of the receipt.
void rasterItemsList(RasterCanvas& c, const ReceiptData& r, const ReceiptPrintTexts& texts,
                     const ReceiptMoneyRows& money) {
    const QList<ReceiptItemTable> tables = r.itemTables();
    qsizetype longest = 0;
    for (const ReceiptItemTable& t : tables) longest = std::max(longest, t.indexes.size());
    // The number column is as wide as the largest row number plus a gap, so names start at the
    // same x in each table, whether the rows go to 9 or 120.
    const double w = c.paint(QString::number(longest), RasterWeight::regular, 24).width + c.px(16);
    c.at(c.paint(u"#"_s, RasterWeight::regular, 22), 4, c.y);
    c.y += c.pair(texts.name, texts.sum, RasterWeight::regular, RasterWeight::regular, 22, w);
    for (int ti = 0; ti < tables.size(); ++ti) {
        const ReceiptItemTable& table = tables[ti];
        // Numbering starts again at 1 in each table, which is why the widest number comes from the
        // longest table and not from the count of all items.
        int number = 0;
        for (const int index : table.indexes) {
            const ReceiptItem& item = r.items[index];
            const ReceiptCells cells = item.columns(r.currencyCode);
            c.y += c.px(12);
            c.at(c.paint(QString::number(++number), RasterWeight::regular, 24), 4, c.y + c.px(2));
            c.y += c.pair(item.tableName(index, r.currencyCode), cells.sum, RasterWeight::medium,
                          RasterWeight::semibold, 28, w);
            // Without a quantity the price stands alone; if that is empty too, the line is left
            // out and takes no height.
            const QString breakdown = cells.quantity ? *cells.quantity + u" × "_s + cells.price : cells.price;
            if (!breakdown.isEmpty()) {
                const RasterText b = c.paint(breakdown, RasterWeight::medium, 23, Qt::AlignLeft, c.W - w);
                c.at(b, 4 + w, c.y);
                c.y += b.height;
            }
        }
        if (table.currencyId) {
            c.y += c.px(10);
            rasterJami(c, texts, r.jamiFor(table.currencyId, QString()), r.discountFor(table.currencyId));
            // The dashed line goes between tables only; the solid rule after the loop closes the
            // last.
            if (ti + 1 < tables.size()) {
                c.y += c.px(8);
                c.dashedRule();
            }
        }
    }
    c.rule();
    // The receipt-wide totals apply when the first table has no currency. Otherwise the totals
    // have been printed inside the loop and would appear twice.
    if (!tables.isEmpty() && !tables.first().currencyId) rasterJami(c, texts, money.totalLines, r.discountDisplay());
}

// Measures the cells of all items first, then draws one framed table per entry of itemTables with
// the same column widths, so several tables line up under each other.
void rasterItemsTable(RasterCanvas& c, const ReceiptData& r, const ReceiptPrintTexts& texts,
                      const ReceiptMoneyRows& money) {
    const QList<ReceiptItemTable> tables = r.itemTables();
    qsizetype longest = 0;
    for (const ReceiptItemTable& t : tables) longest = std::max(longest, t.indexes.size());
    std::array<QStringList, 4> cells;
    // For the number column, measuring the longest table's last number is enough.
    cells[0] = {QString::number(longest)};
    for (const ReceiptItem& item : r.items) {
        const ReceiptCells cs = item.columns(r.currencyCode);
        cells[1].push_back(cs.quantity.value_or(QString()));
        cells[2].push_back(cs.price);
        cells[3].push_back(cs.sum);
    }
    // Must use the same sizes and weights as rasterRow: regular 22 for the heading, 25 in medium
    // or semibold for the values. If they differ, columns are sized for other text than is drawn
    // and cells may wrap.
    const auto measure = [&c](const QString& text, double factor, bool header, bool bold) {
        if (header) return c.paint(text, RasterWeight::regular, 22 * factor).width;
        return c.paint(text, bold ? RasterWeight::semibold : RasterWeight::medium, 25 * factor).width;
    };
    // The padding passed is what rasterRow takes off each cell, 2 * p + t, plus 4 spare: 18 dots
    // on wide paper. The spare keeps text that exactly fits from wrapping. The scale that comes
    // back becomes the table's text factor.
    const WaybillColumns columns = nakladnoyColumnWidths(cells, {u"#"_s, texts.quantity, texts.price, texts.sum},
                                                         measure, c.W, 2 * c.p() + c.t() + c.px(4), 0.85);
    RasterTable table;
    table.factor = columns.scale;
    table.widths = {columns.number, columns.name, columns.quantity, columns.price, columns.sum};
    double left = 4;
    for (int i = 0; i < 5; ++i) {
        table.lefts[i] = left;
        left += table.widths[i];
    }
    const std::array<Qt::Alignment, 5> aligns{Qt::AlignHCenter, Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight,
                                              Qt::AlignRight};
    for (int ti = 0; ti < tables.size(); ++ti) {
        if (ti > 0) c.y += c.px(18);
        rasterRow(c, table, {u"#"_s, texts.name, texts.quantity, texts.price, texts.sum}, aligns, true);
        int number = 0;
        for (const int index : tables[ti].indexes) {
            const ReceiptItem& item = r.items[index];
            const ReceiptCells cs = item.columns(r.currencyCode);
            // A blank label becomes a dash when the quantity has its own column, otherwise the
            // item's display name, so the name cell is not left empty for want of a label.
            QString name = item.label ? item.label->trimmed() : QString();
            if (name.isEmpty()) name = cs.quantity ? u"—"_s : item.displayName(index, r.currencyCode);
            rasterRow(c, table, {QString::number(++number), name, cs.quantity.value_or(QString()), cs.price, cs.sum},
                      aligns, false, true);
        }
        // Closes the last row, as rasterRow leaves its lower edge open. The totals box then starts
        // here with openTop, sharing this line.
        c.hline(c.y, 4, c.W);
        c.y += c.t();
        const std::optional<qint64> id = tables[ti].currencyId;
        if (id)
            rasterTotals(c, texts, r.jamiFor(id, QString()), r.discountFor(id), true);
        else
            rasterTotals(c, texts, money.totalLines, r.discountDisplay(), true);
    }
}

// With fewer than two currency balances the ready-made money rows are printed as one group. With
// two or more, each currency gets its own group of paid, before and after, split by dashed lines.
void rasterBalances(RasterCanvas& c, const ReceiptData& r, const ReceiptPrintTexts& texts,
                    const ReceiptMoneyRows& money) {
    QList<QList<std::pair<QString, QString>>> groups;
    if (r.clientBalances.size() < 2) {
        groups.push_back(money.rows);
    } else {
        for (const ReceiptCurrencyBalance& b : r.clientBalances) {
            QList<std::pair<QString, QString>> group;
            const QString code = b.currencyCode.value_or(QString());
            // A missing or zero payment prints no row. The method is added in brackets only when
            // the texts have a label for it, so an unknown key is not shown to the customer.
            if (b.paidAmount.value_or(0) > 0) {
                QString label = texts.paid;
                if (b.paymentType && texts.paymentLabels.contains(*b.paymentType))
                    label += u" ("_s + texts.paymentLabels.value(*b.paymentType) + u')';
                group.push_back({label, (format::formatTradeMoney(*b.paidAmount, code) + u' ' + code).trimmed()});
            }
            if (b.before) group.push_back({texts.balanceBefore, rasterSigned(*b.before, b.currencyCode)});
            if (b.after) group.push_back({texts.balanceAfter, rasterSigned(*b.after, b.currencyCode)});
            groups.push_back(group);
        }
    }
    // A currency with nothing to show would otherwise leave two dashed lines with a gap between
    // them. If no group is left, the function returns before adding its upper space.
    groups.removeIf([](const auto& g) { return g.isEmpty(); });
    if (groups.isEmpty()) return;
    c.y += c.px(14);
    for (int gi = 0; gi < groups.size(); ++gi) {
        if (gi > 0) {
            c.y += c.px(8);
            c.dashedRule();
            c.y += c.px(8);
        }
        for (int ri = 0; ri < groups[gi].size(); ++ri) {
            if (ri > 0) c.y += c.px(4);
            c.y += c.pair(groups[gi][ri].first, groups[gi][ri].second, RasterWeight::medium, RasterWeight::medium, 26);
        }
    }
}

}  // namespace

// Returns the receipt from the shop's name down to the seller line; QR code, footer and cut are
// left to build. Sections follow paper order, since each starts where the last one left y.
LabelBitmap renderBody(const ReceiptData& r, int paperWidthMm, const ReceiptPrintTexts& texts, ReceiptLayout layout) {
    // Fonts have to be loaded before the first paint, because text is measured there; later
    // loading would give widths of a fallback font.
    theme::loadFonts();
    RasterCanvas c(paperWidthMm);
    const ReceiptMoneyRows money = ReceiptEscposBuilder::moneyRows(r, texts);

    if (const QString name = r.shop ? r.shop->name.trimmed() : QString(); !name.isEmpty()) {
        const RasterText t = c.paint(name, RasterWeight::semibold, 40, Qt::AlignHCenter);
        // Centres the block on the paper; paint has already centred its lines against each other
        // when a long name wraps.
        c.at(t, 4 + (c.W - t.width) / 2, c.y);
        c.y += t.height;
    }
    if (const QString phone = r.shop ? r.shop->phoneNumber.value_or(QString()).trimmed() : QString();
        !phone.isEmpty()) {
        const RasterText t = c.paint(phone, RasterWeight::medium, 24, Qt::AlignHCenter);
        c.at(t, 4 + (c.W - t.width) / 2, c.y);
        c.y += t.height;
    }
    c.rule();

    // An unset or empty name falls back to "#" and the id, for example "#57".
    const QString number = r.name && !r.name->isEmpty() ? *r.name : u"#"_s + QString::number(r.id);
    // Narrow paper gets a two-digit year to leave more room for the number on the same row. A
    // missing date leaves the right side empty.
    const QString date =
        r.date ? r.date->toLocalTime().toString(c.wide ? u"dd.MM.yyyy HH:mm"_s : u"dd.MM.yy HH:mm"_s) : QString();
    c.y += c.pair(texts.number, texts.date, RasterWeight::regular, RasterWeight::regular, 22);
    c.y += c.pair(number, date, RasterWeight::semibold, RasterWeight::semibold, 28);
    c.rule();

    if (r.showsClient()) {
        const RasterText label = c.paint(texts.client, RasterWeight::regular, 22);
        QStringList parts;
        const QString clientName = r.client->name.trimmed();
        parts.push_back(clientName.isEmpty() ? u"-"_s : clientName);
        if (const QString phone = r.client->phone.value_or(QString()).trimmed(); !phone.isEmpty())
            parts.push_back(phone);
        // The value gets its own column beside the label, so a long name wraps under itself and
        // not under the label. The label sits 2 lower because its type is smaller.
        const double gap = label.width + c.px(16);
        const RasterText value = c.paint(parts.join(u"   "_s), RasterWeight::semibold, 26, Qt::AlignLeft, c.W - gap);
        c.at(label, 4, c.y + c.px(2));
        c.at(value, 4 + gap, c.y);
        c.y += std::max(label.height, value.height);
        c.rule();
    }

    const bool structured = r.hasStructuredItems();
    const QString description = r.description ? r.description->trimmed() : QString();
    // Both layouts fall back to the description when there are no structured items. The list then
    // prints plain totals under a rule, while the table layout puts them in a box with its own
    // upper line, as there is no table above to share one with.
    if (layout == ReceiptLayout::list) {
        if (structured) {
            rasterItemsList(c, r, texts, money);
        } else {
            if (!description.isEmpty()) {
                const RasterText t = c.paint(description, RasterWeight::medium, 26);
                c.at(t, 4, c.y);
                c.y += t.height;
            }
            c.rule();
            rasterJami(c, texts, money.totalLines, r.discountDisplay());
        }
    } else if (structured) {
        rasterItemsTable(c, r, texts, money);
    } else {
        if (!description.isEmpty()) {
            const RasterText t = c.paint(description, RasterWeight::medium, 26);
            c.at(t, 4, c.y);
            c.y += t.height + c.px(10);
        }
        rasterTotals(c, texts, money.totalLines, r.discountDisplay(), false);
    }

    rasterBalances(c, r, texts, money);
    c.rule();
    const RasterText seller =
        c.paint(texts.seller + u": "_s + (r.createdBy ? r.createdBy->name : u"-"_s), RasterWeight::regular, 22);
    c.at(seller, 4, c.y);
    c.y += seller.height + c.px(4);
    return c.toBitmap();
}

// Gives the code as a bitmap as wide as the body, or nothing when the link is empty, cannot be
// encoded or is too wide; build then chooses another way to print it.
std::optional<LabelBitmap> qrBitmap(const QString& url, int width) {
    if (url.isEmpty()) return std::nullopt;
    const std::optional<ModuleCount> m = LabelBitmap::moduleCount(BarcodeSymbology::qr, url);
    if (!m) return std::nullopt;
    // Aims at about 200 dots across, within 3 to 8 dots per module: 25 columns give 8, 33 give 6,
    // and 77 would give 2 and are raised to 3.
    const std::optional<LabelBitmap> qr =
        LabelBitmap::fromBarcode(BarcodeSymbology::qr, url, std::clamp(200 / m->columns, 3, 8));
    if (!qr || qr->width() > width) return std::nullopt;
    // The code is placed in the middle of a full-width bitmap, so it is centred without depending
    // on the printer's alignment setting.
    LabelBitmap out(width, qr->height());
    out.blit(*qr, (out.width() - qr->width()) / 2, 0);
    return out;
}

// Order matters: the printer handles the bytes as they come, so reset is first and the cut last.
PrintBytes build(const ReceiptData& r, int paperWidthMm, const ReceiptPrintTexts& texts, ReceiptLayout layout) {
    const LabelBitmap body = renderBody(r, paperWidthMm, texts, layout);
    EscposGenerator g(paperWidthMm == 80 ? EscposPaper::mm80 : EscposPaper::mm58, EscposEncoding::cp866);
    // ESC @ resets the printer, clearing any style a previous job left on. It has to come before
    // anything that is printed.
    g.raw("\x1b\x40");
    g.raw(body.toRasterBytes());
    g.feed(1);
    const QString url = r.qrUrl.value_or(QString());
    // A link that does not work as a bitmap is handed to the printer's own QR command. Without a
    // link neither branch runs and no blank line is fed.
    if (const std::optional<LabelBitmap> qr = qrBitmap(url, body.width())) {
        g.raw(qr->toRasterBytes());
        g.feed(1);
    } else if (!url.isEmpty()) {
        g.qrCode(url);
        g.feed(1);
    }
    EscposStyle footer;
    footer.align = EscposAlign::center;
    g.text(printsites::receiptFooterSite(), footer);
    // The cutter sits above the print head, so the paper is fed on first; otherwise the cut could
    // go through the footer. The bytes that follow are GS V with mode 0, a full cut.
    g.feed(5);
    g.raw("\x1d\x56\x30");
    return g.result();
}

}  // namespace ReceiptRasterBuilder
