#pragma once
// Seller activity: the page with the shop's Telegram group and the push switch.
#include "router/feature.h"

Feature sellerActivityFeature();
