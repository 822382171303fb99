#pragma once
// Icons are glyphs of the Material Icons font (loaded by theme::loadFonts). Code points are the
// font's own; IconWidget paints them, and draws a plain fallback when the font is missing.
#include <QtGui/QFont>

namespace icons {
inline constexpr char16_t errorOutline = 0xe001;
inline constexpr char16_t error = 0xe000;
inline constexpr char16_t checkCircle = 0xe86c;
inline constexpr char16_t check = 0xe5ca;
inline constexpr char16_t close = 0xe5cd;
inline constexpr char16_t refresh = 0xe5d5;
inline constexpr char16_t info = 0xe88e;
inline constexpr char16_t inbox = 0xe156;
inline constexpr char16_t search = 0xe8b6;
inline constexpr char16_t searchOff = 0xea76;
inline constexpr char16_t cloudOff = 0xe2c1;
inline constexpr char16_t wifiOff = 0xe648;
inline constexpr char16_t inventory = 0xe1a1;
inline constexpr char16_t chevronRight = 0xe5cc;
inline constexpr char16_t expandMore = 0xe5cf;
inline constexpr char16_t arrowBack = 0xe5c4;
inline constexpr char16_t warning = 0xf083;
inline constexpr char16_t backspace = 0xe14a;
}  // namespace icons
