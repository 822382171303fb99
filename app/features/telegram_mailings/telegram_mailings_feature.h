#pragma once
// Telegram mailings: the mailings page.
#include "router/feature.h"

Feature telegramMailingsFeature();
