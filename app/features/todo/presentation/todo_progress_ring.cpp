/*
 * Draws the share of finished tasks as a fixed-size ring with the counts written in the middle.
 * setCounts stores the pair and schedules a repaint; paintEvent rebuilds the whole picture from
 * those counts and the current theme colour.
 */
#include "features/todo/presentation/todo_progress_ring.h"

#include "theme/app_colors.h"
#include "theme/app_theme.h"

#include <QtGui/QPainter>
#include <QtGui/QPen>

namespace todo {

TodoProgressRing::TodoProgressRing(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("todoProgressRing"));
    setFixedSize(52, 52);
}

void TodoProgressRing::setCounts(int done, int total) {
    if (done == done_ && total == total_) return;
    done_ = done;
    total_ = total;
    setAccessibleName(text());
    update();
}

void TodoProgressRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = AppColors::primaryColor();
    const qreal stroke = 5;
    // A pen is centred on its path, so the ring moves in by half the stroke, 2.5 px a side;
    // otherwise its outer half would be cut off.
    const QRectF ring = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    p.setPen(QPen(withAlpha(primary, 0.15), stroke));
    p.drawEllipse(ring);
    // Qt counts arc angles in sixteenths of a degree: 1 of 4 done gives -1440, a quarter turn.
    if (fraction() > 0) {
        QPen arc(primary, stroke);
        arc.setCapStyle(Qt::RoundCap);
        p.setPen(arc);
        // From twelve o'clock, clockwise.
        p.drawArc(ring, 90 * 16, -int(fraction() * 360 * 16));
    }
    QFont f = font();
    f.setPixelSize(13);
    f.setBold(true);
    p.setFont(f);
    p.setPen(primary);
    p.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace todo
