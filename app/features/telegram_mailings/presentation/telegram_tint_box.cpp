/*
 * Paints the rounded, tinted frame from one colour used at two opacities, one for the fill and one
 * for the outline.
 */
#include "features/telegram_mailings/presentation/telegram_tint_box.h"

#include "theme/app_colors.h"

#include <QtGui/QPainter>

namespace mailings {

TelegramTintBox::TelegramTintBox(QColor color, qreal fillAlpha, qreal outlineAlpha, int radius, QWidget* parent)
    : QFrame(parent), color_(color), fill_(fillAlpha), outline_(outlineAlpha), radius_(radius) {}

void TelegramTintBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withAlpha(color_, outline_), 1));
    p.setBrush(withAlpha(color_, fill_));
    // A pen one unit wide is centred on its path, so half a unit inwards keeps the whole outline
    // inside: at width 100 the path runs from 0.5 to 99.5.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
}

}  // namespace mailings
