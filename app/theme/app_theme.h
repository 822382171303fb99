#pragma once
// The light and dark themes: a palette and one application style sheet built from the same
// colour roles. The root view applies one of them; switching rebuilds the style sheet, so
// widgets restyle in place and keep their state.
#include "theme/app_colors.h"

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QPalette>

class QApplication;
class QEvent;

struct ThemeColors {
    QColor outline;        // dividers, card borders, default input border in dark
    QColor secondaryText;  // input labels, subdued text
    QColor background;     // page and bar background
    QColor surfaceLowest;  // lowest surface container
    QColor surface;        // cards, dialogs, filled inputs
    QColor onSurface;      // text on surface
    QColor primary;
    QColor error;  // also the error border of inputs

    // Shared by both themes or derived from the roles above.
    QColor inputBorder;   // enabled input border
    QColor focusBorder;   // focused input border
    QColor hint;          // placeholder text
    QColor filledButton;  // filled button background (white text)
    QColor success;       // success toast background
    QColor onDanger;      // text on the error colour (dark text where white would not read)

    static ThemeColors light();
    static ThemeColors dark();
    static ThemeColors of(Brightness brightness);
};

struct ThemeData {
    Brightness brightness = Brightness::Light;
    ThemeColors colors;
    QPalette palette;
    QString styleSheet;
};

class AppTheme {
public:
    // Both themes come from this one function; every font size of the sheet is scaled by the
    // text factor in force (theme::textScale).
    static ThemeData build(Brightness brightness, const ThemeColors& colors);
    static ThemeData light();
    static ThemeData dark();
    static ThemeData of(Brightness brightness);

    // Sets AppColors, the style, palette, font and style sheet of the application. Cheap to call
    // again with the same brightness and fonts (nothing is redone).
    static void apply(Brightness brightness, QApplication* app = nullptr);
    // Changes the factor of every text: the application font, the style sheet's sizes and the
    // fonts widgets set in code are redone at once (nothing to do for an equal factor).
    static void setTextScale(double factor, QApplication* app = nullptr);
    // The colours of the theme applied last (light before the first apply).
    static const ThemeColors& colors();
    static Brightness brightness();
};

// Whether event tells a widget that the theme in force changed (palette or style sheet).
bool isThemeChange(const QEvent* event);
