/*
 * Draws one quote line by splitting the row into cells with tableRowCells() and filling them from
 * the model's roles. Quantity, price and total arrive as finished text, so nothing is calculated
 * or formatted here. columnFlex() and sidePadding are public, so a header can be laid out with the
 * same values and line up with the rows.
 */
#include "features/shopping_list/presentation/quote_item_row_delegate.h"

#include "features/shopping_list/presentation/quote_items_model.h"
#include "shared/widgets/table_header_row.h"
#include "theme/app_theme.h"

#include <QtGui/QPainter>

namespace shoppinglist {

// paint() reads cells 0 to 3, so the number of entries and the cells drawn must change together.
const QList<int>& QuoteItemRowDelegate::columnFlex() {
    static const QList<int> flex{4, 2, 3, 3};
    return flex;
}

void QuoteItemRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ThemeColors& c = AppTheme::colors();
    const QList<QRect> cells = tableRowCells(option.rect, columnFlex(), sidePadding, sidePadding);
    p->save();
    p->setFont(option.font);
    p->setPen(c.onSurface);
    const QFontMetrics fm(option.font);
    // The same 8 pixels come off the rectangle and the eliding width; if they differed, a long
    // name would be cut without its ellipsis or run up to the quantity.
    p->drawText(cells[0].adjusted(0, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter,
                fm.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, cells[0].width() - 8));
    p->drawText(cells[1], Qt::AlignRight | Qt::AlignVCenter, index.data(QuoteItemsModel::QuantityRole).toString());
    p->drawText(cells[2], Qt::AlignRight | Qt::AlignVCenter, index.data(QuoteItemsModel::PriceRole).toString());
    QFont strong = option.font;
    strong.setWeight(QFont::DemiBold);
    p->setFont(strong);
    p->drawText(cells[3], Qt::AlignRight | Qt::AlignVCenter, index.data(QuoteItemsModel::TotalRole).toString());
    p->setPen(c.outline);
    p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    p->restore();
}

QSize QuoteItemRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), rowHeight};
}

}  // namespace shoppinglist
