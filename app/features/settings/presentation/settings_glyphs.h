#pragma once
// The settings menu's glyphs (Material icon font code points).
namespace settings::glyphs {
inline constexpr char16_t person = 0xe7ff;         // person outline
inline constexpr char16_t wallet = 0xe850;         // wallet
inline constexpr char16_t lock = 0xe899;           // lock outline
inline constexpr char16_t devices = 0xe1b1;        // devices
inline constexpr char16_t giftCard = 0xe8f6;       // gift card
inline constexpr char16_t sms = 0xe625;            // sms
inline constexpr char16_t history = 0xe889;        // history
inline constexpr char16_t receipt = 0xe8b0;        // receipt
inline constexpr char16_t palette = 0xe40a;        // palette
inline constexpr char16_t sidebar = 0xe949;        // vertical split
inline constexpr char16_t keyboard = 0xe312;       // keyboard
inline constexpr char16_t notifications = 0xe7f7;  // active notifications
inline constexpr char16_t print = 0xe8ad;          // printer
inline constexpr char16_t support = 0xe0c6;        // live help
inline constexpr char16_t logout = 0xe879;         // exit to app
}  // namespace settings::glyphs
