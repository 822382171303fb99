/*
 * Draws a chooser row and reports how tall it must be, reading the texts and the enabled flag
 * through the roles of ReturnFormRowsModel. The view asks sizeHint for a height and paint then
 * lays the texts out inside it, so both use the same fonts, padding and chevron width. A change to
 * the spacing or a font in one has to be made in the other, or the wrapped subtitle no longer fits
 * its row.
 */
#include "features/returns/presentation/return_form_row_delegate.h"

#include "features/returns/presentation/return_form_rows_model.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QStyle>

namespace {
// Measuring and painting both take their fonts from these two functions, which keeps the heights
// in step.
QFont returnFormRowTitleFont() { return theme::uiFont(15, QFont::DemiBold); }
QFont returnFormRowSubtitleFont() { return theme::uiFont(13); }
}  // namespace

// The view is also the QObject parent and so deletes the delegate; it must not be null, as
// sizeHint reads its viewport.
ReturnFormRowDelegate::ReturnFormRowDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), view_(view) {}

QSize ReturnFormRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QFontMetrics title(returnFormRowTitleFont());
    const QFontMetrics sub(returnFormRowSubtitleFont());
    // An option without a laid-out rect falls back to the viewport, since the wrapping needs a
    // real width.
    const int width = option.rect.width() > 0 ? option.rect.width() : view_->viewport()->width();
    // A width of 400 leaves 400 - 24 - 28 = 348 for text; the floor of 80 keeps a very narrow view
    // from wrapping at zero or less.
    const int textWidth = std::max(80, width - 2 * padding - chevronWidth);
    const QString subtitle = index.data(ReturnFormRowsModel::SubtitleRole).toString();
    const QRect subRect = sub.boundingRect(QRect(0, 0, textWidth, 10'000), Qt::TextWordWrap, subtitle);
    // An empty subtitle still gets one line of height; the 4 is the gap between the texts and the
    // last 1 the divider.
    const int height = padding + title.height() + 4 + std::max(sub.height(), subRect.height()) + padding + 1;
    return {std::max(width, 1), height};
}

void ReturnFormRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const ThemeColors& colors = AppTheme::colors();
    const bool enabled = index.data(ReturnFormRowsModel::EnabledRole).toBool();
    const QRect r = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Focus wins over hover with the stronger tint, and a disabled row shows neither.
    if (enabled && (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)))
        painter->fillRect(r, withAlpha(colors.primary, option.state & QStyle::State_HasFocus ? 0.10 : 0.05));

    const QColor text = enabled ? colors.onSurface : withAlpha(colors.onSurface, 0.45);
    const QColor muted = enabled ? colors.secondaryText : withAlpha(colors.secondaryText, 0.6);
    const int textWidth = r.width() - 2 * padding - chevronWidth;
    const QFont titleFont = returnFormRowTitleFont();
    const QFontMetrics title(titleFont);
    painter->setFont(titleFont);
    painter->setPen(text);
    const QRect titleRect(r.left() + padding, r.top() + padding, textWidth, title.height());
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                      title.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textWidth));

    painter->setFont(returnFormRowSubtitleFont());
    painter->setPen(muted);
    // QRect::bottom() is the last row inside the rect, so + 5 leaves the 4 pixel gap counted in
    // sizeHint.
    const QRect subRect(titleRect.left(), titleRect.bottom() + 5, textWidth, r.bottom() - padding - titleRect.bottom());
    painter->drawText(subRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                      index.data(ReturnFormRowsModel::SubtitleRole).toString());

    painter->setFont(theme::iconFont(22));
    painter->setPen(muted);
    painter->drawText(QRect(r.right() - padding - chevronWidth, r.top(), chevronWidth, r.height()), Qt::AlignCenter,
                      QString(QChar(icons::chevronRight)));

    painter->setPen(colors.outline);
    painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    painter->restore();
}
