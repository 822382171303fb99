/*
 * Measures and paints a movement row as a direction mark, the time, a middle stack of lines and a
 * right-hand column with quantity, unit price and profit. sizeHint takes the height from
 * rowHeight, while paint takes the rectangles from parts, and both repeat the same spacing and
 * fonts. A line added to one therefore has to be added to the other, or the text will not fit its
 * row. The texts come ready from the model's rowView.
 */
#include "features/sklad/presentation/stock_movement_row_delegate.h"

#include "features/sklad/sklad_texts.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtGui/QPainter>

using namespace Qt::StringLiterals;

namespace {
namespace movementrow {

constexpr int padY = 10;
constexpr int compactPadY = 4;
constexpr int gap = 12;
constexpr int markSize = 34;
constexpr int compactMarkSize = 28;
constexpr int priceGap = 10;  // between the unit price and the profit on one line
// A fixed width makes the middle column start at the same place in each row of a mode: 34 + 12 +
// 140 + 12 = 198 px from the left, or 192 px when compact.
constexpr int whenWidth = 140;
constexpr int lineGap = 2;

QFont clientFont() { return theme::uiFont(14, QFont::DemiBold); }
QFont whenFont() { return theme::uiFont(14, QFont::DemiBold); }
QFont smallFont() { return theme::uiFont(12); }
QFont smallStrongFont() { return theme::uiFont(12, QFont::DemiBold); }
QFont quantityFont(bool struck) {
    QFont f = theme::uiFont(15, QFont::ExtraBold);
    f.setStrikeOut(struck);
    return f;
}

int lineHeight(const QFont& f) { return QFontMetrics(f).height(); }

// The fonts of the middle lines, in the order the view lists them.
QList<QFont> middleFonts(const StockMovementRowView& v) {
    QList<QFont> fonts;
    if (!v.client.isEmpty()) fonts << clientFont();
    if (v.cancelled) fonts << smallStrongFont();
    if (!v.note.isEmpty()) fonts << smallFont();
    for (qsizetype i = 0; i < v.edits.size(); ++i) fonts << smallFont();
    return fonts;
}

// Must add lines under the same conditions and in the same order as middleFonts, because paint
// pairs texts, fonts and rectangles by index.
QStringList middleTexts(const StockMovementRowView& v) {
    QStringList texts;
    if (!v.client.isEmpty()) texts << v.client;
    if (v.cancelled) texts << l10n::uzRu(u"Bekor qilingan", u"Отменено");
    if (!v.note.isEmpty()) texts << v.note;
    texts += v.edits;
    return texts;
}

// Puts a gap between neighbours only: lines of 18 and 15 px take 18 + 15 + 2 = 35 px. The max
// keeps an empty list at 0 instead of minus one gap.
int stackHeight(const QList<QFont>& fonts) {
    int h = 0;
    for (const QFont& f : fonts) h += lineHeight(f);
    return h + int(std::max<qsizetype>(0, fonts.size() - 1)) * lineGap;
}

// Serves the normal layout, where unit price and profit have a line each; the compact one builds
// its own list.
QList<QFont> rightFonts(const StockMovementRowView& v) {
    QList<QFont> fonts{quantityFont(v.cancelled)};
    if (!v.unitPrice.isEmpty()) fonts << smallFont();
    if (!v.profit.isEmpty()) fonts << smallStrongFont();
    return fonts;
}

}  // namespace movementrow
}  // namespace

int StockMovementRowDelegate::rowHeight(const StockMovementRowView& v, bool compact) {
    using namespace movementrow;
    if (compact) {
        QList<QFont> right{quantityFont(v.cancelled)};
        // Unit price and profit share one compact line, so it counts once, in the font whose
        // height parts gives to both.
        if (!v.unitPrice.isEmpty() || !v.profit.isEmpty()) right << smallStrongFont();
        return std::max({compactMarkSize, lineHeight(whenFont()), stackHeight(middleFonts(v)), stackHeight(right)}) +
               2 * compactPadY;
    }
    // The tallest column decides, and the mark sets the floor: 34 + 2 * 10 = 54 px here, 28 + 2 *
    // 4 = 36 px when compact.
    const int content =
        std::max({markSize, lineHeight(whenFont()), stackHeight(middleFonts(v)), stackHeight(rightFonts(v))});
    return content + 2 * padY;
}

