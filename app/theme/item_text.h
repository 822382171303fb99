#pragma once
// A label's or a button's text, drawn as QPainter::drawText(rect, flags, text) draws it, from a
// layout kept per text, font and wrapping width: every label and button repaints its text often,
// and laying the text out again each time was much of what painting them cost.
#include <QtCore/QRect>
#include <QtCore/QString>

class QPainter;

namespace theme {

// False, having drawn nothing, for what it does not take on: line breaks, mnemonics, tabs,
// justification, spaces at either end, right to left, or a decorated font. The caller then
// draws the text as usual.
bool drawKeptText(QPainter& painter, const QRect& rect, int flags, const QString& text);

}  // namespace theme
