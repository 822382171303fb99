#pragma once
// What the sidebar shows of the shop chat: whether chats are on for the selected shop and the
// two counts of its badge. Until the chat list loads they are on and zero.
#include "core/state/provider.h"

extern const Provider<bool> chatsEnabledProvider;
extern const Provider<int> unreadChatsCountProvider;
extern const Provider<int> chatInvitationsCountProvider;
