#pragma once
// The tinted chip that list delegates paint: a faint fill of the chip's colour, rounded, and the
// text (after an optional glyph) in the colour itself.
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

class QPainter;

// 12 px semi-bold, the font most chips use.
QFont chipFont();

struct ChipLook {
    QColor color;
    QFont font = chipFont();
    // A leading chip starts 6 px in with its glyph (if any) and the text left-aligned after it;
    // otherwise the text is centred.
    bool leading = false;
    char16_t glyph = 0;
    qreal fillAlpha = 0.12;
    qreal radius = 6;
    bool elide = true;  // elide the text to the chip; else it may run over the edge
    int inset = 6;      // a leading chip's space before its glyph, and after its text in chipWidthFor
};

void paintChip(QPainter& p, const QRect& r, const QString& text, const ChipLook& look);
// The width a leading chip needs to show its whole text.
int chipWidthFor(const QString& text, const ChipLook& look);
