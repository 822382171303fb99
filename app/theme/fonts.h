#pragma once
// The UI font and the icon font, loaded once at start-up from the installed font files. When a
// file is missing the program still runs: the UI falls back to the platform's default family
// and icons to a drawn placeholder.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QFont>

namespace theme {

struct LoadedFonts {
    QString uiFamily;    // "Inter" when found, else the application's default family
    QString iconFamily;  // "Material Icons" when found, else empty
};

// Folders searched, in order: the program's own assets/fonts, then the system font folders.
QStringList defaultFontDirs();

// Loads the fonts from the first folder that has them; safe to call again (the result is kept
// from the first successful load of each font).
LoadedFonts loadFonts(const QStringList& dirs = defaultFontDirs());

QString uiFontFamily();
QString iconFontFamily();  // empty when the icon font is not loaded
bool hasIconFont();

// The factor the user chose for every text of the program (1.0 until the theme sets one).
double textScale();
void setTextScale(double factor);
// A text size given at the regular size, in pixels at the chosen factor (at least 1).
int scaledPixels(int pixelSize);

// The UI font at a pixel size (given at the regular text size, scaled here) and weight.
QFont uiFont(int pixelSize, QFont::Weight weight = QFont::Normal);
// A widget with this property true keeps its font when the factor changes.
inline constexpr const char* fixedFontProperty = "bexloraFixedFont";

// The UI font at an exact pixel size, whatever the chosen factor (previews of other sizes).
QFont uiFontUnscaled(int pixelSize, QFont::Weight weight = QFont::Normal);
// The icon font at a pixel size (the platform default when the font is missing).
QFont iconFont(int pixelSize);

}  // namespace theme
