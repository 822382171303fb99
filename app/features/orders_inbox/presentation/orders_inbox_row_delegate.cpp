/*
 * Paints one order per list row and turns clicks, and actions fired by number, into signals.
 * columnRects splits a row into cells and rowActions places the buttons in the last one; painting
 * and hit testing call them afresh with the row's rectangle, so a click lands on what was drawn
 * without stored positions. The model supplies the orders, the selection and the busy marks. Its
 * change signals feed the selection tints, which a frame timer repaints until they have faded.
 */
#include "features/orders_inbox/presentation/orders_inbox_row_delegate.h"

#include "features/orders_inbox/orders_inbox_texts.h"
#include "features/orders_inbox/presentation/orders_inbox_list_model.h"
#include "features/suppliers/suppliers_feature.h"
#include "shared/format/date_format.h"
#include "shared/format/display_text.h"
#include "shared/format/phone_format.h"
#include "shared/widgets/chip_painter.h"
#include "shared/widgets/supplier_widgets.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"

#include <QtCore/QEvent>
#include <QtGui/QHelpEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleOptionButton>
#include <QtWidgets/QToolTip>

#include <array>
#include <numeric>

using namespace Qt::StringLiterals;

namespace ordersinbox {

// The tick box comes first, so cell i + 1 belongs to columnFlex[i]: 1 is the order number, 2 the
// buyer, 3 and 4 the dates, 5 the sum, 6 the status, 7 the buttons. Callers use these indexes
// directly, so a new column shifts them.
QList<QRect> columnRects(const QRect& row) {
    QList<QRect> out;
    int x = row.left() + rowPadding;
    out << QRect(x, row.top(), checkColumnWidth, row.height());
    x += checkColumnWidth;
    const int room = std::max(0, row.right() - rowPadding - x);
    const int shares = std::accumulate(std::begin(columnFlex), std::end(columnFlex), 0);
    std::array<int, std::size(columnFlex)> widths{};
    for (std::size_t i = 0; i < widths.size(); ++i) widths[i] = room * columnFlex[i] / shares;
    // Narrow windows: every column but the buyer's keeps what its widest content needs, the
    // buyer's name gives way (it is elided, and the details dialog shows it whole).
    const std::array<int, std::size(columnFlex)> needs = columnNeeds();
    int fixed = 0;
    for (std::size_t i = 0; i < widths.size(); ++i)
        if (i != 1) {
            widths[i] = std::max(widths[i], needs[i]);
            fixed += widths[i];
        }
    // The buyer takes what the others leave, rounding remainders included. Its floor can push the
    // cells past the row's room: with room 700 and fixed 640 it gets 110, not 60, and the last
    // cell ends 50 pixels further right.
    widths[1] = std::max(room - fixed, needs[1]);
    for (int w : widths) {
        out << QRect(x, row.top(), w, row.height());
        x += w;
    }
    return out;
}

// The order must match columnFlex. columnRects calls this on each layout, so it must not call
// columnRects back; it gets the button width from rowActions alone.
std::array<int, std::size(columnFlex)> columnNeeds() {
    QFont base = QApplication::font();
    base.setPixelSize(13);
    const QFontMetrics fm(base);
    ChipLook chip{QColor()};
    chip.leading = true;
    int status = 0;
    // The chip is squeezed into its cell when painted, so a status with a longer label has to be
    // listed here to get its room.
    for (const char16_t* s : {u"pending", u"accepted", u"fulfilled", u"rejected", u"cancelled"})
        status = std::max(status, chipWidthFor(userOrderStatusLook(QString::fromUtf16(s)).label, chip));
    const QRect cell(0, 0, 10'000, 60);
    int actions = 0;
    for (const char* s : {"pending", "accepted"}) {
        UserOrder o;
        o.status = QString::fromLatin1(s);
        const QList<RowAction> buttons = rowActions(o, cell);
        // Buttons are packed against the right edge, so the need is the distance from the leftmost
        // one to that edge. Widths 80 and 90 give lefts 9824 and 9910, and 10000 - 9824 = 176,
        // which is 80 + 6 + 90.
        if (!buttons.isEmpty()) actions = std::max(actions, cell.right() + 1 - buttons.first().rect.left());
    }
    // Painted text stops 8 pixels short of its cell's end, so 10 more than the text keeps a full
    // date from being elided.
    const int date = fm.horizontalAdvance(u"00.00.0000 00:00"_s) + 10;
    return {fm.horizontalAdvance(u"#00000"_s) + 6, 110, date, date, 104, status + 8, actions + 2};
}

// Buttons come back in left to right order, which columnNeeds relies on; a status other than
// pending or accepted has none. The cell's left edge is not looked at, so the caller must give a
// wide enough cell.
QList<RowAction> rowActions(const UserOrder& order, const QRect& cell) {
    QList<RowAction> actions;
    if (order.status == u"pending"_s) {
        actions << RowAction{{}, u"rejected"_s, orders_inbox_texts::reject(), false, AppColors::errorColor()}
                << RowAction{{}, u"accepted"_s, orders_inbox_texts::accept(), true, AppColors::primaryColor()};
    } else if (order.status == u"accepted"_s) {
        actions << RowAction{{}, u"fulfilled"_s, orders_inbox_texts::done(), true, AppColors::positive()};
    }
    QFont font = QApplication::font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    const QFontMetrics fm(font);
    int right = cell.right();
    for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
        const int w = fm.horizontalAdvance(it->label) + 20;
        // In a cell under 44 pixels high the button shrinks to keep 6 pixels above and below: 40
        // gives 28.
        const int h = std::min(32, cell.height() - 12);
        it->rect = QRect(right - w + 1, cell.center().y() - h / 2, w, h);
        right -= w + 6;
    }
    return actions;
}

QString buyerName(const UserOrder& order) {
    if (order.isGuest()) {
        const QString name = order.guestName.value_or(QString());
        return name.isEmpty() ? orders_inbox_texts::guest() : name;
    }
    const QString shop = order.buyerShop ? order.buyerShop->name : QString();
    return shop.isEmpty() ? orders_inbox_texts::buyerShop() : shop;
}

}  // namespace ordersinbox

