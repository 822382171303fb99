/*
 * Draws a round robot badge of a fixed size, from the icon font when there is one and from plain
 * ellipses otherwise.
 */
#include "features/ai_support/ai_support_bot_image.h"

#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QPainter>

namespace {}

AiSupportBotImage::AiSupportBotImage(int size, QWidget* parent) : QWidget(parent), size_(size) {
    setFixedSize(size, size);
    // Clicks pass through to whatever lies beneath, so the image can sit on a clickable widget.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void AiSupportBotImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::primaryColor());
    p.drawEllipse(box);
    if (theme::hasIconFont()) {
        p.setFont(theme::iconFont(qRound(size_ * 0.6)));
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, QString(QChar(icons::robot)));
        return;
    }
    // Without the icon font: two eyes, which still reads as a face.
    p.setBrush(Qt::white);
    // This is a radius: at size 50 each eye reaches 7 around a centre 8 from the middle, leaving a
    // gap of 2.
    const qreal d = size_ * 0.14;
    const QPointF c = box.center();
    p.drawEllipse(QPointF(c.x() - size_ * 0.16, c.y()), d, d);
    p.drawEllipse(QPointF(c.x() + size_ * 0.16, c.y()), d, d);
}
