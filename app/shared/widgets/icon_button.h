#pragma once
// A round, borderless 32 px button showing one glyph of the icon font (close, remove); the
// theme's style sheet draws it, in the error colour for a destructive one.
#include <QtCore/QString>

class QToolButton;
class QWidget;

enum class IconButtonTone { normal, destructive };

QToolButton* iconButton(char16_t glyph, const QString& objectName, QWidget* parent,
                        IconButtonTone tone = IconButtonTone::normal, int glyphSize = 22);
