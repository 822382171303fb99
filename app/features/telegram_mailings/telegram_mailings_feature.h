#pragma once
// Telegram mailings: the mailings page, and the two dialogs a client's Telegram tab opens.
#include "core/state/provider.h"
#include "router/feature.h"

Feature telegramMailingsFeature();
// Binds the client page's Telegram dialogs (telegramDialogsProvider) to the send and invitation
// dialogs of the mailings.
Override telegramDialogsOverride();
