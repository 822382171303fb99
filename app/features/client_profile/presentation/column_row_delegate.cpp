/*
 * Paints one record as a row of text cells with a status chip at the end. paint() takes the record
 * from the model, gets the cell rectangles from columnRects and draws each text through
 * shownLines, which wraps and shortens it to the column's line limit. sizeHint uses the columns
 * alone, so rows have one height whatever their text.
 */
#include "features/client_profile/presentation/column_row_delegate.h"

#include "features/client_profile/presentation/column_rows_list_model.h"
#include "shared/format/display_text.h"
#include "shared/widgets/chip_painter.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"

#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QApplication>

using namespace Qt::StringLiterals;

namespace columnlist {
namespace {

// Falls back to the application's palette when the view option carries no widget.
QColor muted(const QWidget* w) {
    return w ? w->palette().color(QPalette::Dark) : QApplication::palette().color(QPalette::Dark);
}

void drawLines(QPainter* p, const QRect& r, const QString& text, const QFont& font, int maxLines) {
    const QFontMetrics fm(font);
    const QStringList lines = ColumnRowDelegate::shownLines(text, font, r.width(), maxLines);
    const int total = int(lines.size()) * fm.lineSpacing();
    // Centres the lines as one block: two lines of 18 in a cell 48 high start 6 below its top.
    int y = r.top() + (r.height() - total) / 2;
    p->setFont(font);
    for (const QString& line : lines) {
        p->drawText(QRect(r.left(), y, r.width(), fm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += fm.lineSpacing();
    }
}

void drawChip(QPainter* p, const QRect& cell, const StatusLabel& chip) {
    if (chip.label.isEmpty()) return;
    const ChipLook look{.color = chip.color, .leading = true, .glyph = chip.icon};
    // The chip is 22 high, so 11 up from the centre puts it in the middle. A long label is held to
    // the cell's width.
    const QRect r(cell.left(), cell.center().y() - 11, std::min(chipWidthFor(chip.label, look), cell.width()), 22);
    paintChip(*p, r, chip.label, look);
}

}  // namespace
}  // namespace columnlist

// Lets QTextLayout choose the breaks, takes at most maxLines lines and shortens whatever doesn't
// fit.
QStringList ColumnRowDelegate::shownLines(const QString& text, const QFont& font, int width, int maxLines) {
    const QFontMetrics fm(font);
    QString flat = format::displayText(text);
    // A single-line cell shows text from after a line break too, instead of treating the break as
    // an end.
    if (maxLines == 1) flat.replace(u'\n', u' ');
    QTextLayout layout(flat, font);
    layout.beginLayout();
    QStringList lines;
    int lastStart = 0;
    int consumed = 0;
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        lastStart = line.textStart();
        lines << flat.mid(lastStart, line.textLength()).trimmed();
        // Marks how far the text has been used. With two lines covering 0 to 20 and 20 to 40 of 60
        // characters, it ends at 40, so the last line is taken again from 20 to the end and then
        // cut with an ellipsis.
        consumed = lastStart + line.textLength();
    }
    layout.endLayout();
    // The last line runs on with the rest from where it starts, so the space at its break stays.
    if (consumed < flat.size() && !lines.isEmpty()) lines.last() = flat.mid(lastStart).trimmed();
    // Lines that already fit come back unchanged.
    for (QString& line : lines) line = fm.elidedText(line, Qt::ElideRight, width);
    return lines;
}

ColumnRowDelegate::ColumnRowDelegate(QList<ColumnSpec> columns, int chipStretch, QObject* parent)
    : QStyledItemDelegate(parent), columns_(std::move(columns)), chipStretch_(chipStretch) {}

// Returns one rectangle per column plus a last one for the chip, sharing the width left after
// padding and gaps. With stretches 3 and 2, chip stretch 1 and 301 pixels to share, the widths are
// 150, 100 and 51.
QList<QRect> ColumnRowDelegate::columnRects(const QRect& row) const {
    int total = chipStretch_;
    for (const ColumnSpec& c : columns_) total += c.stretch;
    const int count = int(columns_.size()) + 1;
    const int width = row.width() - 2 * columnlist::sidePadding - (count - 1) * columnlist::columnGap;
    QList<QRect> out;
    int x = row.left() + columnlist::sidePadding;
    for (int i = 0; i < count; ++i) {
        const int stretch = i < columns_.size() ? columns_[i].stretch : chipStretch_;
        // Integer division loses pixels, so the last cell takes all that is left up to the right
        // padding. The + 1 is there because QRect::right() is the last pixel inside the rectangle.
        const int w = i == count - 1 ? row.right() - columnlist::sidePadding - x + 1 : width * stretch / total;
        // A very narrow row gives empty cells rather than negative widths.
        out << QRect(x, row.top(), std::max(0, w), row.height());
        x += w + columnlist::columnGap;
    }
    return out;
}

void ColumnRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The cast is unchecked: the view must use a ColumnRowsModel directly, with no proxy model
    // between them.
    const auto* model = static_cast<const ColumnRowsModel*>(index.model());
    const ColumnRow& row = model->rows()[index.row()];
    const QWidget* view = option.widget;
    p->save();
    // Only rows that react to a click are tinted under the mouse.
    if (row.clickable && (option.state & QStyle::State_MouseOver))
        p->fillRect(option.rect, withAlpha(AppColors::primaryColor(), 0.04));
    // Cells are inset by 6 above and below, while the tint and the bottom line use the full row.
    const QList<QRect> cells = columnRects(option.rect.adjusted(0, 6, 0, -6));
    const QColor text =
        view ? view->palette().color(QPalette::WindowText) : QApplication::palette().color(QPalette::WindowText);
    for (int i = 0; i < columns_.size(); ++i) {
        QRect cell = cells[i];
        if (i == 0 && row.leadIcon) {
            p->setPen(AppColors::primaryColor());
            p->setFont(theme::iconFont(18));
            p->drawText(QRect(cell.left(), cell.top(), 18, cell.height()), Qt::AlignCenter,
                        QString(QChar(row.leadIcon)));
            // Makes room for the 18 pixel icon and a gap of 8; later columns keep their place
            // under the heads.
            cell.setLeft(cell.left() + 26);
        }
        const ColumnSpec& spec = columns_[i];
        p->setPen(spec.muted ? columnlist::muted(view) : text);
        // A record with fewer cells than columns leaves the remaining ones blank.
        columnlist::drawLines(p, cell, i < row.cells.size() ? row.cells[i] : QString(), theme::uiFont(spec.pixelSize),
                              spec.lines);
    }
    columnlist::drawChip(p, cells.last(), row.chip);
    p->setPen(withAlpha(columnlist::muted(view), 0.3));
    p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    p->restore();
}

QSize ColumnRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    int lines = 1;
    int pixel = 14;
    for (const ColumnSpec& c : columns_) {
        lines = std::max(lines, c.lines);
        pixel = std::max(pixel, c.pixelSize);
    }
    const int h = QFontMetrics(theme::uiFont(pixel)).lineSpacing() * lines + 24;
    // The 24 covers the 12 that paint() takes off plus some air. At a line spacing of 17, one line
    // gives 41 and is raised to 48, while two lines give 58.
    return {option.rect.width(), std::max(48, h)};
}
