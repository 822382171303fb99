#pragma once
// Glyphs of the employees screens that the theme's icon set does not name.
namespace employees::glyphs {
inline constexpr char16_t phone = 0xe0cd;
inline constexpr char16_t people = 0xe7fb;
}  // namespace employees::glyphs
