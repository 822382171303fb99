#pragma once
// The accounts saved on this device: the sign-in guard that forgets others' accounts, and the dialogs the sidebar opens.
#include "features/linked_accounts/presentation/account_dialogs.h"
#include "router/feature.h"

Feature linkedAccountsFeature();
