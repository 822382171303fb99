/*
 * Paints one chat of the chat list and reports a click on it. Unlike a message, a row has a fixed
 * height, so paint fits everything by eliding: it measures the time and the badge first, then
 * gives the name and the preview what is left. The row comes from ShopChatListModel, which also
 * knows the open chat, and the current time from the clock handed in. Opening a row is described
 * as the single painted action Open, and a click goes through firePaintedAction, which emits
 * rowTapped.
 */
#include "features/shop_chat/presentation/shop_chat_row_delegate.h"

#include "core/time/clock.h"
#include "features/shop_chat/presentation/shop_chat_list_model.h"
#include "shared/format/display_text.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractItemView>

using namespace Qt::StringLiterals;

namespace shopchatrow {

// Shows only as much of the date as is needed next to now. With now on 7 March 2025, the same day
// gives "09:30", 2 January gives "02.01" and 31 December 2024 gives "31.12.2024". An invalid date
// gives an empty text, which paint takes as no time at all.
QString lastTimeText(const QDateTime& at, const QDateTime& now) {
    if (!at.isValid()) return {};
    if (at.date() == now.date()) return at.toString(u"HH:mm"_s);
    if (at.date().year() == now.date().year()) return at.toString(u"dd.MM"_s);
    return at.toString(u"dd.MM.yyyy"_s);
}

// Zero and negative counts give an empty text, and with it no badge. 99 is still shown as it is,
// 100 becomes "99+", which bounds the width of the badge.
QString unreadText(int unread) {
    if (unread <= 0) return {};
    return unread > 99 ? u"99+"_s : QString::number(unread);
}

}  // namespace shopchatrow

namespace {

QString chatRowLetter(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return u"?"_s;
    // A character outside the basic plane, such as an emoji, takes two QChars; cutting after one
    // would leave half a pair that cannot be drawn.
    return trimmed.left(trimmed.at(0).isHighSurrogate() ? 2 : 1).toUpper();
}

}  // namespace

ShopChatRowDelegate::ShopChatRowDelegate(QAbstractItemView* view, Clock& clock)
    : QStyledItemDelegate(view), clock_(clock) {}

QSize ShopChatRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), shopchatrow::rowHeight};
}

void ShopChatRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const ShopChatListModel*>(index.model());
    if (!model || index.row() >= model->rowCount()) return;
    const ShopChatListRow& row = model->at(index.row());
    const ThemeColors& colors = AppTheme::colors();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    const bool open = model->openChat() == row.chatId;
    // Being open wins over hovering: the stronger tint stays when the mouse passes over the open
    // chat.
    if (open || (option.state & QStyle::State_MouseOver)) {
        QColor tint = colors.primary;
        tint.setAlphaF(open ? 0.12 : 0.05);
        QPainterPath path;
        path.addRoundedRect(QRectF(r.adjusted(4, 2, -4, -2)), 10, 10);
        p->fillPath(path, tint);
    }

    const int pad = 12;
    // For an even height QRect's centre lies on the upper of the two middle pixels, and the + 1
    // makes up for it. With a row of 64 and a circle of 40, the top is 31 - 20 + 1 = 12, which
    // leaves 12 below as well.
    const QRect avatar(r.left() + pad, r.center().y() - shopchatrow::avatarSize / 2 + 1, shopchatrow::avatarSize,
                       shopchatrow::avatarSize);
    QColor circle = colors.primary;
    circle.setAlphaF(0.12);
    p->setPen(Qt::NoPen);
    p->setBrush(circle);
    p->drawEllipse(avatar);
    p->setPen(colors.primary);
    p->setFont(theme::uiFont(18, QFont::DemiBold));
    p->drawText(avatar, Qt::AlignCenter, chatRowLetter(row.name));

    const int left = avatar.right() + 12;
    const int right = r.right() - pad;
    const int top = r.top() + 12;
    // The right column: the time above, the badge below.
    const QFont timeFont = theme::uiFont(12);
    const QString time = row.lastAt ? shopchatrow::lastTimeText(*row.lastAt, clock_.now()) : QString();
    const int timeWidth = time.isEmpty() ? 0 : QFontMetrics(timeFont).horizontalAdvance(time);
    const QString badge = shopchatrow::unreadText(row.unread);
    const QFont badgeFont = theme::uiFont(12, QFont::DemiBold);
    // A text 9 wide would need 21 and is raised to 22, so that a single digit still sits in a
    // roundish badge; one 17 wide gets 29.
    const int badgeWidth = badge.isEmpty() ? 0 : std::max(22, QFontMetrics(badgeFont).horizontalAdvance(badge) + 12);
    const int rightColumn = std::max(timeWidth, badgeWidth);

    const QFont nameFont = theme::uiFont(14, QFont::DemiBold);
    const QFontMetrics nameMetrics(nameFont);
    const int mutedWidth = row.muted ? 20 : 0;
    // The name gives way to the wider of time and badge, a gap of 8 and the mute icon. From left
    // 64 to right 300 with a column of 40 and the chat muted, 300 - 64 - 40 - 8 - 20 leaves 168.
    // The clamp keeps a very narrow list from giving a negative width.
    const int nameRoom = std::max(0, right - left - rightColumn - 8 - mutedWidth);
    const QString name = nameMetrics.elidedText(format::displayText(row.name), Qt::ElideRight, nameRoom);
    p->setFont(nameFont);
    p->setPen(row.active ? colors.onSurface : colors.secondaryText);
    const QRect nameRect(left, top, nameRoom, nameMetrics.height());
    p->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, name);
    if (row.muted) {
        p->setFont(theme::iconFont(16));
        p->setPen(colors.secondaryText);
        // The icon follows the elided name, not the end of its room. Even after a full-width name,
        // its 4 + 18 pixels fit in the 20 reserved plus the gap of 8.
        const int x = left + nameMetrics.horizontalAdvance(name) + 4;
        p->drawText(QRect(x, top, 18, nameMetrics.height()), Qt::AlignCenter, QString(QChar(icons::notificationsOff)));
    }
    if (!time.isEmpty()) {
        p->setFont(timeFont);
        p->setPen(row.unread > 0 && !row.muted ? colors.primary : colors.secondaryText);
        p->drawText(QRect(right - timeWidth, top, timeWidth, nameMetrics.height()), Qt::AlignRight | Qt::AlignVCenter,
                    time);
    }

    const QFont previewFont = theme::uiFont(13);
    const QFontMetrics previewMetrics(previewFont);
    const int lineTop = top + nameMetrics.height() + 6;
    // Only the badge shares this line, so the preview may run under the time above it.
    const int previewRoom = std::max(0, right - left - (badgeWidth ? badgeWidth + 8 : 0));
    QString preview = row.preview;
    // The preview has a single line, so line breaks become spaces in this copy; the model's text
    // is untouched.
    preview.replace(u'\n', u' ');
    p->setFont(previewFont);
    p->setPen(colors.secondaryText);
    p->drawText(QRect(left, lineTop, previewRoom, previewMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                previewMetrics.elidedText(format::displayText(preview), Qt::ElideRight, previewRoom));
    if (!badge.isEmpty()) {
        // A muted chat's count is grey: it does not call for attention.
        const QRect pill(right - badgeWidth, lineTop + (previewMetrics.height() - 20) / 2, badgeWidth, 20);
        p->setPen(Qt::NoPen);
        p->setBrush(row.muted ? colors.secondaryText : colors.primary);
        p->drawRoundedRect(pill, 10, 10);
        p->setPen(Qt::white);
        p->setFont(badgeFont);
        p->drawText(pill, Qt::AlignCenter, badge);
    }
    // Drawn last so that the row's tint and contents do not cover it. Open must be the same action
    // that paintedActions lists.
    paintActionFocus(p, option, index, Open, QRectF(option.rect).adjusted(2, 2, -2, -2), 6);
    p->restore();
}

QList<int> ShopChatRowDelegate::paintedActions(const QModelIndex&) const { return {Open}; }

// The action number is ignored because Open is the only one listed; a second action would need a
// branch here.
void ShopChatRowDelegate::firePaintedAction(const QModelIndex& index, int) { emit rowTapped(index.row()); }

bool ShopChatRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint())) {
            firePaintedAction(index, Open);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
