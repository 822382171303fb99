/*
 * Draws a nearby shop's row and turns presses on it into two signals, one to show the shop and one
 * to add it. Painting and the hit test take the button's place from the same function, so the
 * drawn button and the pressed one cannot drift apart. Mouse releases are sorted by position and
 * passed to firePaintedAction, which emits the signal. Whether an add is running is not stored
 * here: the list model is asked at each paint and each press.
 */
#include "features/suppliers/presentation/supplier_discovery_row_delegate.h"

#include "features/suppliers/presentation/supplier_discovery_list_model.h"
#include "features/suppliers/suppliers_texts.h"
#include "shared/widgets/supplier_widgets.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

namespace {

QFont discoveryButtonFont(const QFont& base) {
    QFont f = base;
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    return f;
}

}  // namespace

// The width follows the label but never falls below 88. QRect::right() is the last pixel inside
// the row, so in a row spanning x 0 to 999 a button 88 wide starts at 903. A row 64 high at y 0
// has its centre at 31, which puts the button at y 15 to 46.
QRect SupplierDiscoveryRowDelegate::addButtonRect(const QRect& row) {
    const QFontMetrics fm(discoveryButtonFont(QFont()));
    const int width = std::max({88, fm.horizontalAdvance(suppliers_texts::discoveryAdd()) + 28});
    return {row.right() - 8 - width, row.center().y() - 16, width, 32};
}

void SupplierDiscoveryRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    // The cast needs the list model itself: behind a proxy model it gives null and the row stays
    // blank.
    const auto* model = qobject_cast<const SupplierDiscoveryListModel*>(index.model());
    if (!model) return;
    const DiscoveredSupplier& s = model->at(index.row());
    const ThemeColors& colors = AppTheme::colors();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF r(option.rect);
    if (option.state & QStyle::State_MouseOver) p->fillRect(r, withAlpha(colors.onSurface, 0.04));
    if (index.row() + 1 < model->rowCount()) p->fillRect(QRectF(r.left(), r.bottom(), r.width(), 1), colors.outline);

    const QPointF centre(r.left() + 8 + avatarRadius, r.center().y());
    paintSupplierAvatar(p, centre, avatarRadius, SupplierAvatarLook{.name = s.name});

    const QRect button = addButtonRect(option.rect);
    const bool adding = model->isAdding(s.shopId);
    const QColor primary = AppColors::primaryColor();
    p->setPen(Qt::NoPen);
    p->setBrush(withAlpha(primary, adding ? 0.06 : 0.12));
    p->drawRoundedRect(QRectF(button), 16, 16);
    if (adding) {
        const QRectF ring(button.center().x() - 9, button.center().y() - 9, 18, 18);
        QPen pen(primary, 2);
        pen.setCapStyle(Qt::RoundCap);
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree, with zero at three o'clock and negative spans
        // running clockwise. The arc starts at the top and covers three quarters of the ring,
        // leaving the upper left open.
        p->drawArc(ring, 90 * 16, -270 * 16);
    } else {
        p->setFont(discoveryButtonFont(option.font));
        p->setPen(primary);
        p->drawText(button, Qt::AlignCenter, suppliers_texts::discoveryAdd());
    }

    const qreal textLeft = centre.x() + avatarRadius + 12;
    // The text ends 12 pixels before the button. In a row 400 wide at x 0, with a button 88 wide
    // starting at 303, the text runs from 60 for 231 pixels. A very narrow row gives zero, not a
    // negative width.
    const qreal textWidth = std::max<qreal>(0, button.left() - 12 - textLeft);
    QFont nameFont = option.font;
    nameFont.setPixelSize(14);
    nameFont.setWeight(QFont::Medium);
    const QFontMetricsF nm(nameFont);
    p->setFont(nameFont);
    p->setPen(colors.onSurface);
    p->drawText(QRectF(textLeft, r.center().y() - nm.height(), textWidth, nm.height()),
                Qt::AlignLeft | Qt::AlignVCenter, nm.elidedText(s.name, Qt::ElideRight, textWidth));
    QFont small = option.font;
    small.setPixelSize(12);
    const QFontMetricsF sm(small);
    p->setFont(small);
    p->setPen(colors.secondaryText);
    p->drawText(QRectF(textLeft, r.center().y() + 1, textWidth, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                index.data(SupplierDiscoveryListModel::DistanceTextRole).toString());
    paintActionFocus(p, option, index, Add, button, 16);
    paintActionFocus(p, option, index, Show, QRectF(option.rect).adjusted(2, 2, -2, -2), 4);
    p->restore();
}

QSize SupplierDiscoveryRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), rowHeight};
}

bool SupplierDiscoveryRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                               const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const auto* rows = qobject_cast<const SupplierDiscoveryListModel*>(model);
    if (!rows) return false;
    // A release on the button counts as handled even while its add runs and no signal goes out;
    // falling through would show the shop instead.
    if (addButtonRect(option.rect).contains(mouse->position().toPoint())) {
        firePaintedAction(index, Add);
        return true;
    }
    firePaintedAction(index, Show);
    return true;
}

QList<int> SupplierDiscoveryRowDelegate::paintedActions(const QModelIndex&) const { return {Show, Add}; }

void SupplierDiscoveryRowDelegate::firePaintedAction(const QModelIndex& index, int action) {
    if (action == Show) {
        emit rowTapped(index.row());
        return;
    }
    // A busy button takes no presses.
    const auto* rows = qobject_cast<const SupplierDiscoveryListModel*>(index.model());
    if (rows && !rows->isAdding(rows->at(index.row()).shopId)) emit addPressed(index.row());
}
