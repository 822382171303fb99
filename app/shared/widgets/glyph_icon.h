#pragma once
// An icon-font glyph as a QIcon, for menus and tool buttons, in a colour fixed when made
// (callers make it anew after a theme change).
#include <QtGui/QColor>
#include <QtGui/QIcon>

QIcon glyphIcon(char16_t glyph, const QColor& color, int pixelSize = 20);