namespace {
// The status a button asks for, by its action; the row's own action asks for none.
constexpr std::array<QStringView, 4> actionStatuses{u"", u"rejected", u"accepted", u"fulfilled"};

// The result is the number that paintedActions hands out and firePaintedAction takes back:
// accepted gives 2. The search starts at 1 so that an empty status does not match the row's own
// action.
int actionFor(const QString& status) {
    for (std::size_t i = 1; i < actionStatuses.size(); ++i)
        if (actionStatuses[i] == status) return static_cast<int>(i);
    return -1;
}

QFont inboxSmallerFont(QFont f) {
    f.setPixelSize(13);
    return f;
}
// The second line of the buyer block: who placed it and the phone.
QString inboxBuyerLine(const UserOrder& order) {
    // Missing parts are left out, so there is no stray dot; with neither, the result is empty and
    // paint drops the line.
    QStringList parts;
    if (const std::optional<QString> by = order.orderedByName()) parts << *by;
    if (order.buyerPhone && !order.buyerPhone->isEmpty()) parts << clientphone::formatPhone(order.buyerPhone);
    return parts.join(u" · "_s);
}
}  // namespace

OrdersInboxRowDelegate::OrdersInboxRowDelegate(QAbstractItemView* view, OrdersInboxListModel* model, Clock& clock)
    : QStyledItemDelegate(view), view_(view), model_(model), clock_(clock), tints_(clock) {
    connect(model, &QAbstractItemModel::modelReset, this, [this] { syncTints(true); });
    connect(model, &QAbstractItemModel::dataChanged, this, [this] { syncTints(false); });
    // The model may already hold orders, for which no signal will come.
    syncTints(true);
}

void OrdersInboxRowDelegate::syncTints(bool reset) {
    // A reset brings other rows, so old tints are dropped; a plain data change keeps them, so that
    // a tick can fade from its present value.
    if (reset) tints_.clear();
    for (const UserOrder& o : model_->orders())
        if (o.id) tints_.setTarget(*o.id, model_->isSelected(o) ? 0.07 : 0.0);
    if (tints_.isFading() && !frames_.active())
        frames_ = clock_.every(16, this, [this] {
            // The repaint is asked for before the check, so the final tint is drawn too when this
            // tick ends the fade.
            view_->viewport()->update();
            if (!tints_.isFading()) frames_.cancel();
        });
}

QRect OrdersInboxRowDelegate::checkRect(const QRect& row) {
    const QRect cell = ordersinbox::columnRects(row).first();
    return QRect(cell.left() + 4, cell.center().y() - 12, 24, 24);
}

QSize OrdersInboxRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {720, compact_ ? ordersinbox::compactRowHeight : ordersinbox::rowHeight};
}

void OrdersInboxRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const UserOrder& o = model_->at(index.row());
    const ThemeColors& theme = AppTheme::colors();
    const QRect r = option.rect;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (o.id)
        if (const double tint = tints_.current(*o.id); tint > 0)
            p->fillRect(r, withAlpha(AppColors::primaryColor(), tint));
    if (index.row() > 0) {
        p->setPen(theme.outline);
        p->drawLine(r.left(), r.top(), r.right(), r.top());
    }
    if (option.state & QStyle::State_HasFocus && view_->hasFocus()) {
        p->fillRect(QRect(r.left(), r.top(), 3, r.height()), AppColors::primaryColor());
    }
    const QList<QRect> cells = ordersinbox::columnRects(r);
    QFont base = option.font;
    base.setPixelSize(14);
    QFont small = base;
    small.setPixelSize(12);
    QFont semi = base;
    semi.setWeight(QFont::DemiBold);

    QStyleOptionButton box;
    box.rect = QRect(checkRect(r).center() - QPoint(9, 9), QSize(18, 18));
    // An order without an id cannot be ticked, so its box is drawn disabled; editorEvent swallows
    // the click on it.
    box.state = (o.id ? QStyle::State_Enabled : QStyle::State_None) |
                (model_->isSelected(o) ? QStyle::State_On : QStyle::State_Off);
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p, view_);

    const auto text = [&](const QRect& cell, const QFont& f, const QColor& color, const QString& t, int top = -1,
                          int height = -1) {
        p->setFont(f);
        p->setPen(color);
        const QRect box2(cell.left(), top < 0 ? cell.top() : top, cell.width() - 8,
                         height < 0 ? cell.height() : height);
        p->drawText(box2, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(f).elidedText(format::displayText(t), Qt::ElideRight, box2.width()));
    };
    text(cells[1], inboxSmallerFont(base), theme.secondaryText, o.id ? u"#"_s + QString::number(*o.id) : u"—"_s);

    // The buyer block: one to three lines (two in a low row), centred as a whole.
    QString line2 = inboxBuyerLine(o);
    QString note = o.note.value_or(QString()).trimmed();
    // A low row's buyer column is narrow: the phone leads, so that what gives way is who placed
    // the order, as a name may.
    if (compact_ && o.orderedByName() && o.buyerPhone && !o.buyerPhone->isEmpty())
        line2 = clientphone::formatPhone(o.buyerPhone) + u" · "_s + *o.orderedByName();
    if (compact_ && !note.isEmpty()) {
        // The note follows the phone in what the phone leaves (the details dialog has it whole).
        if (line2.isEmpty()) {
            line2 = note;
        } else {
            QFont smallFont = option.font;
            smallFont.setPixelSize(12);
            const QFontMetrics fm(smallFont);
            // Room left after the phone, the dot and the 8 pixel margin: a 200 pixel cell with 150
            // used leaves 42.
            const int left = ordersinbox::columnRects(r)[2].width() - 8 - fm.horizontalAdvance(line2 + u" · "_s);
            const QString shown = fm.elidedText(format::displayText(note), Qt::ElideRight, left);
            // With too little room just the ellipsis is left, and a lone one says nothing, so it
            // is dropped.
            if (shown.size() > 1) line2 += u" · "_s + shown;
        }
        // Its text has had its chance in line2; left set, it would add a third line to a low row.
        note.clear();
    }
    const int lines = 1 + (line2.isEmpty() ? 0 : 1) + (note.isEmpty() ? 0 : 1);
    int top = r.center().y() - (20 + (lines - 1) * 16) / 2;
    const QRect buyer = cells[2];
    const QString name = ordersinbox::buyerName(o);
    int nameRoom = buyer.width() - 8;
    ChipLook guestLook{userOrderWaitingColor()};
    guestLook.leading = true;
    const int chipWidth = o.isGuest() ? chipWidthFor(orders_inbox_texts::guest(), guestLook) : 0;
    // Set aside before the name is shortened, so the chip still fits after a long name.
    if (o.isGuest()) nameRoom -= chipWidth + 6;
    p->setFont(semi);
    p->setPen(theme.onSurface);
    const QString shownName = QFontMetrics(semi).elidedText(format::displayText(name), Qt::ElideRight, nameRoom);
    p->drawText(QRect(buyer.left(), top, nameRoom, 20), Qt::AlignLeft | Qt::AlignVCenter, shownName);
    if (o.isGuest()) {
        const int x = buyer.left() + QFontMetrics(semi).horizontalAdvance(shownName) + 6;
        paintChip(*p, QRect(x, top + 1, chipWidth, 18), orders_inbox_texts::guest(), guestLook);
    }
    top += 20;
    if (!line2.isEmpty()) {
        text(buyer, small, theme.secondaryText, line2, top, 16);
        top += 16;
    }
    if (!note.isEmpty()) {
        QFont italic = small;
        italic.setItalic(true);
        text(buyer, italic, theme.secondaryText, note, top, 16);
    }

    QFont dates = base;
    dates.setPixelSize(13);
    text(cells[3], dates, theme.secondaryText, format::formatDateTime(o.createdAt));
    text(cells[4], dates, theme.secondaryText, formatDateText(o.deliveryAt));
    const QRect sum = cells[5];
    text(sum, semi, theme.onSurface, o.totalText(), r.center().y() - 18, 20);
    text(sum, small, theme.secondaryText, orders_inbox_texts::itemsCount(int(o.items.size())), r.center().y() + 2, 16);

    const UserOrderStatusLook look = userOrderStatusLook(o.status);
    ChipLook chip{look.color};
    chip.leading = true;
    const QRect status = cells[6];
    const int w = std::min(status.width() - 8, chipWidthFor(look.label, chip));
    paintChip(*p, QRect(status.left(), r.center().y() - 11, w, 22), look.label, chip);

    const QRect actions = cells[7];
    if (model_->isBusy(o)) {
        const QRectF ring(actions.right() - 22, r.center().y() - 9, 18, 18);
        QPen pen(AppColors::primaryColor(), 2);
        pen.setCapStyle(Qt::RoundCap);
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree: from twelve o'clock, three quarters of a circle
        // clockwise.
        p->drawArc(ring, 90 * 16, -270 * 16);
    } else {
        QFont buttonFont = base;
        buttonFont.setPixelSize(13);
        buttonFont.setWeight(QFont::DemiBold);
        p->setFont(buttonFont);
        const bool enabled = !model_->isBusy(o);
        for (const ordersinbox::RowAction& a : ordersinbox::rowActions(o, actions)) {
            QColor color = a.color;
            if (!enabled) color.setAlphaF(0.45);
            if (a.filled) {
                p->setPen(Qt::NoPen);
                p->setBrush(color);
                p->drawRoundedRect(a.rect, 8, 8);
                p->setPen(Qt::white);
            } else {
                p->setPen(color);
            }
            p->drawText(a.rect, Qt::AlignCenter, a.label);
            paintActionFocus(p, option, index, actionFor(a.status), a.rect);
        }
    }
    paintActionFocus(p, option, index, Open, QRectF(r).adjusted(2, 2, -2, -2), 4);
    p->restore();
}

