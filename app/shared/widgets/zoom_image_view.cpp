/*
 * Shows a pixmap fitted into the widget, magnified by the wheel and moved by dragging. Its state
 * is zoom_, a factor over the fitted size and not the pixmap's own, and offset_, the shift of the
 * picture's centre from the widget's. shownRect derives the rectangle from these two for both
 * painting and zoomAt, so they agree on where the picture lies. Wheel, drag and resize all pass
 * through clampOffset, while a new pixmap or a double click resets both values.
 */
#include "shared/widgets/zoom_image_view.h"

#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>

#include <algorithm>
#include <cmath>

ZoomImageView::ZoomImageView(QWidget* parent) : QWidget(parent) { setMouseTracking(false); }

void ZoomImageView::setPixmap(const QPixmap& pixmap) {
    pixmap_ = pixmap;
    // A null pixmap counts as a failed load and brings up the broken image glyph.
    failed_ = pixmap.isNull();
    zoom_ = 1.0;
    offset_ = {};
    update();
}

void ZoomImageView::setFailed() {
    pixmap_ = QPixmap();
    failed_ = true;
    update();
}

QRectF ZoomImageView::fitted() const {
    if (pixmap_.isNull() || width() <= 0 || height() <= 0) return {};
    // A 400 x 200 picture in an 800 x 800 widget becomes 800 x 400, placed at y = (800 - 400) / 2
    // = 200; small pictures are scaled up too.
    const QSizeF fit = QSizeF(pixmap_.size()).scaled(QSizeF(QWidget::size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - fit.width()) / 2, (height() - fit.height()) / 2), fit);
}

QRectF ZoomImageView::shownRect() const {
    const QRectF base = fitted();
    if (base.isEmpty()) return {};
    const QSizeF size = base.size() * zoom_;
    const QPointF centre = QRectF(rect()).center() + offset_;
    return QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size);
}

// A magnified picture always covers the widget along a side where it is larger, so that a
// drag never leaves blank space beside it; along a smaller side it stays centred.
void ZoomImageView::clampOffset() {
    // That 800 x 400 fit at zoom 3 is 2400 x 1200, so offset_ may reach 800 sideways and 200 up or
    // down; at zoom 1.5 it is 600 high, slackY is 0 and it stays centred vertically.
    const QSizeF shown = fitted().size() * zoom_;
    const double slackX = std::max(0.0, (shown.width() - width()) / 2);
    const double slackY = std::max(0.0, (shown.height() - height()) / 2);
    offset_.setX(std::clamp(offset_.x(), -slackX, slackX));
    offset_.setY(std::clamp(offset_.y(), -slackY, slackY));
}

void ZoomImageView::zoomAt(QPointF pos, double factor) {
    const QRectF before = shownRect();
    if (before.isEmpty()) return;
    const double next = std::clamp(zoom_ * factor, 1.0, maxZoom_);
    // At either end of the range a further step changes nothing, so the offset stays put as well.
    if (next == zoom_) return;
    // The point of the picture under pos stays under it.
    const QPointF rel((pos.x() - before.left()) / before.width(), (pos.y() - before.top()) / before.height());
    const QSizeF size = fitted().size() * next;
    const QPointF topLeft(pos.x() - rel.x() * size.width(), pos.y() - rel.y() * size.height());
    zoom_ = next;
    offset_ = topLeft + QPointF(size.width() / 2, size.height() / 2) - QRectF(rect()).center();
    // Near an edge, covering the widget wins over keeping the point under the cursor.
    clampOffset();
    update();
}

void ZoomImageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!pixmap_.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(shownRect(), pixmap_, QRectF(pixmap_.rect()));
        return;
    }
    if (failed_) {
        p.setPen(AppColors::muted());
        p.setFont(theme::iconFont(48));
        p.drawText(rect(), Qt::AlignCenter, QString(QChar(icons::brokenImage)));
    }
}

void ZoomImageView::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y();
    if (steps == 0 || pixmap_.isNull()) return QWidget::wheelEvent(event);
    // A usual wheel notch is 120: one up multiplies the zoom by 1.25, one down divides by it. A
    // fine wheel's 60 gives about 1.118, so two of them equal one notch.
    zoomAt(event->position(), std::pow(1.25, steps / 120.0));
    event->accept();
}

void ZoomImageView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && zoom_ > 1.0) {
        dragFrom_ = event->position();
        setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ZoomImageView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragFrom_) return QWidget::mouseMoveEvent(event);
    offset_ += event->position() - *dragFrom_;
    // Each move adds the distance since the last one, so the reference point follows the cursor.
    dragFrom_ = event->position();
    clampOffset();
    update();
}

void ZoomImageView::mouseReleaseEvent(QMouseEvent* event) {
    if (dragFrom_ && event->button() == Qt::LeftButton) {
        dragFrom_.reset();
        unsetCursor();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void ZoomImageView::mouseDoubleClickEvent(QMouseEvent*) {
    zoom_ = 1.0;
    offset_ = {};
    update();
}

void ZoomImageView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The new size changes the slack, so an offset allowed before could now leave blank space; the
    // zoom is kept.
    clampOffset();
}
