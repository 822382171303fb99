#pragma once
// Glyphs of the to-do page that the theme's icon set does not name.
namespace todo::glyphs {
inline constexpr char16_t checklist = 0xe6b1;
inline constexpr char16_t addTask = 0xf23a;
}  // namespace todo::glyphs
