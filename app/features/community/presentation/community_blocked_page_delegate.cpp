/*
 * Paints the rows of the blocked list by hand and reports a press on the painted button through
 * unblockPressed. There is no real button widget: painting and the mouse test both take their
 * rectangle from buttonRect(), so the area drawn is the area that reacts. Painted action keys go
 * through paintedActions() and firePaintedAction(), which ends in the same signal as the mouse.
 * The model's pending flag dims the button and turns off both ways of pressing it.
 */
#include "features/community/presentation/community_blocked_page_delegate.h"

#include "features/community/presentation/community_blocked_page_model.h"
#include "features/community/presentation/community_member_page.h"
#include "features/community/presentation/community_page_texts.h"
#include "shared/widgets/remote_images.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractItemView>

namespace community {

// The size passed for the images is 72, twice the circle's diameter of 36. An arriving picture
// repaints the whole viewport, whichever row it belongs to.
CommunityBlockedDelegate::CommunityBlockedDelegate(Clock& clock, QAbstractItemView* view)
    : QStyledItemDelegate(view), images_(new RemoteImages(clock, 2 * avatarRadius * 2, this)) {
    connect(images_, &RemoteImages::arrived, view, [view](const QString&) { view->viewport()->update(); });
}

// The height is fixed at 64 whatever the row holds, which the page's uniform item sizes depend on.
QSize CommunityBlockedDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {320, rowHeight};
}

// The width follows the translated text, so a text 70 wide gives a button 102 wide, ending 12
// pixels before the row's right edge. The font has to be the one paint() uses for the label, or
// the text no longer fits its frame.
QRect CommunityBlockedDelegate::buttonRect(const QRect& row) {
    const QFont font = theme::uiFont(14, QFont::DemiBold);
    const int width = QFontMetrics(font).horizontalAdvance(pageL().unblock()) + 32;
    return QRect(row.right() - 12 - width, row.center().y() - 17, width, 34);
}

void CommunityBlockedDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ThemeColors& theme = AppTheme::colors();
    const QRect r = option.rect;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF circle(r.left() + 12, r.center().y() - avatarRadius + 0.5, 2 * avatarRadius, 2 * avatarRadius);
    const QString url = index.data(CommunityBlockedModel::AvatarRole).toString();
    const QVariant name = index.data(CommunityBlockedModel::NameRole);
    // The cast requires the view to use CommunityBlockedModel itself, with no proxy in between.
    // The avatar needs the stored name, because NameRole already replaces a missing one with a
    // dash.
    const auto* model = static_cast<const CommunityBlockedModel*>(index.model());
    paintCommunityAvatar(p, circle, url.isEmpty() ? QImage() : images_->image(url), model->at(index.row()).name);

    const QRect button = buttonRect(r);
    const int left = int(circle.right()) + 12;
    const int width = button.left() - 12 - left;
    const QFont nameFont = theme::uiFont(15, QFont::DemiBold);
    const QFont small = theme::uiFont(12);
    const QVariant date = index.data(CommunityBlockedModel::DateRole);
    const int nameLine = QFontMetrics(nameFont).height();
    const int dateLine = date.isValid() ? QFontMetrics(small).height() : 0;
    // Centres the name and date as one block: heights of 18 and 14 start 16 above the middle.
    // Without a date dateLine is 0 and the name is centred alone.
    int y = r.center().y() - (nameLine + dateLine) / 2;
    p->setFont(nameFont);
    p->setPen(theme.onSurface);
    p->drawText(QRect(left, y, width, nameLine), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(nameFont).elidedText(name.toString(), Qt::ElideRight, width));
    if (date.isValid()) {
        p->setFont(small);
        p->setPen(theme.secondaryText);
        p->drawText(QRect(left, y + nameLine, width, dateLine), Qt::AlignLeft | Qt::AlignVCenter, date.toString());
    }

    const bool pending = index.data(CommunityBlockedModel::PendingRole).toBool();
    QPainterPath pill;
    // The half-pixel inset puts the one-pixel outline inside the button's rectangle.
    pill.addRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    const QColor ink = pending ? theme.hint : AppColors::primaryColor();
    p->setPen(QPen(pending ? theme.outline : ink, 1));
    p->setBrush(Qt::NoBrush);
    p->drawPath(pill);
    p->setFont(theme::uiFont(14, QFont::DemiBold));
    p->setPen(ink);
    p->drawText(button, Qt::AlignCenter, pageL().unblock());
    paintActionFocus(p, option, index, Unblock, button);

    if (index.row() + 1 < index.model()->rowCount()) {
        p->setPen(QPen(theme.outline, 1));
        // QRect::bottom() is the last pixel row inside the rectangle, so adding 0.5 puts the
        // divider in the middle of that row.
        p->drawLine(QPointF(r.left() + 12, r.bottom() + 0.5), QPointF(r.right() - 12, r.bottom() + 0.5));
    }
    p->restore();
}

// A click needs press and release on the same row's button. Pressed in row 2 and released in row
// 3, nothing fires. The exchange runs first and forgets the press on any release, even one beside
// the button, so it can't pair with a later one. A row that became pending in between makes
// onButton false.
bool CommunityBlockedDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const bool onButton = mouse->button() == Qt::LeftButton &&
                              buttonRect(option.rect).contains(mouse->position().toPoint()) &&
                              !index.data(CommunityBlockedModel::PendingRole).toBool();
        if (event->type() == QEvent::MouseButtonPress) {
            pressedRow_ = onButton ? index.row() : -1;
        } else if (std::exchange(pressedRow_, -1) == index.row() && onButton) {
            firePaintedAction(index, Unblock);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// A pending row offers no action, which keeps the painted action keys in step with the mouse.
QList<int> CommunityBlockedDelegate::paintedActions(const QModelIndex& index) const {
    if (index.data(CommunityBlockedModel::PendingRole).toBool()) return {};
    return {Unblock};
}

// The action number is ignored, as Unblock is the single one there is.
void CommunityBlockedDelegate::firePaintedAction(const QModelIndex& index, int) { emit unblockPressed(index.row()); }

}  // namespace community
