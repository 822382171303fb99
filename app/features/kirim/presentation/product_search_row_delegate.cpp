/*
 * Draws a product search row by hand from the model's three texts and gives the height it needs.
 * The price is measured first because the name and subtitle get only the width it leaves. A row
 * without a subtitle is lower, and paint() and sizeHint() both decide this by whether the subtitle
 * text is empty.
 */
#include "features/kirim/presentation/product_search_row_delegate.h"

#include "features/kirim/presentation/product_search_list_model.h"
#include "shared/format/display_text.h"
#include "theme/app_colors.h"

#include <QtWidgets/QAbstractItemView>
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QPainter>

namespace {

constexpr int searchRowPlainHeight = 44;
constexpr int searchRowTwoLineHeight = 56;
constexpr int searchRowIcon = 22;

}  // namespace

void KirimProductSearchDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    const ThemeColors& colors = AppTheme::colors();
    const QRect r = option.rect;
    // The view uses one painter for all its rows, so the fonts, pens and hint set here are undone
    // by restore() at the end.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_MouseOver) p->fillRect(r, withAlpha(colors.onSurface, 0.04));
    // The row the arrow keys moved to: the search field keeps the focus, so the row shows it.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget); view && view->currentIndex() == index)
        p->fillRect(r, withAlpha(AppColors::primaryColor(), 0.10));

    const QRect icon(r.left() + 12, r.center().y() - searchRowIcon / 2, searchRowIcon, searchRowIcon);
    p->setFont(theme::iconFont(searchRowIcon));
    p->setPen(colors.secondaryText);
    p->drawText(icon, Qt::AlignCenter, QString(QChar(icons::inventory)));

    const QFont amountFont = theme::uiFont(13, QFont::Medium);
    const QFontMetrics am(amountFont);
    const QString amount = format::displayText(index.data(KirimProductSearchModel::AmountRole).toString());
    // Two spare pixels keep rounding in the text measurement from cutting the last character.
    const int amountAdvance = am.horizontalAdvance(amount) + 2;
    // A long amount may take a third of the row at most, so the name keeps some room. In a row 300
    // wide it is cut with an ellipsis beyond 100.
    const int amountWidth = std::min(amountAdvance, r.width() / 3);
    const int right = r.right() - 12;
    p->setFont(amountFont);
    p->setPen(colors.onSurface);
    p->drawText(QRect(right - amountWidth, r.top(), amountWidth, r.height()), Qt::AlignRight | Qt::AlignVCenter,
                amountAdvance > amountWidth ? am.elidedText(amount, Qt::ElideRight, amountWidth) : amount);

    const int left = icon.right() + 16;
    // What is left between icon and amount, never below 0 in a very narrow row. For a row 300 wide
    // starting at 0, with an amount of 100: right is 287, left is 49, so 287 - 100 - 12 - 49
    // leaves 126.
    const int width = std::max(0, right - amountWidth - 12 - left);
    const QFont titleFont = theme::uiFont(14);
    const QFont subtitleFont = theme::uiFont(12);
    const QFontMetrics tm(titleFont);
    const QFontMetrics sm(subtitleFont);
    const QString title = format::displayText(index.data(Qt::DisplayRole).toString());
    const QString subtitle = format::displayText(index.data(KirimProductSearchModel::SubtitleRole).toString());
    // A name alone is centred on the row; with a subtitle it moves up so that the two lines meet
    // around the middle.
    const int top = subtitle.isEmpty() ? r.center().y() - tm.height() / 2 : r.center().y() - tm.height();
    p->setFont(titleFont);
    p->setPen(colors.onSurface);
    p->drawText(QRect(left, top, width, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                tm.elidedText(title, Qt::ElideRight, width));
    if (!subtitle.isEmpty()) {
        p->setFont(subtitleFont);
        p->setPen(colors.secondaryText);
        p->drawText(QRect(left, top + tm.height() + 2, width, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    sm.elidedText(subtitle, Qt::ElideRight, width));
    }
    if (index.row() + 1 < index.model()->rowCount()) {
        p->setPen(QPen(colors.outline, 1));
        // The half pixel puts the 1 px line on the centre of the row's last pixel line; on a whole
        // coordinate, antialiasing would smear it over two.
        p->drawLine(QPointF(r.left(), r.bottom() + 0.5), QPointF(r.right(), r.bottom() + 0.5));
    }
    p->restore();
}

QSize KirimProductSearchDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    // The width of 200 is only a nominal hint: paint() lays out by the rectangle the view gives
    // it.
    const bool twoLines = !index.data(KirimProductSearchModel::SubtitleRole).toString().isEmpty();
    return {200, twoLines ? searchRowTwoLineHeight : searchRowPlainHeight};
}
