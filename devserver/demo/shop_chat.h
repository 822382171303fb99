#pragma once
// The demo service's shop chat: partner shops of other users linked to clients and suppliers of
// the owned shop, their chats (a client's, a supplier's, a two-way one, an ended one), an
// incoming invitation, the chip's entry state per client and supplier, and a partner who answers
// a sent message a few seconds later with a realtime notice; and a chat with the second demo
// account's shop, kept on both sides, whose ledger cards are records of both shops' books. The
// chats are kept with the world.
#include <QtCore/QtGlobal>

#include <memory>

namespace devserver {

class DemoKit;
class DemoSupplierBook;

// How long a partner takes to answer, on the server's clock.
inline constexpr qint64 demoChatReplyDelayMs = 3000;

// The seeded chats' ids.
inline constexpr qint64 demoClientChatId = 1;
inline constexpr qint64 demoSupplierChatId = 2;
inline constexpr qint64 demoTwoWayChatId = 3;
inline constexpr qint64 demoEndedChatId = 4;
// The owned shop's chat with the second demo account's shop, seen from either shop.
inline constexpr qint64 demoPartnerChatId = 5;
// The incoming invitation's id, and the proposal of a second direction in the client's chat.
inline constexpr qint64 demoChatInvitationId = 1;
inline constexpr qint64 demoChatLinkId = 1;

void installDemoShopChat(DemoKit& kit, std::shared_ptr<DemoSupplierBook> suppliers);

}  // namespace devserver
