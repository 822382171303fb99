/*
 * Paints a product row from right to left, since what lies on the right decides how much room the
 * title has. A tappable row first gives up space for its chevron, then the value and optional
 * profit line take a column of up to half the rest, and the title with its subline is elided into
 * what remains. The rectangle r shrinks along the way, so the order of these steps matters.
 */
#include "features/statistics/presentation/product_stat_row_delegate.h"

#include "features/statistics/presentation/product_stat_rows_model.h"
#include "features/statistics/presentation/stats_rows_model.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QPainter>

namespace stats {

void ProductStatRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // If the index holds no such row, value() gives a default one, and painting goes on with that.
    const ProductStatRow row = index.data(ProductStatRowsModel::RowRole).value<ProductStatRow>();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The hover tint covers the full rectangle, before the margins are taken off, and is drawn
    // first so that the texts lie on top.
    if (row.tappable && (option.state & QStyle::State_MouseOver))
        p->fillRect(option.rect, withAlpha(AppColors::primaryColor(), 0.05));
    QRect r = option.rect.adjusted(0, 6, 0, -6);
    if (row.tappable) {
        p->setFont(theme::iconFont(20));
        p->setPen(AppTheme::colors().secondaryText);
        p->drawText(QRect(r.right() - 20, r.top(), 20, r.height()), Qt::AlignCenter,
                    QString(QChar(icons::chevronRight)));
        // 20 pixels for the chevron and 8 of space before it.
        r.setRight(r.right() - 28);
    }
    const QFont valueFont = theme::uiFont(14, QFont::DemiBold);
    const std::optional<ProfitLine> profit = profitLine(row.profit, row.currencyCode);
    const QFont profitFont = theme::uiFont(12, QFont::Medium);
    // The column fits the wider of the two lines, so value and profit share one right edge.
    const int valueWidth = std::max(QFontMetrics(valueFont).horizontalAdvance(row.value),
                                    profit ? QFontMetrics(profitFont).horizontalAdvance(profit->text) : 0);
    const int right = std::min(valueWidth, r.width() / 2);
    // QRect::right() is the last pixel inside, hence the + 1: in a row from 0 to 319 with a column
    // of 100, the left edge is 220 and the right edge stays 319.
    const QRect valueRect(r.right() - right + 1, r.top(), right, r.height());
    const int valueHeight = QFontMetrics(valueFont).height();
    p->setFont(valueFont);
    p->setPen(row.valueColor ? *row.valueColor : AppTheme::colors().onSurface);
    if (profit) {
        const int profitHeight = QFontMetrics(profitFont).height();
        // Centres the two lines and their gap of 2 as one block. With heights of 17 and 15 the
        // block is 34 high and starts 17 above the centre.
        const int top = r.center().y() - (valueHeight + 2 + profitHeight) / 2;
        p->drawText(QRect(valueRect.left(), top, right, valueHeight), int(Qt::AlignRight | Qt::AlignVCenter),
                    row.value);
        p->setFont(profitFont);
        p->setPen(statsToneColor(profit->tone));
        p->drawText(QRect(valueRect.left(), top + valueHeight + 2, right, profitHeight),
                    int(Qt::AlignRight | Qt::AlignVCenter), profit->text);
    } else {
        p->drawText(valueRect, int(Qt::AlignRight | Qt::AlignVCenter), row.value);
    }

    // Leaves 12 pixels before the value column. In a very narrow row the difference can turn
    // negative, so the width stops at 0.
    const QRect left(r.left(), r.top(), std::max(0, valueRect.left() - 12 - r.left()), r.height());
    const QFont titleFont = theme::uiFont(14, QFont::Medium);
    const QFont smallFont = theme::uiFont(12);
    const QString sub = row.subline();
    const int titleHeight = QFontMetrics(titleFont).height();
    p->setFont(titleFont);
    p->setPen(AppTheme::colors().onSurface);
    const QString title = QFontMetrics(titleFont).elidedText(row.shownTitle(), Qt::ElideRight, left.width());
    // Without a subline the title is centred in the full height; otherwise both lines are stacked
    // as on the value side.
    if (sub.isEmpty()) {
        p->drawText(left, int(Qt::AlignLeft | Qt::AlignVCenter), title);
    } else {
        const int subHeight = QFontMetrics(smallFont).height();
        const int top = left.center().y() - (titleHeight + 2 + subHeight) / 2;
        p->drawText(QRect(left.left(), top, left.width(), titleHeight), int(Qt::AlignLeft | Qt::AlignVCenter), title);
        p->setFont(smallFont);
        p->setPen(AppTheme::colors().secondaryText);
        p->drawText(QRect(left.left(), top + titleHeight + 2, left.width(), subHeight),
                    int(Qt::AlignLeft | Qt::AlignVCenter),
                    QFontMetrics(smallFont).elidedText(sub, Qt::ElideRight, left.width()));
    }
    p->restore();
}

QSize ProductStatRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {320, rowHeight};
}

}  // namespace stats
