#pragma once
// What the sidebar shows of the shop chat: whether chats are on for the selected shop, and the
// two counts of its badge. Until the chat list and the invitations load, chats are on and both
// counts are zero.
#include "core/state/provider.h"

// False once the selected shop's chat list said "chats_enabled" false.
extern const Provider<bool> chatsEnabledProvider;
// Unread messages over the loaded chat list; chats muted until a later time are left out.
extern const Provider<int> unreadChatsCountProvider;
// Incoming invitations.
extern const Provider<int> chatInvitationsCountProvider;
