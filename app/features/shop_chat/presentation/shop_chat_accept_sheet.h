#pragma once
// The invitation's accept sheet now lives with the chat widgets.
#include "features/shop_chat/presentation/widgets/invitation_accept_sheet.h"
