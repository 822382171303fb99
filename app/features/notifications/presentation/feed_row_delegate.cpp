/*
 * Paints one row of either list from the roles of its model, without knowing which model it is.
 * The painting goes from back to front: background, divider, icon and dot, date, title, body. The
 * rectangles are chained, the text starting after the icon and the title ending before the date,
 * so a change to one constant moves its neighbours.
 */
#include "features/notifications/presentation/feed_row_delegate.h"

#include "features/notifications/presentation/feed_list_models.h"
#include "shared/format/display_text.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

namespace notifications {

namespace {
constexpr int rowHeight = 74;
constexpr int padding = 14;
constexpr int iconSize = 22;
constexpr int dateWidth = 84;
}  // namespace

// The height is the same for every row, which the lists count on when they are told that item
// sizes are uniform.
QSize FeedRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return {400, rowHeight}; }

void FeedRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ThemeColors& theme = AppTheme::colors();
    const QRect r = option.rect;
    const bool unread = index.data(UnreadRole).toBool();
    const QColor primary = AppColors::primaryColor();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Selection is tested first, so a selected row keeps its stronger tint under the mouse.
    if (index.data(SelectedRole).toBool())
        p->fillRect(r, withAlpha(primary, 0.08));
    else if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus))
        p->fillRect(r, withAlpha(primary, 0.04));
    if (index.row() > 0) {
        p->setPen(theme.outline);
        p->drawLine(r.left(), r.top(), r.right(), r.top());
    }

    const QRect icon(r.left() + padding, r.top() + padding, iconSize, iconSize);
    p->setFont(theme::iconFont(iconSize));
    p->setPen(unread ? primary : theme.hint);
    // The model hands the glyph over as an int, which a QVariant can hold; here it is turned back
    // into one UTF-16 unit.
    p->drawText(icon, Qt::AlignCenter, QString(QChar(char16_t(index.data(GlyphRole).toInt()))));
    if (index.data(DotRole).toBool()) {
        p->setPen(Qt::NoPen);
        p->setBrush(AppColors::red());
        p->drawEllipse(QRect(icon.right() - 6, icon.top() - 2, 8, 8));
    }

    const int textLeft = icon.right() + 12;
    const QRect date(r.right() - padding - dateWidth, r.top() + padding, dateWidth, 18);
    const QFont dateFont = theme::uiFont(11);
    p->setFont(dateFont);
    p->setPen(theme.hint);
    p->drawText(date, Qt::AlignRight | Qt::AlignVCenter, index.data(DateRole).toString());

    const QFont titleFont = theme::uiFont(14, unread ? QFont::Bold : QFont::Medium);
    // In a row 420 wide starting at 0, the text starts at 47 and the date at 321, so the title
    // gets 321 - 8 - 47 = 266.
    const QRect title(textLeft, r.top() + padding - 1, date.left() - 8 - textLeft, 20);
    p->setFont(titleFont);
    p->setPen(theme.onSurface);
    p->drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(titleFont).elidedText(format::displayText(index.data(TitleRole).toString()),
                                                   Qt::ElideRight, title.width()));

    // Two lines of body at most, the second elided.
    const QFont bodyFont = theme::uiFont(12);
    const QFontMetrics fm(bodyFont);
    // The body lies below the date and may run under it: in the same row it gets 419 - 14 - 47 =
    // 358.
    const int bodyWidth = r.right() - padding - textLeft;
    QString body = format::displayText(index.data(BodyRole).toString());
    body.replace(u'\n', u' ');
    QTextLayout layout(body, bodyFont);
    layout.beginLayout();
    QStringList lines;
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(bodyWidth);
        // The first line takes just the characters that fitted. The second takes all that is left,
        // since eliding needs the overflow to know that something was cut.
        lines << body.mid(line.textStart(), lines.size() == 1 ? -1 : line.textLength());
    }
    layout.endLayout();
    p->setFont(bodyFont);
    p->setPen(theme.secondaryText);
    int y = title.bottom() + 4;
    for (int i = 0; i < lines.size(); ++i) {
        // The first line is trimmed because wrapping leaves the space at the break on its end.
        const QString text = i == 1 ? fm.elidedText(lines[i], Qt::ElideRight, bodyWidth) : lines[i].trimmed();
        p->drawText(QRect(textLeft, y, bodyWidth, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
        y += fm.height();
    }
    p->restore();
}

}  // namespace notifications