StockMovementRowDelegate::Parts StockMovementRowDelegate::parts(const QRect& row, const StockMovementRowView& v,
                                                                bool compact) {
    using namespace movementrow;
    Parts out;
    const int top = row.top() + (compact ? compactPadY : padY);
    const int mark = compact ? compactMarkSize : markSize;
    out.mark = QRect(row.left(), top, mark, mark);
    // QRect::right() is the last pixel inside the rectangle, hence the + 1. A mark at 0 covers 0
    // to 33, and the time starts at 34 + 12 = 46.
    out.when = QRect(out.mark.right() + 1 + gap, top, whenWidth, lineHeight(whenFont()));
    // The right column is as wide as its widest line.
    const QStringList rightTexts{v.quantity, v.unitPrice, v.profit};
    const QList<QFont> rightFontList{quantityFont(v.cancelled), smallFont(), smallStrongFont()};
    QList<int> widths;
    // The 2 px are slack for elidedText over the measured advance. An empty text still gets a
    // width of 2, so the compact branch tests the texts and not the widths.
    for (int i = 0; i < 3; ++i) widths << QFontMetrics(rightFontList[i]).horizontalAdvance(rightTexts[i]) + 2;
    int rightLeft = 0;
    if (compact) {
        // The unit price, then the profit, on the line under the quantity.
        const bool both = !v.unitPrice.isEmpty() && !v.profit.isEmpty();
        // With a unit price of 50 px and a profit of 70 px this is 50 + 10 + 70 = 130; with the
        // profit alone it is 70.
        const int second =
            (v.unitPrice.isEmpty() ? 0 : widths[1]) + (both ? priceGap : 0) + (v.profit.isEmpty() ? 0 : widths[2]);
        const int rightWidth = std::max(widths[0], second);
        rightLeft = row.right() + 1 - rightWidth;
        out.quantity = QRect(rightLeft, top, rightWidth, lineHeight(rightFontList[0]));
        const int y = out.quantity.bottom() + 1 + lineGap;
        const int h = lineHeight(smallStrongFont());
        if (!v.profit.isEmpty()) out.profit = QRect(row.right() + 1 - widths[2], y, widths[2], h);
        // The price sits left of the profit. With the row ending at 400 and those same widths it
        // starts at 400 - 70 - 10 - 50 = 270, and without a profit it moves to the right edge.
        if (!v.unitPrice.isEmpty())
            out.unitPrice =
                QRect(row.right() + 1 - widths[2] * int(!v.profit.isEmpty()) - (both ? priceGap : 0) - widths[1], y,
                      widths[1], h);
    } else {
        const int rightWidth = std::max({widths[0], widths[1], widths[2]});
        rightLeft = row.right() + 1 - rightWidth;
        int y = top;
        out.quantity = QRect(rightLeft, y, rightWidth, lineHeight(rightFontList[0]));
        y = out.quantity.bottom() + 1 + lineGap;
        // y moves on only past a line that exists, so the profit takes the second line when there
        // is no unit price.
        if (!v.unitPrice.isEmpty()) {
            out.unitPrice = QRect(rightLeft, y, rightWidth, lineHeight(smallFont()));
            y = out.unitPrice.bottom() + 1 + lineGap;
        }
        if (!v.profit.isEmpty()) out.profit = QRect(rightLeft, y, rightWidth, lineHeight(smallStrongFont()));
    }
    const int middleLeft = out.when.right() + 1 + gap;
    // A narrow row can leave no room between the columns: a right column at 200 gives 200 - 12 -
    // 198 = -10, which becomes 0.
    const int middleWidth = std::max(0, rightLeft - gap - middleLeft);
    int y = top;
    for (const QFont& f : middleFonts(v)) {
        out.middle << QRect(middleLeft, y, middleWidth, lineHeight(f));
        y += lineHeight(f) + lineGap;
    }
    return out;
}

void StockMovementRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The cast needs the index to come straight from this model. Behind a proxy it would give
    // null, leaving the rows unpainted and at the fallback height.
    const auto* model = qobject_cast<const StockMovementListModel*>(index.model());
    const std::optional<StockMovementRowView> view = model ? model->rowView(index.row()) : std::nullopt;
    if (!view) return;  // the "more" row holds its spinner
    using namespace movementrow;
    const StockMovementRowView& v = *view;
    const ThemeColors& colors = AppTheme::colors();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (index.row() > 0) {
        p->setPen(colors.outline);
        p->drawLine(option.rect.topLeft(), option.rect.topRight());
    }
    // Set after the separator, which keeps its full strength; the mark and the texts are dimmed
    // until restore.
    if (v.cancelled) p->setOpacity(0.55);
    const Parts at = parts(option.rect, v, compact_);
    const QColor colour = v.colour();
    p->setPen(Qt::NoPen);
    p->setBrush(withAlpha(colour, 0.1));
    p->drawRoundedRect(QRectF(at.mark), 10, 10);
    p->setPen(colour);
    p->setFont(theme::iconFont(20));
    p->drawText(at.mark, Qt::AlignCenter, QString(QChar(v.incoming ? 0xe5db : 0xe5d8)));

    const auto line = [p](const QRect& r, const QString& text, const QFont& font, const QColor& c,
                          Qt::Alignment align = Qt::AlignLeft) {
        if (r.isNull() || text.isEmpty()) return;
        p->setFont(font);
        p->setPen(c);
        p->drawText(r, align | Qt::AlignVCenter, QFontMetrics(font).elidedText(text, Qt::ElideRight, r.width()));
    };
    line(at.when, v.when, whenFont(), colors.onSurface);
    const QStringList texts = middleTexts(v);
    const QList<QFont> fonts = middleFonts(v);
    // i advances only past lines that exist, so a cancelled row without a client finds its label
    // at 0. What remains, note and edits, shares the muted colour.
    int i = 0;
    if (!v.client.isEmpty()) {
        line(at.middle[i], texts[i], fonts[i], AppColors::primaryColor());
        ++i;
    }
    if (v.cancelled) {
        line(at.middle[i], texts[i], fonts[i], AppColors::errorColor());
        ++i;
    }
    for (; i < texts.size(); ++i) line(at.middle[i], texts[i], fonts[i], colors.secondaryText);
    line(at.quantity, v.quantity, quantityFont(v.cancelled), colour, Qt::AlignRight);
    line(at.unitPrice, v.unitPrice, smallFont(), colors.secondaryText, Qt::AlignRight);
    line(at.profit, v.profit, smallStrongFont(), v.profitColour(), Qt::AlignRight);
    p->restore();
}

QSize StockMovementRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const StockMovementListModel*>(index.model());
    const std::optional<StockMovementRowView> view = model ? model->rowView(index.row()) : std::nullopt;
    // The width does not affect the height, because lines are elided and not wrapped. A row
    // without a view has no text to measure and gets a fixed height.
    return {option.rect.width(), view ? rowHeight(*view, compact_) : 44};
}
