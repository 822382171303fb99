/*
 * Paints the switch by hand from the button's checked, enabled and focus states, while
 * QAbstractButton handles the clicks and keys. The position jumps with the checked state, without
 * animation.
 */
#include "shared/widgets/switch_toggle.h"

#include "theme/app_colors.h"
#include "theme/app_theme.h"

#include <QtGui/QPainter>

SwitchToggle::SwitchToggle(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SwitchToggle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeColors& colors = AppTheme::colors();
    const QRectF track = QRectF(rect()).adjusted(1, 3, -1, -3);
    QColor trackColor = isChecked() ? AppColors::primaryColor() : colors.inputBorder;
    if (!isEnabled()) trackColor.setAlphaF(0.45);
    p.setPen(Qt::NoPen);
    p.setBrush(trackColor);
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The thumb keeps 2 px from the track on every side. At the hinted 40 by 24 the track is 38 by
    // 18, so d is 14 and x is 3 when off and 23 when on.
    const qreal d = track.height() - 4;
    const qreal x = isChecked() ? track.right() - 2 - d : track.left() + 2;
    p.setBrush(QColor(Qt::white));
    p.drawEllipse(QRectF(x, track.top() + 2, d, d));
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(colors.focusBorder, 1.5));
        p.drawRoundedRect(track.adjusted(-1, -1, 1, 1), track.height() / 2 + 1, track.height() / 2 + 1);
    }
}
