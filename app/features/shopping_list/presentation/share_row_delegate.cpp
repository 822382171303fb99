/*
 * Paints a list row from the outside in: the leading mark moves the left edge of the text, a
 * trailing tick moves the right edge, and title and subtitle share the width that remains. What is
 * drawn comes from the roles of ShareRowsModel, while the kind of leading mark is fixed for the
 * delegate when it is constructed. The row height is constant, and texts that do not fit are
 * elided.
 */
#include "features/shopping_list/presentation/share_row_delegate.h"

#include "features/shopping_list/presentation/share_rows_model.h"
#include "shared/widgets/glyph_icon.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtGui/QPainter>

namespace shoppinglist {

namespace {
constexpr int markSize = 22;
constexpr int avatarSize = 32;
}  // namespace

void ShareRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ThemeColors& c = AppTheme::colors();
    const QRect r = option.rect;
    const bool marked = index.data(ShareRowsModel::MarkedRole).toBool();
    // Pen, brush, font and render hint all change below; the view uses the same painter for
    // further rows, so the state is restored at the end.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_MouseOver) p->fillRect(r, withAlpha(c.primary, 0.04));

    // From here on, left is where the next thing may start; each case moves it past its own mark.
    int left = r.left() + padding;
    switch (leading_) {
    case Leading::tick: {
        const QRect tick(left, r.center().y() - markSize / 2, markSize, markSize);
        glyphIcon(marked ? icons::checkBox : icons::checkBoxBlank, marked ? AppColors::positive() : c.secondaryText,
                  markSize)
            .paint(p, tick);
        // QRect::right() is the last column inside the rectangle: in a row starting at 0 the tick
        // covers 12 to 33, and the text starts at 45.
        left = tick.right() + 12;
        break;
    }
    case Leading::initial: {
        const QRect circle(left, r.center().y() - avatarSize / 2, avatarSize, avatarSize);
        p->setPen(Qt::NoPen);
        p->setBrush(withAlpha(AppColors::primaryColor(), 0.10));
        p->drawEllipse(circle);
        QFont f = option.font;
        f.setWeight(QFont::DemiBold);
        p->setFont(f);
        p->setPen(AppColors::primaryColor());
        p->drawText(circle, Qt::AlignCenter, index.data(ShareRowsModel::InitialRole).toString());
        left = circle.right() + 12;
        break;
    }
    case Leading::shop: {
        const QRect icon(left, r.center().y() - markSize / 2, markSize, markSize);
        glyphIcon(icons::storefront, marked ? AppColors::primaryColor() : AppColors::warning(), markSize)
            .paint(p, icon);
        left = icon.right() + 12;
        break;
    }
    }

    int right = r.right() - padding;
    // Only the shop list marks its choice at the end of the row; the item list shows it in the
    // leading tick.
    if (leading_ == Leading::shop && marked) {
        const QRect tick(right - markSize, r.center().y() - markSize / 2, markSize, markSize);
        glyphIcon(icons::check, AppColors::primaryColor(), markSize).paint(p, tick);
        right = tick.left() - 8;
    }
    // In a very narrow row the marks can meet or overlap, and the width must not go negative.
    const int width = std::max(0, right - left);
    QFont title = option.font;
    title.setWeight(QFont::DemiBold);
    QFont small = option.font;
    small.setPixelSize(12);
    const QFontMetrics tfm(title);
    const QFontMetrics sfm(small);
    const QString subtitle = index.data(ShareRowsModel::SubtitleRole).toString();
    const QString name = tfm.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, width);
    p->setFont(title);
    p->setPen(c.onSurface);
    // Without a subtitle the title is centred over the full height; otherwise the title stands on
    // the row's middle and the subtitle starts just below it.
    if (subtitle.isEmpty()) {
        p->drawText(QRect(left, r.top(), width, r.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
    } else {
        p->drawText(QRect(left, r.center().y() - tfm.height(), width, tfm.height()), Qt::AlignLeft | Qt::AlignBottom,
                    name);
        p->setFont(small);
        p->setPen(c.secondaryText);
        p->drawText(QRect(left, r.center().y() + 2, width, sfm.height()), Qt::AlignLeft | Qt::AlignTop,
                    sfm.elidedText(subtitle, Qt::ElideRight, width));
    }
    p->setPen(c.outline);
    p->drawLine(r.bottomLeft(), r.bottomRight());
    p->restore();
}

// The height does not depend on the index, so rows with and without a subtitle are equally tall.
QSize ShareRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), rowHeight};
}

}  // namespace shoppinglist
