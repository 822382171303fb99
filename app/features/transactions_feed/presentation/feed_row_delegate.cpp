/*
 * Draws feed rows straight onto the view's painter, without a widget per row. Painting and the
 * tooltip both take their geometry from cells(), and painting takes its strings from texts(), so
 * the positions in those two lists must keep matching. A row for which the model has no item is
 * treated as the spinner row, both in its height and in its look. Whether a row reacts to the
 * pointer and shows a chevron is decided by the callback passed to the constructor.
 */
#include "features/transactions_feed/presentation/feed_row_delegate.h"

#include "features/transactions_feed/presentation/feed_date_format.h"
#include "features/transactions_feed/presentation/feed_table_model.h"
#include "features/transactions_feed/transactions_feed_texts.h"
#include "shared/format/display_text.h"
#include "shared/format/money_format.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/table_header_row.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QHelpEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QToolTip>

using namespace Qt::StringLiterals;

namespace feed {

namespace {
constexpr int feedLineHeight = 20;
constexpr int feedGap = 8;

const QString feedDash = u"\u2014"_s;

// Cuts the text to the width of the given rectangle, so callers take any gap to the next column
// off beforehand.
void feedText(QPainter* p, const QRect& r, const QString& text, const QFont& font, const QColor& color,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    p->setFont(font);
    p->setPen(color);
    p->drawText(r, align, QFontMetrics(font).elidedText(format::displayText(text), Qt::ElideRight, r.width()));
}

QString feedOrDash(const std::optional<QString>& text) { return text && !text->isEmpty() ? *text : feedDash; }

// Gives null for an index of another model too, for instance a proxy, and the row would then be
// drawn as the spinner.
const FeedItem* feedItemOf(const QModelIndex& index) {
    const auto* model = qobject_cast<const FeedTableModel*>(index.model());
    return model ? model->itemAt(index.row()) : nullptr;
}
}  // namespace

FeedRowDelegate::FeedRowDelegate(Tappable tappable, QObject* parent)
    : QStyledItemDelegate(parent), tappable_(std::move(tappable)) {}

QList<QRect> FeedRowDelegate::cells(const QRect& row) {
    QList<QRect> out = tableRowCells(row, feedColumnFlex, feedSidePadding, feedSidePadding + feedChevronWidth);
    // QRect::right() is the last pixel inside, hence the + 1. For a row from 0 to 639 the cell
    // covers 600 to 623 and leaves the 16 px side padding free.
    out << QRect(row.right() - feedSidePadding - feedChevronWidth + 1, row.top(), feedChevronWidth, row.height());
    return out;
}

// paint() reads this list by index: 0 to 3 are the plain columns, 4 is the amount and 5 the
// profit. A comment of nothing but spaces is trimmed to empty and becomes a dash.
QStringList FeedRowDelegate::texts(const FeedItem& item, bool expense) {
    const QString description = item.description.value_or(QString()).trimmed();
    // Stays empty when the item has no profit, which tells paint() to centre the amount on a
    // single line.
    QString profit;
    if (item.profit) profit = FeedStrings::profit() + u": "_s + format::formatMoney(*item.profit, {}, true);
    return {formatFeedDate(item.date),
            feedOrDash(item.clientName),
            feedOrDash(item.createdByName),
            description.isEmpty() ? feedDash : description,
            format::formatMoney(signedFeedAmount(item, expense), {}, true),
            profit};
}

QSize FeedRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    // Compact mode lowers item rows only; the spinner row keeps its height.
    return {640, feedItemOf(index) ? (compact_ ? compactRowHeight : rowHeight) : spinnerRowHeight};
}

bool FeedRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(event, view, option, index);
    const FeedItem* item = feedItemOf(index);
    // Read from the item and not from texts(), so that the dash standing for a missing comment
    // never becomes a tooltip.
    const QString description = item ? item->description.value_or(QString()).trimmed() : QString();
    if (!description.isEmpty() && cells(option.rect).at(3).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), description, view);
        return true;
    }
    // Away from the comment cell a tooltip left from another row is taken down, and the event
    // counts as handled.
    QToolTip::hideText();
    return true;
}

void FeedRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ThemeColors& theme = AppTheme::colors();
    const QRect r = option.rect;
    // The view uses the same painter for the rows that follow, so every way out of this method has
    // to restore it.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The separator lies on a row's top edge, so the first row has none under the header.
    if (index.row() > 0) {
        p->setPen(theme.outline);
        p->drawLine(r.left(), r.top(), r.right(), r.top());
    }
    const FeedItem* item = feedItemOf(index);
    if (!item) {
        // The next page is on its way.
        const QRectF mark(r.center().x() - 10, r.center().y() - 10, 20, 20);
        p->setPen(QPen(AppColors::primaryColor(), 2, Qt::SolidLine, Qt::RoundCap));
        // Angles are in sixteenths of a degree: the arc starts at twelve o'clock and runs 270
        // degrees clockwise, leaving the upper left quarter open.
        p->drawArc(mark.adjusted(1, 1, -1, -1), 90 * 16, -270 * 16);
        p->restore();
        return;
    }
    const bool expense = index.data(FeedTableModel::ExpenseRole).toBool();
    // With an empty callback no row is tappable.
    const bool tappable = tappable_ && tappable_(*item, expense);
    if (tappable && (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)))
        p->fillRect(r, withAlpha(AppColors::primaryColor(), 0.05));
    const QStringList text = texts(*item, expense);
    const QList<QRect> cols = cells(r);
    const auto inner = [](const QRect& cell) { return cell.adjusted(0, 0, -feedGap, 0); };
    const QFont regular = theme::uiFont(13);

    feedText(p, inner(cols[0]), text[0], regular, theme.secondaryText);

    // The name, and a pill after it for a deleted counterparty.
    const QRect nameCell = inner(cols[1]);
    const QFont medium = theme::uiFont(14, QFont::Medium);
    if (item->clientDeleted) {
        const QFont badgeFont = theme::uiFont(11);
        const QString badge = FeedStrings::deleted();
        const int badgeWidth = QFontMetrics(badgeFont).horizontalAdvance(badge) + 14;
        // The name gives way before the pill does: in a 200 px cell with a 60 px badge it gets 134
        // px. The lower limit of 0 keeps a very narrow cell from giving a negative width.
        const int nameRoom = std::max(0, nameCell.width() - badgeWidth - 6);
        // Shortened here, before drawing, because the pill is placed by the width of the name as
        // shown.
        const QString name = QFontMetrics(medium).elidedText(format::displayText(text[1]), Qt::ElideRight, nameRoom);
        feedText(p, QRect(nameCell.left(), nameCell.top(), nameRoom, nameCell.height()), name, medium, theme.onSurface);
        const int badgeLeft = nameCell.left() + QFontMetrics(medium).horizontalAdvance(name) + 6;
        const QRectF pill(badgeLeft, r.center().y() - 10, badgeWidth, 20);
        p->setPen(Qt::NoPen);
        p->setBrush(withAlpha(AppColors::muted(), 0.15));
        p->drawRoundedRect(pill, 10, 10);
        feedText(p, pill.toRect(), badge, badgeFont, theme.secondaryText, Qt::AlignCenter);
    } else {
        feedText(p, nameCell, text[1], medium, theme.onSurface);
    }

    feedText(p, inner(cols[2]), text[2], regular, theme.onSurface);

    const QRect commentCell = inner(cols[3]);
    const QStringList lines = twoLinesElided(text[3], regular, commentCell.width());
    const int linesTop = r.center().y() - int(lines.size()) * feedLineHeight / 2;
    for (qsizetype i = 0; i < lines.size(); ++i)
        feedText(p, QRect(commentCell.left(), linesTop + int(i) * feedLineHeight, commentCell.width(), feedLineHeight),
                 lines.at(i), regular, theme.secondaryText);

    const QRect amountCell = cols[4];
    const double amount = signedFeedAmount(*item, expense);
    // An amount of zero takes the positive colour.
    const QColor amountColor = amount < 0 ? AppColors::errorColor() : AppColors::positive();
    const QFont semibold = theme::uiFont(14, QFont::DemiBold);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    if (text[5].isEmpty()) {
        feedText(p, amountCell, text[4], semibold, amountColor, right);
    } else {
        // The amount ends at the row's middle and the profit starts there, so the pair stays
        // centred.
        const int top = r.center().y() - feedLineHeight;
        feedText(p, QRect(amountCell.left(), top, amountCell.width(), feedLineHeight), text[4], semibold, amountColor,
                 right);
        feedText(p, QRect(amountCell.left(), top + feedLineHeight, amountCell.width(), feedLineHeight), text[5],
                 theme::uiFont(12), theme.secondaryText, right);
    }

    if (tappable) {
        p->setFont(theme::iconFont(20));
        p->setPen(theme.secondaryText);
        p->drawText(cols[5], Qt::AlignCenter, QString(QChar(icons::chevronRight)));
    }
    p->restore();
}

}  // namespace feed
