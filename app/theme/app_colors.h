#pragma once
// The three process-wide colours that painted widgets read at paint time. The root view sets
// them for the brightness in force (AppTheme::apply does it), so nothing may cache them across a
// theme change.
#include <QtGui/QColor>

enum class Brightness { Light, Dark };

// The colour with its alpha set to `alpha` (0..1).
QColor withAlpha(QColor c, qreal alpha);

class AppColors {
public:
    static QColor primaryColor();
    static QColor red();
    static QColor errorColor();

    static Brightness brightness();
    static void setBrightness(Brightness brightness);
};
