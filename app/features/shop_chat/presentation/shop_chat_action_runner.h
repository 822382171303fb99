#pragma once
// What the conversation does with a message's inline action buttons and with its menu: opening
// screens, replying, sharing private photos, confirming and running a server-defined change on
// every member of a card, copying, resending, deleting, reporting, and the info and history
// sheets. The page passes where it is (its widget, the chat, the counterparty of the mode shown);
// every step after an await goes on only while that widget lives.
//
//   ShopChatActionScope scope{.page = this, .container = &container_, .chatId = id, .counterparty = cp};
//   spawn(shopChatRunInlineAction(scope, card, action), this);      // a button under a card
//   spawn(shopChatOpenMessageMenu(scope, message), this);            // the menu button
#include "features/shop_chat/data/shop_chat_models.h"
#include "features/shop_chat/presentation/widgets/message_sheets.h"
#include "features/shop_chat/shop_chat_controller.h"
#include "features/shop_chat/shop_chat_routes.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class ProviderContainer;

struct ShopChatActionScope {
    // Sheets and toasts go over it; nothing goes on once it is gone.
    QPointer<QWidget> page;
    ProviderContainer* container = nullptr;
    qint64 chatId = 0;
    // The client or supplier record of the direction shown, for "navigate" actions.
    std::optional<ChatCounterparty> counterparty;
};

// Whether the chat takes new messages: active or not loaded yet, and the right to it kept.
bool shopChatWritable(const ShopChatThreadState& state);

// The client action the conversation adds to a message of mine with a photo private to my shop.
bool shopChatOffersSharePhotos(const ChatMessage& message);
ChatAction shopChatSharePhotosAction();
// The message's actions with "share_photos" added when it offers it (and has none yet).
QList<ChatAction> shopChatActionsWithShare(const ChatMessage& message);

// Runs one inline action of a card (a message, or a sale card with its members):
// "navigate" opens the screen it names (the counterparty's record for "client", "supplier",
// "record" or "counterparty", a path of the program as it is, else its web fallback address);
// "client" "reply" sets the reply target, "share_photos" shares the private photos; "mutate"
// asks once with the members' merged confirmation, then has the thread decide the card and
// shows what came of it.
QCoro::Task<ShopChatMutateOutcome> shopChatRunInlineAction(ShopChatActionScope scope, ChatMessage card,
                                                           ChatAction action);

// Shows the message's menu (360 wide) and carries out the chosen entry.
QCoro::Task<void> shopChatOpenMessageMenu(ShopChatActionScope scope, ChatMessage message);
// Carries out one menu entry: retry, discard, reply, copy (with a toast), info and changes
// (fetched first), delete and report (asked through the prompt first).
QCoro::Task<void> shopChatRunMenuAction(ShopChatActionScope scope, ChatMessage message, MessageMenuAction action);
