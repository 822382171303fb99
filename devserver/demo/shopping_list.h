#pragma once
// The demo service's shopping lists, kept per shop of the shared world: lists (draft, active,
// completed) with items in the shop's own units, ticks, shares of a list by public link or to
// the other demo shop, the recipient's pending shares with their count, price quotes that the
// recipient sends and the owner accepts or rejects, and the public link's page and quote. A
// link share's address is this service's own "/s/" + uuid, a plain page of the list.
#include <QtCore/QString>

namespace devserver {

class DemoKit;

// The seeded lists and shares, by id.
inline constexpr qint64 demoWeeklyListId = 201;      // the owned shop's active list
inline constexpr qint64 demoServedListId = 211;      // the served shop's active list
inline constexpr qint64 demoSharedToServedId = 301;  // the weekly list, shared to the served shop
inline constexpr qint64 demoServedQuoteId = 401;     // the served shop's pending quote for it

void installDemoShoppingList(DemoKit& kit);

}  // namespace devserver
