/*
 * Draws one glyph of the icon font, centred on a transparent square, and returns it as an icon.
 */
#include "features/shell/glyph_icon.h"

#include "theme/fonts.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>

QIcon glyphIcon(char16_t glyph, const QColor& color, int pixelSize) {
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(pixelSize, pixelSize) * dpr);
    // From here the painter works in logical units: with size 24 and ratio 2 the bitmap is 48
    // pixels wide, but the drawing still uses 24.
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(color);
    p.setFont(theme::iconFont(pixelSize));
    p.drawText(QRect(0, 0, pixelSize, pixelSize), Qt::AlignCenter, QString(QChar(glyph)));
    return QIcon(pixmap);
}
