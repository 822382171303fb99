#include "features/shop_chat/presentation/shop_chat_invitations_page.h"

#include "router/placeholder_page.h"

using namespace Qt::StringLiterals;

QWidget* buildShopChatInvitationsPage(ProviderContainer&, const RouteMatch& match) {
    return makePlaceholderPage(u"ShopChatInvitationsPage"_s, match);
}
