#include "features/shop_chat/chat_counts.h"

const Provider<bool> chatsEnabledProvider([](Ref) { return true; });
const Provider<int> unreadChatsCountProvider([](Ref) { return 0; });
const Provider<int> chatInvitationsCountProvider([](Ref) { return 0; });
