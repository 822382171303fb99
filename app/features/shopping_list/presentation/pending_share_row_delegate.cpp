/*
 * Paints one pending share row and turns a click or key on it into one of three hits: the row, the
 * quote button or the reject button. The buttons are painted and not widgets, so paint and
 * editorEvent both take their places from quoteRect and rejectRect, which keeps the drawn and the
 * clickable areas the same. The hit is kept in hit_ until takeHit reads and clears it. Painting
 * starts from the right edge, and the name gets the width that is left.
 */
#include "features/shopping_list/presentation/pending_share_row_delegate.h"

#include "features/shopping_list/presentation/pending_shares_model.h"
#include "features/shopping_list/presentation/sl_widgets.h"
#include "features/shopping_list/shopping_list_strings.h"
#include "shared/widgets/glyph_icon.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

using namespace Qt::StringLiterals;

namespace shoppinglist {

namespace {
constexpr int pendingRowPad = 16;
constexpr int buttonHeight = 36;
constexpr int buttonGap = 8;
constexpr int buttonPad = 16;
constexpr int dateWidth = 130;
// Starting width for the status badges. The name ends where this column begins, so a larger value
// shortens the name.
constexpr int badgeColumn = 220;

// Used for measuring and for painting alike; a different weight in one of them would make the
// label and its button disagree.
QFont buttonFont(const QFont& base) {
    QFont f = base;
    f.setWeight(QFont::DemiBold);
    return f;
}

// Sizes the button from its text and places it leftwards from right: a label 60 wide gives 60 + 2
// x 16 = 92, so with right at 784 it starts at x 692.
QRect buttonAt(const QRect& row, int right, const QString& text, const QFont& font) {
    const int w = QFontMetrics(buttonFont(font)).horizontalAdvance(text) + 2 * buttonPad;
    return {right - w, row.center().y() - buttonHeight / 2, w, buttonHeight};
}

// The text box starts 2 above the 14 pixel icon and is 18 high, which centres both on one line.
// The painter is left with this font and colour, so callers set their own afterwards.
void drawInfo(QPainter* p, int x, int y, char16_t glyph, const QString& text, const QFont& font, const QColor& c) {
    p->drawPixmap(x, y, glyphIcon(glyph, c, 14).pixmap(14, 14));
    p->setFont(font);
    p->setPen(c);
    p->drawText(QRect(x + 18, y - 2, 400, 18), Qt::AlignLeft | Qt::AlignVCenter, text);
}
}  // namespace

QRect PendingShareRowDelegate::quoteRect(const QRect& row, const QFont& font) {
    return buttonAt(row, row.right() - pendingRowPad, SlText().giveQuote(), font);
}

// Hangs on the quote button's left edge, so a longer quote label moves this one too. paint repeats
// the label, and both must stay equal for the text to fit.
QRect PendingShareRowDelegate::rejectRect(const QRect& row, const QFont& font) {
    return buttonAt(row, quoteRect(row, font).left() - buttonGap, SlText().pick(u"Отклонить", u"Rad etish"), font);
}

// Reading resets the hit to the row, so an earlier button click cannot be taken for the next
// activation.
PendingShareRowDelegate::Hit PendingShareRowDelegate::takeHit() { return std::exchange(hit_, Hit::row); }

void PendingShareRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ThemeColors& c = AppTheme::colors();
    const QRect row = option.rect;
    const SlText t;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_MouseOver) p->fillRect(row, withAlpha(c.primary, 0.04));

    const bool canAnswer = index.data(PendingSharesModel::CanAnswerRole).toBool();
    // The right limit for what is drawn next. With buttons it moves to 16 pixels left of the
    // reject button, otherwise the date reaches the row's padding.
    int right = row.right() - pendingRowPad;
    if (canAnswer) {
        const QRect quote = quoteRect(row, option.font);
        const QRect reject = rejectRect(row, option.font);
        p->setFont(buttonFont(option.font));
        p->setPen(Qt::NoPen);
        p->setBrush(c.filledButton);
        p->drawRoundedRect(quote, 8, 8);
        p->setPen(Qt::white);
        p->drawText(quote, Qt::AlignCenter, t.giveQuote());
        p->setBrush(Qt::NoBrush);
        p->setPen(AppColors::errorColor());
        // An outline drawn on a rectangle reaches one pixel beyond its right and bottom edges, so
        // it is shrunk by one to stay inside the clickable area.
        p->drawRoundedRect(reject.adjusted(0, 0, -1, -1), 8, 8);
        p->drawText(reject, Qt::AlignCenter, t.pick(u"Отклонить", u"Rad etish"));
        paintActionFocus(p, option, index, int(Hit::quote), quote);
        paintActionFocus(p, option, index, int(Hit::reject), reject);
        right = reject.left() - 2 * buttonGap;
    }
    QFont small = option.font;
    small.setPixelSize(12);
    p->setFont(small);
    p->setPen(c.secondaryText);
    const QRect date(right - dateWidth, row.top(), dateWidth, row.height());
    p->drawText(date, Qt::AlignRight | Qt::AlignVCenter, index.data(PendingSharesModel::DateRole).toString());

    const int badgeLeft = date.left() - badgeColumn;
    int x = badgeLeft;
    // The returned value is taken as the width the first badge used, and a second one follows 6
    // pixels later if there is a quote status.
    x += QuoteStatusBadge::paint(*p, QRect(x, row.top(), badgeColumn, row.height()),
                                 index.data(PendingSharesModel::StatusRole).toString());
    const QString quoteStatus = index.data(PendingSharesModel::QuoteStatusRole).toString();
    if (!quoteStatus.isEmpty())
        QuoteStatusBadge::paint(*p, QRect(x + 6, row.top(), badgeColumn, row.height()), quoteStatus);

    QFont name = option.font;
    name.setPixelSize(15);
    name.setWeight(QFont::DemiBold);
    p->setFont(name);
    p->setPen(c.onSurface);
    // Leaves the padding on both sides: with the badges at x 400 in a row starting at 0, the name
    // gets 400 - 32 = 368 pixels and is elided beyond that.
    const int textWidth = badgeLeft - row.left() - 2 * pendingRowPad;
    const QFontMetrics fm(name);
    p->drawText(QRect(row.left() + pendingRowPad, row.top() + 12, textWidth, fm.height()),
                Qt::AlignLeft | Qt::AlignVCenter,
                fm.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textWidth));
    // The name starts 12 below the top, so 16 plus its height leaves a gap of 4. The three info
    // lines then follow 20 apart, and rowHeight must have room for them.
    int y = row.top() + 16 + fm.height();
    drawInfo(p, row.left() + pendingRowPad, y, icons::storefront,
             index.data(PendingSharesModel::ShopNameRole).toString(), small, c.secondaryText);
    drawInfo(p, row.left() + pendingRowPad, y + 20, icons::person,
             index.data(PendingSharesModel::CreatedByRole).toString(), small, c.secondaryText);
    drawInfo(p, row.left() + pendingRowPad, y + 40, icons::inventory,
             QString::number(index.data(PendingSharesModel::ItemsCountRole).toLongLong()) +
                 t.pick(u" товаров", u" mahsulotlar"),
             small, c.secondaryText);

    p->setPen(c.outline);
    p->drawLine(row.bottomLeft(), row.bottomRight());
    paintActionFocus(p, option, index, int(Hit::row), QRectF(row).adjusted(2, 2, -2, -2), 4);
    p->restore();
}

