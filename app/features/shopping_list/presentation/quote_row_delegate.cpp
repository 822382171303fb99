/*
 * Draws one quote as a table row: the row is split into five cells, a hover tint goes down first,
 * then the texts, the status chip and the bottom line. All values come from QuotesListModel's
 * roles as ready text. Painter font and pen are changed from cell to cell, so each block sets what
 * it needs before drawing, and save() and restore() keep the changes from the next row.
 */
#include "features/shopping_list/presentation/quote_row_delegate.h"

#include "features/shopping_list/presentation/quotes_list_model.h"
#include "features/shopping_list/presentation/sl_widgets.h"
#include "shared/widgets/table_header_row.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"

#include <QtGui/QPainter>

namespace shoppinglist {

// paint() reads cells 0 to 4, so this list and the drawn cells must keep the same count.
const QList<int>& QuoteRowDelegate::columnFlex() {
    static const QList<int> flex{4, 2, 3, 3, 2};
    return flex;
}

void QuoteRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ThemeColors& c = AppTheme::colors();
    const QList<QRect> cells = tableRowCells(option.rect, columnFlex(), sidePadding, sidePadding);
    p->save();
    // Must come before any text, since the tint covers the whole row.
    if (option.state & QStyle::State_MouseOver) p->fillRect(option.rect, withAlpha(c.primary, 0.04));
    QFont strong = option.font;
    strong.setWeight(QFont::DemiBold);
    QFont small = option.font;
    small.setPixelSize(12);
    const QFontMetrics sfm(strong);

    const QString phone = index.data(QuotesListModel::PhoneRole).toString();
    const QRect who = cells[0].adjusted(0, 0, -8, 0);
    p->setFont(strong);
    p->setPen(c.onSurface);
    const QString name = sfm.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, who.width());
    // Without a phone the name is centred alone, so no gap is left below it.
    if (phone.isEmpty()) {
        p->drawText(who, Qt::AlignLeft | Qt::AlignVCenter, name);
    } else {
        // The two lines meet around the cell's centre. With the centre at y 31 and a name 16 high,
        // the name takes 15 to 30 and the phone starts at 33.
        p->drawText(QRect(who.left(), who.center().y() - sfm.height(), who.width(), sfm.height()),
                    Qt::AlignLeft | Qt::AlignBottom, name);
        p->setFont(small);
        p->setPen(c.secondaryText);
        p->drawText(QRect(who.left(), who.center().y() + 2, who.width(), QFontMetrics(small).height()),
                    Qt::AlignLeft | Qt::AlignTop, phone);
    }
    // The phone branch leaves the small font and grey pen set, so both are set again for the
    // count.
    p->setFont(option.font);
    p->setPen(c.onSurface);
    p->drawText(cells[1], Qt::AlignLeft | Qt::AlignVCenter, index.data(QuotesListModel::ItemsCountRole).toString());
    p->setFont(strong);
    p->setPen(AppColors::primaryColor());
    p->drawText(cells[2], Qt::AlignRight | Qt::AlignVCenter, index.data(QuotesListModel::TotalRole).toString());
    p->setFont(option.font);
    p->setPen(c.secondaryText);
    p->drawText(cells[3], Qt::AlignRight | Qt::AlignVCenter, index.data(QuotesListModel::CreatedRole).toString());
    const QString status = index.data(QuotesListModel::StatusRole).toString();
    // The chip is as wide as its label in the small font plus 16, and is placed against the cell's
    // right edge. A label 40 wide gives a chip of 56, so longer labels grow to the left.
    const int chip = QFontMetrics(small).horizontalAdvance(QuoteStatusBadge::labelOf(status)) + 16;
    QuoteStatusBadge::paint(*p, QRect(cells[4].right() - chip, cells[4].top(), chip, cells[4].height()), status);
    p->setPen(c.outline);
    p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    p->restore();
}

QSize QuoteRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), rowHeight};
}

}  // namespace shoppinglist
