/*
 * Paints a tinted chip and computes the width a leading one needs. Both functions work from the
 * same look and glyph advance, so a change to the spacing in one has to be made in the other.
 */
#include "shared/widgets/chip_painter.h"

#include "theme/app_colors.h"
#include "theme/fonts.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>

namespace {
constexpr int glyphPx = 14;
// The 14 px glyph box plus a 4 px gap before the text.
constexpr int glyphAdvance = 18;
}  // namespace

QFont chipFont() { return theme::uiFont(12, QFont::DemiBold); }

// Saves and restores the painter, so the caller's pen, brush and font survive.
void paintChip(QPainter& p, const QRect& r, const QString& text, const ChipLook& look) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(look.color, look.fillAlpha));
    p.drawRoundedRect(QRectF(r), look.radius, look.radius);
    p.setPen(look.color);
    QRect textRect = r;
    Qt::Alignment align = Qt::AlignCenter;
    if (look.leading) {
        int x = r.left() + look.inset;
        if (look.glyph) {
            p.setFont(theme::iconFont(glyphPx));
            p.drawText(QRect(x, r.top(), glyphPx, r.height()), Qt::AlignCenter, QString(QChar(look.glyph)));
            x += glyphAdvance;
        }
        // With inset 6 and the width from chipWidthFor, this leaves the text's advance plus 1 px,
        // so nothing is elided.
        textRect = QRect(x, r.top(), r.right() - x - 4, r.height());
        align = Qt::AlignVCenter | Qt::AlignLeft;
    }
    p.setFont(look.font);
    p.drawText(textRect, align,
               look.elide ? QFontMetrics(look.font).elidedText(text, Qt::ElideRight, textRect.width()) : text);
    p.restore();
}

int chipWidthFor(const QString& text, const ChipLook& look) {
    return 2 * look.inset + (look.glyph ? glyphAdvance : 0) + QFontMetrics(look.font).horizontalAdvance(text);
}
