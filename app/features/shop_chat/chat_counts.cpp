/*
 * Derives the chat switch and the badge counts from the watched chat providers, so a change in one
 * of those recomputes them.
 */
#include "features/shop_chat/chat_counts.h"

#include "core/state/container.h"
#include "core/time/clock.h"
#include "features/shop_chat/shop_chat_controller.h"

const Provider<bool> chatsEnabledProvider([](Ref ref) {
    const qint64 shopId = ref.watch(shopChatShopIdProvider);
    return !ref.watch(chatsDisabledShopsProvider).contains(shopId);
});

const Provider<int> unreadChatsCountProvider([](Ref ref) {
    const AsyncValue<ShopChatList> list = ref.watch(shopChatListProvider);
    if (!list.hasValue()) return 0;
    // The clock is read, not watched: passing time alone does not recompute the count, a change of
    // the list does.
    return unreadChatsCount(list.value().chats, ref.read(clockProvider).now());
});

const Provider<int> chatInvitationsCountProvider([](Ref ref) {
    const AsyncValue<ShopChatInvitations> invitations = ref.watch(shopChatInvitationsProvider);
    return invitations.hasValue() ? int(invitations.value().invitations.size()) : 0;
});
