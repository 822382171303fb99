/*
 * Lays out and paints one price-change row. parts() measures the texts and returns the rectangles,
 * paint() draws into them, and sizeHint() reports the height that rowHeight() works out. Both
 * sides use the same fonts and paddings, so a change to one of these has to suit the layout as
 * well as the height.
 */
#include "features/sklad/presentation/detail/price_history_row_delegate.h"

#include "shared/widgets/chip_painter.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtGui/QPainter>

using namespace Qt::StringLiterals;

namespace {
namespace historyrow {

constexpr int padY = 10;
constexpr int gap = 12;
constexpr int chipWidth = 110;
constexpr int chipHeight = 26;

QFont valueFont() { return theme::uiFont(14); }
QFont newValueFont() { return theme::uiFont(14, QFont::Bold); }
QFont smallFont() { return theme::uiFont(12); }

int height(const QFont& f) { return QFontMetrics(f).height(); }
// The two extra pixels are slack over the measured width, so a box of this size does not cut its
// own text short.
int advance(const QFont& f, const QString& text) { return QFontMetrics(f).horizontalAdvance(text) + 2; }

const QString arrowText = u"→"_s;

}  // namespace historyrow
}  // namespace

int PriceHistoryRowDelegate::rowHeight() {
    using namespace historyrow;
    // The taller of the chip and the two text lines decides. With line heights of 18 and 15 the
    // lines need 18 + 2 + 15 = 35, more than the chip's 26, so the row is 55 high.
    return 2 * padY + std::max(chipHeight, height(newValueFont()) + 2 + height(smallFont()));
}

PriceHistoryRowDelegate::Parts PriceHistoryRowDelegate::parts(const QRect& row, const PriceHistoryRowView& v) {
    using namespace historyrow;
    Parts out;
    const int top = row.top() + padY;
    out.chip = QRect(row.left(), top, chipWidth, chipHeight);
    const int whenWidth = advance(smallFont(), v.when);
    // QRect::right() is left + width - 1, hence the + 1 wherever a box is placed against another's
    // edge.
    out.when = QRect(row.right() + 1 - whenWidth, top, whenWidth, height(smallFont()));
    const int left = out.chip.right() + 1 + gap;
    const int right = out.when.left() - gap;
    const int lineHeight = height(newValueFont());
    // The values keep their natural widths; the new one gives way when the row is narrow.
    const int oldWidth = std::min(advance(valueFont(), v.oldValue), std::max(0, (right - left) / 2));
    // The old value gets at most half of the space between chip and time: with left 122 and right
    // 522 that is 200 pixels.
    out.oldValue = QRect(left, top, oldWidth, lineHeight);
    out.arrow = QRect(out.oldValue.right() + 1 + 6, top, advance(valueFont(), arrowText), lineHeight);
    const int newLeft = out.arrow.right() + 1 + 6;
    // The width stops at 0 when the arrow already reaches past the right limit.
    out.newValue =
        QRect(newLeft, top, std::max(0, std::min(advance(newValueFont(), v.newValue), right - newLeft)), lineHeight);
    out.unitLine = QRect(left, top + lineHeight + 2, std::max(0, right - left), height(smallFont()));
    return out;
}

void PriceHistoryRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const PriceHistoryListModel*>(index.model());
    // The cast needs the view to hold the list model itself; with a proxy in between, nothing
    // would be painted.
    const std::optional<PriceHistoryRowView> view = model ? model->rowView(index.row()) : std::nullopt;
    if (!view) return;  // the "more" row holds its spinner
    using namespace historyrow;
    const PriceHistoryRowView& v = *view;
    const ThemeColors& colors = AppTheme::colors();
    const Parts at = parts(option.rect, v);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The separator is the top edge of a row, so the first row has none.
    if (index.row() > 0) {
        p->setPen(colors.outline);
        p->drawLine(option.rect.topLeft(), option.rect.topRight());
    }
    paintChip(*p, at.chip, v.type, {.color = v.typeColour(), .radius = 8});
    const auto text = [p](const QRect& r, const QString& s, const QFont& f, const QColor& c,
                          Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
        p->setFont(f);
        p->setPen(c);
        p->drawText(r, align, QFontMetrics(f).elidedText(s, Qt::ElideRight, r.width()));
    };
    text(at.oldValue, v.oldValue, valueFont(), colors.secondaryText);
    text(at.arrow, arrowText, valueFont(), colors.secondaryText);
    text(at.newValue, v.newValue, newValueFont(), colors.onSurface);
    text(at.unitLine, v.unitLine, smallFont(), colors.secondaryText);
    text(at.when, v.when, smallFont(), colors.secondaryText, Qt::AlignRight | Qt::AlignVCenter);
    p->restore();
}

QSize PriceHistoryRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool more = index.data(SkladPagedList::MoreRole).toBool();
    return {option.rect.width(), more ? 40 : rowHeight()};
}
