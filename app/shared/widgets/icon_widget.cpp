/*
 * Paints one glyph centred in the widget, or a ring when there is no icon font, taking glyph and
 * colour afresh at each paint.
 */
#include "shared/widgets/icon_widget.h"

#include "theme/fonts.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

IconWidget::IconWidget(char16_t glyph, int pixelSize, ColorFn color, QWidget* parent)
    : QWidget(parent), glyph_(glyph), size_(pixelSize), color_(std::move(color)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
}

IconWidget::IconWidget(char16_t glyph, int pixelSize, QWidget* parent)
    : IconWidget(glyph, pixelSize, ColorFn{}, parent) {}

void IconWidget::setGlyph(char16_t glyph) {
    glyph_ = glyph;
    // A repaint is enough, with no new layout: the size hint depends on size_ alone.
    update();
}

void IconWidget::setColor(ColorFn color) {
    color_ = std::move(color);
    update();
}

// Runs color_ on each paint, so whatever it captures must live as long as the widget can paint.
QColor IconWidget::currentColor() const { return color_ ? color_() : palette().color(QPalette::WindowText); }

QSize IconWidget::sizeHint() const { return {size_, size_}; }

void IconWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = currentColor();
    const QRectF box = QRectF(rect()).adjusted(0, 0, 0, 0);
    if (theme::hasIconFont()) {
        p.setFont(theme::iconFont(size_));
        p.setPen(colour);
        p.drawText(box, Qt::AlignCenter, QString(QChar(glyph_)));
        return;
    }
    // Without the icon font: a ring, which reads as an icon slot rather than as a broken glyph.
    const qreal stroke = std::max<qreal>(1.5, size_ / 12.0);
    // The pen straddles the ellipse, so the ring spans d + stroke: 19.2 + 2 = 21.2 at size 24. At
    // 12 the stroke is held at 1.5, giving 11.1, still inside the box.
    const qreal d = size_ * 0.8;
    QPen pen(colour, stroke);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(box.center().x() - d / 2, box.center().y() - d / 2, d, d));
}
