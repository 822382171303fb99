#include "features/shop_chat/presentation/shop_chats_page.h"

#include "router/placeholder_page.h"

using namespace Qt::StringLiterals;

QWidget* buildShopChatsPage(ProviderContainer&, const RouteMatch& match) {
    return makePlaceholderPage(u"ShopChatsPage"_s, match);
}
