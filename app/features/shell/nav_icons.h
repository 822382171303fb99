/*
 * Names code points of the icon font as compile-time constants, which the navigation table stores
 * in its entries and glyphIcon() can draw as text. Each value must fit one char16_t. All of them
 * lie in Unicode's Private Use Area (U+E000 to U+F8FF), so they have a picture only in a font that
 * maps them.
 */
#pragma once
// Glyphs of the icon font used by the navigation and the shell.
namespace navicons {
inline constexpr char16_t dashboard = 0xe871;
inline constexpr char16_t bolt = 0xea0b;
inline constexpr char16_t people = 0xe7fb;
inline constexpr char16_t truck = 0xe558;
inline constexpr char16_t factCheck = 0xf0c5;
inline constexpr char16_t receiptLong = 0xef6e;
inline constexpr char16_t wallet = 0xe850;
inline constexpr char16_t barChart = 0xe26b;
inline constexpr char16_t assessment = 0xe85c;
inline constexpr char16_t forum = 0xe0bf;
inline constexpr char16_t groups = 0xf233;
inline constexpr char16_t voice = 0xe91f;
inline constexpr char16_t checklist = 0xe6b1;
inline constexpr char16_t calculate = 0xea5f;
inline constexpr char16_t badge = 0xea67;
inline constexpr char16_t trophy = 0xea23;
inline constexpr char16_t quiz = 0xf04c;
inline constexpr char16_t video = 0xe63a;
// The shell's own.
inline constexpr char16_t pin = 0xf10d;
inline constexpr char16_t darkMode = 0xe51c;
inline constexpr char16_t lightMode = 0xe518;
inline constexpr char16_t switchAccount = 0xe8d3;
inline constexpr char16_t logout = 0xe9ba;
}  // namespace navicons
