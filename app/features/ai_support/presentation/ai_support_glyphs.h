#pragma once
// Glyphs of the assistant's views that the theme's icon set does not name.
namespace ai_support::glyphs {
inline constexpr char16_t supportAgent = 0xf0e2;
inline constexpr char16_t arrowForward = 0xe5c8;
inline constexpr char16_t description = 0xe873;
}  // namespace ai_support::glyphs
