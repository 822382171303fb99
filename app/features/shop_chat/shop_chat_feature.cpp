/*
 * Puts the shop chat into the app: a setup step that hooks the chat into the shared ledger
 * reloads, and three shell routes. The list and a single chat share one page builder, which has to
 * tell them apart by the route's arguments.
 */
#include "features/shop_chat/shop_chat_feature.h"

#include "core/shop/ledger_reloads.h"
#include "features/shop_chat/presentation/shop_chat_invitations_page.h"
#include "features/shop_chat/presentation/shop_chats_page.h"
#include "features/shop_chat/shop_chat_controller.h"
#include "features/shop_chat/shop_chat_routes.h"

using namespace Qt::StringLiterals;

Feature shopChatFeature() {
    Feature f{.name = u"shop_chat"_s};
    f.setUp = [](FeatureSetup& s) { addShopChatLedgerReloads(s.shared<LedgerReloads>()); };
    // The invitations before the chat id, which would take "invitations" for an id.
    f.shellRoutes << RouteDef{ShopChatRoutes::list.toString(), buildShopChatsPage}
                  << RouteDef{ShopChatRoutes::invitations.toString(), buildShopChatInvitationsPage}
                  << RouteDef{ShopChatRoutes::chatPattern.toString(), buildShopChatsPage};
    return f;
}
