#pragma once
// The demo service's business directory: 40 businesses in six activities around the demo shop,
// filtered by activity and radius, newest or nearest first, in pages of 12; and the shops'
// community profiles, which list the own business once it is published.
namespace devserver {

class DemoKit;

inline constexpr int demoCommunityBusinesses = 40;
inline constexpr int demoCommunityPageSize = 12;
inline constexpr int demoCommunityPhoneMax = 20;

// After installDemoCommunity: its routes of the directory and the profiles give way to these.
void installDemoCommunityDirectory(DemoKit& kit);

}  // namespace devserver
