#pragma once
// The chats of the selected shop: the list beside the open chat.
class ProviderContainer;
class QWidget;
struct RouteMatch;

// The page of "/chats" and "/chats/:chatId" (shopChatRouteArgs reads the match).
QWidget* buildShopChatsPage(ProviderContainer& container, const RouteMatch& match);