// The row itself comes first, then the buttons from left to right: a pending row gives Open, 1, 2.
// Just the statuses are used here, so the size of the cell does not matter.
QList<int> OrdersInboxRowDelegate::paintedActions(const QModelIndex& index) const {
    QList<int> out{Open};
    const UserOrder& o = model_->at(index.row());
    // A busy row shows a spinner in place of its buttons.
    if (!model_->isBusy(o))
        for (const ordersinbox::RowAction& a : ordersinbox::rowActions(o, QRect(0, 0, 1000, ordersinbox::rowHeight)))
            out << actionFor(a.status);
    return out;
}

void OrdersInboxRowDelegate::firePaintedAction(const QModelIndex& index, int action) {
    if (action == Open) {
        emit rowTapped(index.row());
        return;
    }
    // Also stops the -1 that actionFor gives for an unknown status, and keeps the index below
    // within the table.
    if (action <= 0 || action >= static_cast<int>(actionStatuses.size())) return;
    // Asked again, because the row may have become busy since its actions were listed. Opening a
    // busy row stays possible.
    if (model_->isBusy(model_->at(index.row()))) return;
    emit actionPressed(index.row(), actionStatuses[static_cast<std::size_t>(action)].toString());
}

bool OrdersInboxRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const QPoint at = mouse->position().toPoint();
    const UserOrder& o = model_->at(index.row());
    // The tick box is tested first, then the buttons, and the rest of the row counts as a tap on
    // it. On a busy row the button area belongs to that rest, since there are no buttons to hit.
    if (checkRect(option.rect).contains(at)) {
        if (o.id) emit toggled(*o.id);
        return true;
    }
    const QRect actions = ordersinbox::columnRects(option.rect).at(7);
    if (!model_->isBusy(o))
        for (const ordersinbox::RowAction& a : ordersinbox::rowActions(o, actions))
            if (a.rect.contains(at)) {
                emit actionPressed(index.row(), a.status);
                return true;
            }
    emit rowTapped(index.row());
    return true;
}

bool OrdersInboxRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip) {
        const UserOrder& o = model_->at(index.row());
        const QRect buyer = ordersinbox::columnRects(option.rect).at(2);
        // The cell may have cut both name and note short, so the tooltip gives them in full;
        // elsewhere the base class answers.
        if (buyer.contains(event->pos())) {
            QStringList lines{ordersinbox::buyerName(o)};
            if (o.note && !o.note->isEmpty()) lines << *o.note;
            QToolTip::showText(event->globalPos(), lines.join(u'\n'), view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
