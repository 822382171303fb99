/*
 * Draws an order's row and turns clicks and tooltips on it into signals and hints. Painting,
 * clicks, tooltips and the offered actions all ask actionOf which control the row has, and the
 * drawn and the clickable areas come from the same rectangle helpers, so they have to change
 * together. A left click goes through firePaintedAction, the single place that emits the signals.
 */
#include "features/suppliers/presentation/supplier_orders_row_delegate.h"

#include "features/suppliers/presentation/supplier_orders_list_model.h"
#include "features/suppliers/presentation/user_order_widgets.h"
#include "features/suppliers/suppliers_texts.h"
#include "shared/format/date_format.h"
#include "shared/format/display_text.h"
#include "shared/widgets/chip_painter.h"
#include "shared/widgets/table_header_row.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QHelpEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QToolTip>

using namespace Qt::StringLiterals;

namespace {
constexpr int soGap = 8;
constexpr int soLineHeight = 20;
const QColor soWaitingGrey(0x86, 0x86, 0x86);

// Cell 5 is the last of the six columns, so columnFlex must keep at least six entries for this
// lookup to hold.
QRect soActionCell(const QRect& row) {
    return tableRowCells(row, supplierorders::columnFlex(), supplierorders::sidePadding, supplierorders::sidePadding)
        .at(5);
}

// While busy the glyph goes and the inset grows from 10 to 28, which leaves room for the ring that
// paint draws from 9 to 23 px off the button's left edge.
ChipLook soButtonLook(bool busy) {
    QFont font = theme::uiFont(13, QFont::DemiBold);
    ChipLook look{.color = AppColors::primaryColor(), .font = font, .leading = true};
    look.glyph = busy ? 0 : icons::inbox;
    look.radius = 8;
    look.inset = busy ? 28 : 10;
    return look;
}

// The text is cut with the metrics of the font it is drawn in; measuring with another font would
// cut too early or let it run past the cell.
void soDrawText(QPainter* p, const QRect& r, const QString& text, const QFont& font, const QColor& color,
                Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    p->setFont(font);
    p->setPen(color);
    p->drawText(r, align, QFontMetrics(font).elidedText(format::displayText(text), Qt::ElideRight, r.width()));
}
}  // namespace

namespace supplierorders {

// The order matters: paint reads cells 0 to 4 by number, and soActionCell reads cell 5.
QList<int> columnFlex() { return {2, 3, 2, 3, 2, 3}; }

// The receipt date is tested first, so an order already received never offers the button again,
// whatever its status says. A status not named here, such as a rejected one, ends as none unless
// canReceive holds.
Action actionOf(const UserOrder& order) {
    if (order.receivedAt) return Action::received;
    if (order.canReceive()) return Action::receive;
    if (order.status == u"pending" || order.status == u"accepted") return Action::waiting;
    return Action::none;
}

QRect receiveButtonRect(const QRect& row) {
    const QRect cell = soActionCell(row);
    // Measured with the look that isn't busy even during a receipt, so the button keeps its size
    // and place when the ring replaces the glyph. A narrow cell caps the width.
    const int w = std::min(cell.width(), chipWidthFor(suppliers_texts::ordersReceive(), soButtonLook(false)) + 4);
    // QRect::right() is the last pixel inside, hence the + 1: with a cell ending at 599 and a
    // width of 120 the button spans 480 to 599.
    return {cell.right() - w + 1, row.center().y() - 16, w, 32};
}

QRect waitingMarkRect(const QRect& row) {
    const QRect cell = soActionCell(row);
    return {cell.right() - 23, row.center().y() - 12, 24, 24};
}

}  // namespace supplierorders

SupplierOrdersRowDelegate::SupplierOrdersRowDelegate(QAbstractItemView* view, SupplierOrdersListModel* model)
    : QStyledItemDelegate(view), model_(model) {}

QSize SupplierOrdersRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {640, supplierorders::rowHeight};
}

void SupplierOrdersRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    using supplierorders::Action;
    const ThemeColors& theme = AppTheme::colors();
    const QRect r = option.rect;
    // The row number goes straight into model_, so the view has to show that model itself; behind
    // a sorting or filtering proxy the numbers would point at other orders.
    const UserOrder& o = model_->at(index.row());
    // The view shares one painter between rows, so the fonts, pens and the render hint set below
    // must be undone by the restore at the end.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus))
        p->fillRect(r, withAlpha(AppColors::primaryColor(), 0.05));
    // The divider is the row's own top edge, so the first row has none and no line follows the
    // last.
    if (index.row() > 0) {
        p->setPen(theme.outline);
        p->drawLine(r.left(), r.top(), r.right(), r.top());
    }
    const QList<QRect> cols =
        tableRowCells(r, supplierorders::columnFlex(), supplierorders::sidePadding, supplierorders::sidePadding);
    const auto inner = [](const QRect& cell) { return cell.adjusted(0, 0, -soGap, 0); };
    const QFont regular = theme::uiFont(13);
    const QFont semibold = theme::uiFont(14, QFont::DemiBold);

    soDrawText(p, inner(cols[0]), o.id ? u"#"_s + QString::number(*o.id) : u"—"_s, semibold, theme.onSurface);
    soDrawText(p, inner(cols[1]), format::formatDateTime(o.createdAt), regular, theme.secondaryText);
    soDrawText(p, inner(cols[2]), QString::number(o.items.size()), regular, theme.secondaryText);
    const QRect sumCell = inner(cols[3]);
    const QString total = o.totalText();
    const QStringList perCurrency = total.split(u" · "_s);
    // A single amount stays on one line even when too wide, and is elided there. With several, "A
    // · B · C" that doesn't fit becomes "A" above "B · C".
    if (perCurrency.size() < 2 || QFontMetrics(semibold).horizontalAdvance(total) <= sumCell.width()) {
        soDrawText(p, sumCell, total, semibold, theme.onSurface);
    } else {
        // Too narrow for one line: the first currency over the others.
        const int top = r.center().y() - soLineHeight;
        soDrawText(p, QRect(sumCell.left(), top, sumCell.width(), soLineHeight), perCurrency.first(), semibold,
                   theme.onSurface);
        soDrawText(p, QRect(sumCell.left(), top + soLineHeight, sumCell.width(), soLineHeight),
                   perCurrency.mid(1).join(u" · "_s), semibold, theme.onSurface);
    }

    const UserOrderStatusLook look = userOrderStatusLook(o.status);
    ChipLook chip{.color = look.color, .leading = true};
    const QRect status = inner(cols[4]);
    paintChip(*p,
              QRect(status.left(), r.center().y() - 11, std::min(status.width(), chipWidthFor(look.label, chip)), 22),
              look.label, chip);

    const QRect action = soActionCell(r);
    switch (supplierorders::actionOf(o)) {
    case Action::received: {
        const QColor green = AppColors::positive();
        const QString text = suppliers_texts::ordersReceived();
        const QFont small = theme::uiFont(12, QFont::DemiBold);
        // Keeps 24 px for the icon and its gap, so even a long translation leaves the icon inside
        // the cell; the text is elided instead.
        const int textWidth = std::min(QFontMetrics(small).horizontalAdvance(text), action.width() - 24);
        // The text ends at the cell's right edge and the icon sits before it: with an edge at 599
        // and 60 px of text, the icon starts at 517 and the text at 539.
        const int left = action.right() - textWidth - 22;
        p->setFont(theme::iconFont(18));
        p->setPen(green);
        p->drawText(QRect(left, r.top(), 18, r.height()), Qt::AlignCenter, QString(QChar(icons::checkCircle)));
        soDrawText(p, QRect(left + 22, r.top(), textWidth + 1, r.height()), text, small, green);
        break;
    }
    case Action::receive: {
        const bool busy = model_->isBusy(o);
        const QRect button = supplierorders::receiveButtonRect(r);
        ChipLook buttonLook = soButtonLook(busy);
        if (busy) buttonLook.color.setAlphaF(0.5);
        paintChip(*p, button, suppliers_texts::ordersReceive(), buttonLook);
        paintActionFocus(p, option, index, Receive, button);
        if (busy) {
            const QRectF ring(button.left() + 9, button.center().y() - 7, 14, 14);
            QPen pen(AppColors::primaryColor(), 2);
            pen.setCapStyle(Qt::RoundCap);
            p->setPen(pen);
            p->setBrush(Qt::NoBrush);
            // Angles are in sixteenths of a degree and negative spans run clockwise: the arc
            // starts at twelve o'clock and covers three quarters of the circle, ending at nine.
            p->drawArc(ring, 90 * 16, -270 * 16);
        }
        break;
    }
    case Action::waiting:
        p->setFont(theme::iconFont(20));
        p->setPen(soWaitingGrey);
        p->drawText(supplierorders::waitingMarkRect(r), Qt::AlignCenter, QString(QChar(icons::hourglass)));
        break;
    case Action::none: break;
    }
    // Comes after the cells so that the row's focus mark lies over them.
    paintActionFocus(p, option, index, Open, QRectF(r).adjusted(2, 2, -2, -2), 4);
    p->restore();
}

bool SupplierOrdersRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) {
    // Acts on the release alone; false leaves other events, presses included, to the view's own
    // handling.
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const UserOrder& o = model_->at(index.row());
    // The kind is checked as well as the position, because receiveButtonRect returns an area for
    // any row, even one where no button is drawn.
    if (supplierorders::actionOf(o) == supplierorders::Action::receive &&
        supplierorders::receiveButtonRect(option.rect).contains(mouse->position().toPoint())) {
        firePaintedAction(index, Receive);
        return true;
    }
    firePaintedAction(index, Open);
    return true;
}

// A busy order still lists Receive; firePaintedAction is what ignores it.
QList<int> SupplierOrdersRowDelegate::paintedActions(const QModelIndex& index) const {
    if (supplierorders::actionOf(model_->at(index.row())) == supplierorders::Action::receive) return {Open, Receive};
    return {Open};
}

// Anything but Open counts as Receive, and the order's kind isn't checked again here, so callers
// should pass only what paintedActions offers for the row.
void SupplierOrdersRowDelegate::firePaintedAction(const QModelIndex& index, int action) {
    if (action == Open) {
        emit rowTapped(index.row());
        return;
    }
    // A busy button is disabled: the press does nothing, and opens nothing either.
    if (!model_->isBusy(model_->at(index.row()))) emit receivePressed(index.row());
}

bool SupplierOrdersRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                          const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(event, view, option, index);
    const UserOrder& o = model_->at(index.row());
    if (supplierorders::actionOf(o) == supplierorders::Action::waiting &&
        supplierorders::waitingMarkRect(option.rect).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), suppliers_texts::ordersWaitTip(), view);
        return true;
    }
    // Away from the hourglass a tip still on screen is taken down, and true keeps the base class
    // from showing one of its own.
    QToolTip::hideText();
    return true;
}
