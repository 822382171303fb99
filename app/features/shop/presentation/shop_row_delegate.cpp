/*
 * Paints one shop per row: a round mark, the name over the address, the currency, a role chip and,
 * on the selected shop, a second chip. rowCells splits the row into columns from its width alone,
 * so they line up from row to row, and paint fills them. The shop and its selected state are read
 * straight from the model and not through the item roles, so the delegate and the view must share
 * the same model.
 */
#include "features/shop/presentation/shop_row_delegate.h"

#include "features/shop/presentation/shop_list_model.h"
#include "features/shop/shop_texts.h"
#include "shared/format/display_text.h"
#include "shared/widgets/chip_painter.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace shoprows {
// Columns are placed from the right edge inwards, and the text takes what is left. With a rest of
// 900 the caps hold: 130, 120 and 220 leave 398 after the gaps. With 600 the shares hold: 100, 100
// and 150 leave 218.
RowCells rowCells(const QRect& row) {
    const QRect inner = row.adjusted(padding, 0, -padding, 0);
    RowCells c;
    c.mark = QRect(inner.left(), row.center().y() - markSize / 2, markSize, markSize);
    // The right-hand columns shrink with the row, the name keeps at least half of it.
    const int rest = inner.width() - markSize - 14;
    const int selectedWidth = std::min(130, rest / 6);
    const int roleWidth = std::min(120, rest / 6);
    const int currencyWidth = std::min(220, rest / 4);
    // QRect::right() is the last pixel inside the rectangle, so the 1 is added back to make the
    // column end exactly at the inner edge.
    c.selected = QRect(inner.right() - selectedWidth + 1, row.top(), selectedWidth, row.height());
    c.role = QRect(c.selected.left() - roleWidth - 8, row.top(), roleWidth, row.height());
    c.currency = QRect(c.role.left() - currencyWidth - 12, row.top(), currencyWidth, row.height());
    c.text = QRect(c.mark.right() + 15, row.top(), c.currency.left() - 12 - c.mark.right() - 15, row.height());
    return c;
}
}  // namespace shoprows

ShopRowDelegate::ShopRowDelegate(QAbstractItemView* view, ShopListModel* model)
    : QStyledItemDelegate(view), view_(view), model_(model) {}

// The height is the same for each row, which the list's uniform item sizes rely on. It must not
// come to depend on the shop.
QSize ShopRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {640, shoprows::rowHeight};
}

void ShopRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const UserShop& shop = model_->at(index.row());
    const bool selected = model_->isSelected(shop);
    const ThemeColors& theme = AppTheme::colors();
    const QRect r = option.rect;
    const shoprows::RowCells cells = shoprows::rowCells(r);
    // The painter is shared with the other rows, so the pen, brush and font set here are undone at
    // the end.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The selected tint takes precedence, so a selected row looks the same under the mouse.
    if (selected)
        p->fillRect(r, withAlpha(AppColors::primaryColor(), 0.06));
    else if (option.state & QStyle::State_MouseOver)
        p->fillRect(r, withAlpha(theme.onSurface, 0.04));
    // The line belongs to the top of a row; the first one has none, so the card's upper edge stays
    // plain.
    if (index.row() > 0) {
        p->setPen(theme.outline);
        p->drawLine(r.left(), r.top(), r.right(), r.top());
    }
    // Shows which row the keyboard would select. This is the current row and need not be the
    // selected shop.
    if (option.state & QStyle::State_HasFocus && view_->hasFocus())
        p->fillRect(QRect(r.left(), r.top(), 3, r.height()), AppColors::primaryColor());

    // The mark: a filled tick on the selected shop, a soft storefront on the others.
    p->setPen(Qt::NoPen);
    p->setBrush(selected ? AppColors::primaryColor() : withAlpha(AppColors::primaryColor(), 0.12));
    p->drawEllipse(cells.mark);
    p->setFont(theme::iconFont(22));
    p->setPen(selected ? QColor(Qt::white) : AppColors::primaryColor());
    p->drawText(cells.mark, Qt::AlignCenter, QString(QChar(selected ? icons::check : icons::storefront)));

    QFont name = theme::uiFont(15, QFont::DemiBold);
    QFont small = theme::uiFont(13);
    // An address of nothing but spaces counts as missing and gets the placeholder text in the hint
    // colour.
    const QString address = shop.address.value_or(QString()).trimmed();
    const QFontMetrics nameFm(name);
    const QFontMetrics smallFm(small);
    // Name and address are centred as one block. With line heights of 20 and 16 the block is 40,
    // so it starts 20 above the row's centre.
    const int block = nameFm.height() + 4 + smallFm.height();
    const int top = r.center().y() - block / 2;
    p->setFont(name);
    p->setPen(theme.onSurface);
    p->drawText(QRect(cells.text.left(), top, cells.text.width(), nameFm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                nameFm.elidedText(format::displayText(shop_texts::shopName(shop.name, shop.id)), Qt::ElideRight,
                                  cells.text.width()));
    p->setFont(small);
    p->setPen(address.isEmpty() ? theme.hint : theme.secondaryText);
    p->drawText(QRect(cells.text.left(), top + nameFm.height() + 4, cells.text.width(), smallFm.height()),
                Qt::AlignLeft | Qt::AlignVCenter,
                smallFm.elidedText(address.isEmpty() ? shop_texts::noAddress() : format::displayText(address),
                                   Qt::ElideRight, cells.text.width()));

    // The small font is still set from the address, which matches the metrics used to shorten the
    // currency.
    p->setPen(theme.secondaryText);
    p->drawText(cells.currency, Qt::AlignLeft | Qt::AlignVCenter,
                smallFm.elidedText(shopCurrencyText(shop.currency), Qt::ElideRight, cells.currency.width()));

    const QString role = shop_texts::role(shop.userType);
    // An empty role text draws no chip, so the column simply stays blank and the others do not
    // move.
    if (!role.isEmpty()) {
        ChipLook look{isOwnerRole(shop.userType) ? AppColors::primaryColor() : AppColors::info()};
        look.leading = true;
        // The chip is as wide as its text needs but never wider than its column, which keeps it
        // off the next one.
        const int w = std::min(cells.role.width(), chipWidthFor(role, look));
        paintChip(*p, QRect(cells.role.left(), r.center().y() - 12, w, 24), role, look);
    }
    if (selected) {
        ChipLook look{AppColors::positive()};
        look.leading = true;
        look.glyph = icons::checkCircle;
        const QString text = shop_texts::selected();
        const int w = std::min(cells.selected.width(), chipWidthFor(text, look));
        // Aligned to the right: with a column ending at pixel 1200 and a chip 90 wide, it starts
        // at 1111 and ends at 1200.
        paintChip(*p, QRect(cells.selected.right() - w + 1, r.center().y() - 12, w, 24), text, look);
    }
    p->restore();
}
