#pragma once
// The incoming chat invitations of the user's shops.
class ProviderContainer;
class QWidget;
struct RouteMatch;

// The page of "/chats/invitations".
QWidget* buildShopChatInvitationsPage(ProviderContainer& container, const RouteMatch& match);
