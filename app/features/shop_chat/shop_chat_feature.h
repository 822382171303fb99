#pragma once
// The shop chat's pages: the chats ("/chats", "/chats/:chatId") and the incoming invitations
// ("/chats/invitations"). The sidebar's badge (chat_counts.h) keeps the chat list and its sync
// alive while it shows.
#include "features/shop_chat/presentation/shop_chat_chip.h"            // ShopChatChip, for client and supplier pages
#include "features/shop_chat/presentation/widgets/chat_input_field.h"  // ChatInputField, for the community chat
#include "router/feature.h"

Feature shopChatFeature();
