#pragma once
// Icon-font glyphs the chat uses beyond the shared ones.
namespace community::glyphs {
inline constexpr char16_t moreHoriz = 0xe5d3;
}
