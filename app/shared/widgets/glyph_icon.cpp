#include "shared/widgets/glyph_icon.h"

#include "theme/fonts.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>

#include <algorithm>

QIcon glyphIcon(char16_t glyph, const QColor& color, int pixelSize) {
    // At least twice the size, so the icon stays sharp when the window moves to a denser screen.
    const qreal dpr = std::max<qreal>(2.0, qApp ? qApp->devicePixelRatio() : 1.0);
    QPixmap pixmap(QSize(pixelSize, pixelSize) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(color);
    p.setFont(theme::iconFont(pixelSize));
    p.drawText(QRect(0, 0, pixelSize, pixelSize), Qt::AlignCenter, QString(QChar(glyph)));
    return QIcon(pixmap);
}
