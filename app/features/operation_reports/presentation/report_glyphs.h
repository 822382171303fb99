#pragma once
// The icon-font glyphs of the report screens.
namespace reportglyphs {
inline constexpr char16_t pointOfSale = 0xf17e;
inline constexpr char16_t returned = 0xe860;   // assignment_return
inline constexpr char16_t sweep = 0xe16c;      // delete_sweep
inline constexpr char16_t banknotes = 0xef63;  // payments
inline constexpr char16_t creditCard = 0xe870;
inline constexpr char16_t contactless = 0xea71;
inline constexpr char16_t bank = 0xe84f;         // account_balance
inline constexpr char16_t longReceipt = 0xef6e;  // receipt_long
inline constexpr char16_t threeDots = 0xe5d3;    // more_horiz
inline constexpr char16_t document = 0xe873;     // description
inline constexpr char16_t box = 0xe1a1;          // inventory_2
inline constexpr char16_t filter = 0xef4f;       // filter_alt
inline constexpr char16_t dateRange = 0xe916;
}  // namespace reportglyphs
