#pragma once
// Shopping lists: the exchange's pages (pending requests, the quote form, a list opened by its
// link, the quotes of a list and one quote).
#include "router/feature.h"

Feature shoppingListFeature();
