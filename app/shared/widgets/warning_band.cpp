/*
 * Paints the band as a rounded box, with fill and border in one colour at different strengths.
 */
#include "shared/widgets/warning_band.h"

#include "theme/app_colors.h"

#include <QtGui/QPainter>

void WarningBand::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor orange = AppColors::warning();
    QColor fill = orange;
    fill.setAlphaF(0.14);
    QColor border = orange;
    border.setAlphaF(0.6);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    // Half a pixel inward, the 1 px border covers whole pixels and is not cut at the edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}
