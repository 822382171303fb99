/*
 * Works out the cells of a rental row and paints an agreement into them. The same cell arithmetic
 * serves the painting, the tooltip's hit test and the column titles above the list, so a change to
 * it moves all three together. Painting and tooltips read the agreement from the model by row
 * number, not through data roles, so the view must show that very model, without a proxy that
 * sorts or filters. Clicks leave as a signal that carries the row.
 */
#include "features/rentals/presentation/client_rentals_row_delegate.h"

#include "features/rentals/presentation/client_rentals_list_model.h"
#include "features/rentals/presentation/rental_status_badge.h"
#include "features/rentals/rentals_texts.h"
#include "shared/format/date_format.h"
#include "shared/format/display_text.h"
#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QHelpEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QToolTip>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace clientrentals {

// Measures in the plain 14 font that paint() uses for the period and the date; another font there
// needs the same change here. The widest of the four period names counts, and a sample date stands
// for all dates.
ColumnNeeds columnNeeds() {
    const QFontMetrics fm(theme::uiFont(14));
    ColumnNeeds needs;
    for (const QString& label :
         {rentals_texts::daily(), rentals_texts::weekly(), rentals_texts::monthly(), rentals_texts::yearly()})
        needs.period = std::max(needs.period, fm.horizontalAdvance(label));
    needs.date = fm.horizontalAdvance(u"00.00.0000"_s);
    return needs;
}

QList<QRect> columnRects(const QRect& row) { return columnRects(row, columnNeeds()); }

// For a row 1000 wide from 0, the number cell starts at 16 and the shared columns at 86; the badge
// starts at 984 - 110 = 874, which leaves a room of 788. Of the 14 shares the first four columns
// get 225, 168, 112 and 168 by integer division, and the last takes the remaining 115.
QList<QRect> columnRects(const QRect& row, const ColumnNeeds& needs) {
    QList<QRect> out;
    int x = row.left() + rowPadding;
    const int right = row.right() + 1 - rowPadding;
    out << QRect(x, row.top(), numberColumnWidth - columnGap, row.height());
    x += numberColumnWidth;
    const int room = std::max(0, right - badgeColumnWidth - x);
    const int shares = std::accumulate(std::begin(columnFlex), std::end(columnFlex), 0);
    int widths[std::size(columnFlex)];
    int used = 0;
    for (std::size_t i = 0; i < std::size(columnFlex); ++i) {
        // The last share takes what rounding left, so the badge column ends at the padding.
        widths[i] = i + 1 == std::size(columnFlex) ? room - used : room * columnFlex[i] / shares;
        used += widths[i];
    }
    // A narrow window: the period and the date keep what they need, the object's name (cut
    // with an ellipsis, whole in its tooltip) gives way.
    const std::pair<std::size_t, int> wanted[] = {{2, needs.period}, {4, needs.date}};
    // The period is served first and may use up what the name can spare; the name is never cut
    // below 140, gap included. In a row 720 wide the name has 145 and the period 72: a period that
    // needs 70 lacks 70 + 12 - 72 = 10 but gets only 5, and nothing is left for the date.
    for (const auto& [column, need] : wanted) {
        const int missing = need + columnGap - widths[column];
        const int spare = widths[0] - 140;
        if (missing > 0 && spare > 0) {
            widths[column] += std::min(missing, spare);
            widths[0] -= std::min(missing, spare);
        }
    }
    for (int w : widths) {
        // The gap comes off the cell but not off the step to the next one, so the starts still add
        // up to the badge column.
        out << QRect(x, row.top(), std::max(0, w - columnGap), row.height());
        x += w;
    }
    // Set from the right edge, so the badge keeps its place even when the room was clamped to 0.
    out << QRect(right - badgeColumnWidth, row.top(), badgeColumnWidth, row.height());
    return out;
}

Qt::Alignment columnAlignment(int column) { return (column <= 1 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter; }

}  // namespace clientrentals

namespace {

const QColor rentalPaidGreen(0xFF17B26A);

QString rentalRowNumber(const RentalItem& item) { return u"№"_s + (item.id ? QString::number(*item.id) : QString()); }

}  // namespace

ClientRentalsRowDelegate::ClientRentalsRowDelegate(QAbstractItemView* view, ClientRentalsListModel* model)
    : QStyledItemDelegate(view),
      view_(view),
      model_(model),
      semi_(theme::uiFont(14, QFont::DemiBold)),
      plain_(theme::uiFont(14)),
      small_(theme::uiFont(12)),
      glyphs_(theme::iconFont(13)) {}

// Keyed by the language flag: the first call and each change of language measure anew, the other
// calls return the stored widths. The reference points into the cache, so it should not be kept
// across a language change.
const clientrentals::ColumnNeeds& ClientRentalsRowDelegate::needs() const {
    const bool russian = l10n::isRussian();
    if (!needs_ || needs_->first != russian) needs_.emplace(russian, clientrentals::columnNeeds());
    return needs_->second;
}

// The same for every row, which the uniform item sizes set on the list rely on.
QSize ClientRentalsRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {720, clientrentals::rowHeight};
}

void ClientRentalsRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const RentalItem& item = model_->at(index.row());
    const ThemeColors& theme = AppTheme::colors();
    const QRect r = option.rect;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_MouseOver) p->fillRect(r, withAlpha(AppColors::primaryColor(), 0.04));
    // The line belongs to the top of a row, so the first has none under the titles' own divider
    // and the last has none below it.
    if (index.row() > 0) {
        p->setPen(theme.outline);
        p->drawLine(r.left(), r.top(), r.right(), r.top());
    }
    // The bar marks the current row while the list has the keyboard focus. It is 3 wide and lies
    // within the row's padding of 16, so no cell has to move for it.
    if (option.state & QStyle::State_HasFocus && view_->hasFocus())
        p->fillRect(QRect(r.left(), r.top(), 3, r.height()), AppColors::primaryColor());

    const QList<QRect> cells = clientrentals::columnRects(r, needs());
    const QFont& semi = semi_;
    const QFont& plain = plain_;
    const QFont& small = small_;
    // Sets the font and the pen on each call, so the order of the cells doesn't matter and the
    // glyph font set further down can't leak into later text.
    const auto text = [p](const QRect& cell, const QFont& f, const QColor& color, const QString& t,
                          Qt::Alignment align) {
        p->setFont(f);
        p->setPen(color);
        p->drawText(cell, align, QFontMetrics(f).elidedText(format::displayText(t), Qt::ElideRight, cell.width()));
    };
    text(cells[0], semi, theme.onSurface, rentalRowNumber(item), clientrentals::columnAlignment(0));

    // The object's name over the customer and the document id.
    const QRect name = cells[1];
    // The two lines take 20 + 2 + 16 = 38, so they start 19 above the centre: in a row from 0 to
    // 59 the centre is 29, the name starts at 10 and the line below at 32.
    const int top = r.center().y() - 19;
    text(QRect(name.left(), top, name.width(), 20), semi, theme.onSurface,
         item.propertyName.value_or(format::missingValue()), Qt::AlignLeft | Qt::AlignVCenter);
    QRect below(name.left(), top + 22, name.width(), 16);
    const QString customer = item.customerName.value_or(QString());
    if (!customer.isEmpty()) {
        // Cut here already, because the width of the text as shown decides where the document id
        // starts.
        const QString shown =
            QFontMetrics(small).elidedText(format::displayText(customer), Qt::ElideRight, below.width());
        text(below, small, theme.secondaryText, shown, Qt::AlignLeft | Qt::AlignVCenter);
        below.setLeft(below.left() + QFontMetrics(small).horizontalAdvance(shown) + 10);
    }
    const QString document = item.documentId.value_or(QString());
    // The glyph and its gap take 17, so with 20 or less there is no useful room for the id, and it
    // is left to the tooltip. After a customer's name that fills the cell the width can even be
    // negative.
    if (!document.isEmpty() && below.width() > 20) {
        p->setFont(glyphs_);
        p->setPen(theme.secondaryText);
        p->drawText(QRect(below.left(), below.top(), 14, below.height()), Qt::AlignCenter,
                    QString(QChar(icons::document)));
        below.setLeft(below.left() + 17);
        text(below, small, theme.secondaryText, document, Qt::AlignLeft | Qt::AlignVCenter);
    }

    const QString code = item.currencyCode.value_or(QString());
    text(cells[2], semi, theme.onSurface, format::formatMoney(item.ratePerPeriod.value_or(QString()), code),
         clientrentals::columnAlignment(2));
    text(cells[3], plain, theme.secondaryText, rentals_texts::frequencyText(item.rentalFrequency),
         clientrentals::columnAlignment(3));
    text(cells[4], semi, rentalPaidGreen, format::formatMoney(item.totalPaid.value_or(QString()), code),
         clientrentals::columnAlignment(4));
    text(cells[5], plain, theme.secondaryText, format::formatDate(item.createdAt), clientrentals::columnAlignment(5));
    paintRentalStatusBadge(*p, cells[6], item.status);
    p->restore();
}

// Other events return false and stay with the view, so a press can still make the row current;
// only the release of the left button counts as a tap.
bool ClientRentalsRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem&,
                                           const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
    emit rowTapped(index.row());
    return true;
}

// A name or a document id cut short shows whole under the pointer.
bool ClientRentalsRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) {
    // Column 1 is the object's cell. Its rectangle comes from the same row and widths as in
    // paint(), so the tooltip answers exactly where the text was drawn.
    if (event->type() == QEvent::ToolTip &&
        clientrentals::columnRects(option.rect, needs()).at(1).contains(event->pos())) {
        const RentalItem& item = model_->at(index.row());
        QStringList lines;
        for (const std::optional<QString>& part : {item.propertyName, item.customerName, item.documentId})
            if (part && !part->isEmpty()) lines << format::displayText(*part);
        // With all three texts missing or empty, the base class decides about the tooltip.
        if (!lines.isEmpty()) {
            QToolTip::showText(event->globalPos(), lines.join(u'\n'), view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