QSize PendingShareRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), rowHeight};
}

bool PendingShareRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        // Set back to the row first, so a release outside both buttons does not keep an old hit.
        // This happens before the base class handles the event. Rows that cannot be answered stay
        // a row hit even where buttons would be.
        hit_ = Hit::row;
        if (index.data(PendingSharesModel::CanAnswerRole).toBool()) {
            if (quoteRect(option.rect, option.font).contains(at))
                hit_ = Hit::quote;
            else if (rejectRect(option.rect, option.font).contains(at))
                hit_ = Hit::reject;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// The row comes first, then the buttons from left to right as painted. The numbers are Hit values,
// which paint uses for the focus marks and firePaintedAction casts back.
QList<int> PendingShareRowDelegate::paintedActions(const QModelIndex& index) const {
    if (!index.data(PendingSharesModel::CanAnswerRole).toBool()) return {int(Hit::row)};
    return {int(Hit::row), int(Hit::reject), int(Hit::quote)};
}

void PendingShareRowDelegate::firePaintedAction(const QModelIndex& index, int action) {
    // Stored before the signal is emitted, because a directly connected slot runs during the emit
    // and would otherwise read the previous hit.
    hit_ = Hit(action);
    emit keyPressed(index.row());
}

}  // namespace shoppinglist
