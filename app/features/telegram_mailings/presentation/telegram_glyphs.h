#pragma once
// Material Icons glyphs only the Telegram screens draw (code points of the font theme::loadFonts
// loads, as in theme/icons.h).
namespace icons::telegram {
inline constexpr char16_t logo = 0xea6b;
inline constexpr char16_t campaign = 0xef49;
inline constexpr char16_t forum = 0xe0bf;
inline constexpr char16_t people = 0xe7fb;
inline constexpr char16_t wallet = 0xe850;
inline constexpr char16_t alarm = 0xe855;
inline constexpr char16_t selectAll = 0xe162;
inline constexpr char16_t deselect = 0xebb6;
inline constexpr char16_t checkBox = 0xe834;
inline constexpr char16_t checkBoxBlank = 0xe835;
}  // namespace icons::telegram
