/*
 * Draws an invitation row by hand and turns a left click on it into rowTapped. Painting takes the
 * host and sender names from the model's record, but the title from its display role, so the
 * wording stays in the model. The mouse path goes through firePaintedAction, so a click and a
 * fired action end in the same signal.
 */
#include "features/shop_chat/presentation/shop_chat_invitation_delegate.h"

#include "features/shop_chat/presentation/shop_chat_invitations_model.h"
#include "shared/format/display_text.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

using namespace Qt::StringLiterals;

QSize ShopChatInvitationDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), 68};
}

void ShopChatInvitationDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    const auto* model = qobject_cast<const ShopChatInvitationsModel*>(index.model());
    // The cast fails for a proxy model, so the view must hold the invitations model directly or
    // its rows stay blank.
    if (!model || index.row() >= model->rowCount()) return;
    const ShopChatInvitation& invitation = model->at(index.row());
    const ThemeColors& colors = AppTheme::colors();
    const QRect r = option.rect;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_MouseOver) {
        QColor tint = colors.primary;
        tint.setAlphaF(0.05);
        QPainterPath path;
        path.addRoundedRect(QRectF(r.adjusted(4, 2, -4, -2)), 10, 10);
        p->fillPath(path, tint);
    }
    const QRect avatar(r.left() + 12, r.center().y() - 21, 42, 42);
    QColor circle = colors.primary;
    circle.setAlphaF(0.12);
    p->setPen(Qt::NoPen);
    p->setBrush(circle);
    p->drawEllipse(avatar);
    const QString host = invitation.hostShopName.trimmed();
    p->setPen(colors.primary);
    p->setFont(theme::uiFont(17, QFont::DemiBold));
    // The empty check comes first because at(0) needs a character. A first character stored as a
    // surrogate pair takes two QChars, and cutting it in half would draw a broken glyph.
    p->drawText(avatar, Qt::AlignCenter,
                host.isEmpty() ? u"?"_s : host.left(host.at(0).isHighSurrogate() ? 2 : 1).toUpper());

    const int left = avatar.right() + 12;
    const int arrow = 24;
    // Width left for text between avatar and arrow. In a row 300 wide starting at x 0, left is 65
    // and r.right() is 299, so room is 299 - 12 - 24 - 65 = 198. A very narrow row gives 0, not a
    // negative width.
    const int room = std::max(0, r.right() - 12 - arrow - left);
    const QFont titleFont = theme::uiFont(14, QFont::DemiBold);
    const QFontMetrics titleMetrics(titleFont);
    const QFont byFont = theme::uiFont(13);
    const QFontMetrics byMetrics(byFont);
    const bool by = !invitation.invitedByName.isEmpty();
    // Title and sender are centred as one block; without a sender the title alone is centred.
    const int block = titleMetrics.height() + (by ? 4 + byMetrics.height() : 0);
    int y = r.center().y() - block / 2;
    p->setFont(titleFont);
    p->setPen(colors.onSurface);
    p->drawText(
        QRect(left, y, room, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        titleMetrics.elidedText(format::displayText(index.data(Qt::DisplayRole).toString()), Qt::ElideRight, room));
    if (by) {
        y += titleMetrics.height() + 4;
        p->setFont(byFont);
        p->setPen(colors.secondaryText);
        p->drawText(QRect(left, y, room, byMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    byMetrics.elidedText(format::displayText(invitation.invitedByName), Qt::ElideRight, room));
    }
    p->setFont(theme::iconFont(20));
    p->setPen(colors.secondaryText);
    p->drawText(QRect(r.right() - 12 - arrow, r.top(), arrow, r.height()), Qt::AlignCenter,
                QString(QChar(icons::chevronRight)));
    // Drawn last so that the focus mark lies over the row's content.
    paintActionFocus(p, option, index, Open, QRectF(option.rect).adjusted(2, 2, -2, -2), 6);
    p->restore();
}

QList<int> ShopChatInvitationDelegate::paintedActions(const QModelIndex&) const { return {Open}; }

// The action number is ignored because Open is the only one offered.
void ShopChatInvitationDelegate::firePaintedAction(const QModelIndex& index, int) { emit rowTapped(index.row()); }

bool ShopChatInvitationDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                             const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A release of another button, or one outside the row, falls through to the base class.
        if (mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint())) {
            firePaintedAction(index, Open);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
