/*
 * Draws one shopping item as a row of fixed height and turns left mouse releases on it into
 * requests. The buttons are painted in the same deleteRect and editRect that editorEvent tests, so
 * what is seen and what is hit stay together. A release ends in firePaintedAction, which emits a
 * signal with the row number. The delegate reads its content from the roles of ShoppingItemsModel
 * and changes nothing in the model itself.
 */
#include "features/shopping_list/presentation/shopping_item_row_delegate.h"

#include "features/shopping_list/presentation/shopping_items_model.h"
#include "shared/widgets/glyph_icon.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

namespace shoppinglist {

namespace {
constexpr int tickSize = 22;
}

// In a row 760 wide and 56 high at 0,0 right() is 759 and the centre's y is 27, so delete starts
// at 711,11 and edit, 36 further left, at 675,11.
QRect ShoppingItemRowDelegate::deleteRect(const QRect& row) {
    return {row.right() - padding - button, row.center().y() - button / 2, button, button};
}
QRect ShoppingItemRowDelegate::editRect(const QRect& row) { return deleteRect(row).translated(-button - 4, 0); }

void ShoppingItemRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ThemeColors& c = AppTheme::colors();
    const bool bought = index.data(ShoppingItemsModel::PurchasedRole).toBool();
    const bool saving = index.data(ShoppingItemsModel::SavingRole).toBool();
    const QRect r = option.rect;
    // The saves are nested: the inner one holds the fade, fonts and pens of the tick and texts, so
    // its restore brings full opacity back for the buttons; the outer one hands the painter back
    // as it came.
    p->save();
    if (option.state & QStyle::State_MouseOver) p->fillRect(r, withAlpha(c.primary, 0.04));
    p->save();
    if (saving) p->setOpacity(0.6);
    const QRect tick(r.left() + padding, r.center().y() - tickSize / 2, tickSize, tickSize);
    glyphIcon(bought ? icons::checkBox : icons::checkBoxBlank, bought ? AppColors::positive() : c.secondaryText,
              tickSize)
        .paint(p, tick);
    const int textLeft = tick.right() + 12;
    // In a row 760 wide the text starts at 49 and 618 pixels are free before edit: the name gets
    // 618 * 5 / 7 = 441 and the quantity the remaining 177.
    const int free = editRect(r).left() - 8 - textLeft;
    const QRect nameCol(textLeft, r.top(), free * 5 / 7, r.height());
    const QRect qtyCol(nameCol.right() + 1, r.top(), free - nameCol.width(), r.height());

    QFont strong = option.font;
    strong.setWeight(QFont::DemiBold);
    strong.setStrikeOut(bought);
    QFont small = option.font;
    small.setPixelSize(12);
    const QFontMetrics sfm(strong);
    const QString notes = index.data(ShoppingItemsModel::NotesRole).toString();
    const QString name = sfm.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, nameCol.width());
    p->setFont(strong);
    p->setPen(bought ? c.secondaryText : c.onSurface);
    if (notes.isEmpty()) {
        p->drawText(nameCol, Qt::AlignLeft | Qt::AlignVCenter, name);
    } else {
        // With notes the two lines meet at the row's middle: the name ends just above it, the
        // notes start 2 pixels below.
        p->drawText(QRect(nameCol.left(), r.center().y() - sfm.height(), nameCol.width(), sfm.height()),
                    Qt::AlignLeft | Qt::AlignBottom, name);
        p->setFont(small);
        p->setPen(c.secondaryText);
        const QFontMetrics nfm(small);
        p->drawText(QRect(nameCol.left(), r.center().y() + 2, nameCol.width(), nfm.height()),
                    Qt::AlignLeft | Qt::AlignTop, nfm.elidedText(notes, Qt::ElideRight, nameCol.width()));
    }
    p->setFont(option.font);
    p->setPen(c.secondaryText);
    p->drawText(qtyCol, Qt::AlignRight | Qt::AlignVCenter, index.data(ShoppingItemsModel::QuantityRole).toString());
    p->restore();
    glyphIcon(icons::edit, c.secondaryText, 20).paint(p, editRect(r).adjusted(6, 6, -6, -6));
    glyphIcon(icons::deleteOutline, AppColors::errorColor(), 20).paint(p, deleteRect(r).adjusted(6, 6, -6, -6));
    // The toggle's focus mark surrounds the tick alone, though a click ticks anywhere outside the
    // two buttons.
    paintActionFocus(p, option, index, Toggle, tick.adjusted(-2, -2, 2, 2), 4);
    paintActionFocus(p, option, index, Edit, editRect(r));
    paintActionFocus(p, option, index, Delete, deleteRect(r));
    p->setPen(c.outline);
    p->drawLine(r.bottomLeft(), r.bottomRight());
    p->restore();
}

QSize ShoppingItemRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), rowHeight};
}

bool ShoppingItemRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) {
    // Returning false leaves the event to the view. A left release returns true even when a saving
    // row ignores the tick.
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const QPoint at = mouse->position().toPoint();
    if (editRect(option.rect).contains(at))
        firePaintedAction(index, Edit);
    else if (deleteRect(option.rect).contains(at))
        firePaintedAction(index, Delete);
    else
        firePaintedAction(index, Toggle);
    return true;
}

QList<int> ShoppingItemRowDelegate::paintedActions(const QModelIndex&) const { return {Toggle, Edit, Delete}; }

// The saving check sits here rather than in editorEvent, so it holds for other callers too. The
// signals carry a row, not an id: it is good only until setItems sorts the items anew.
void ShoppingItemRowDelegate::firePaintedAction(const QModelIndex& index, int action) {
    switch (action) {
    case Edit: emit editRequested(index.row()); break;
    case Delete: emit deleteRequested(index.row()); break;
    default:
        // A row whose tick is being saved takes no tick.
        if (!index.data(ShoppingItemsModel::SavingRole).toBool()) emit toggleRequested(index.row());
    }
}

}  // namespace shoppinglist
