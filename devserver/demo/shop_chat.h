#pragma once
// The demo service's shop chat: partner shops of other users linked to clients and suppliers of
// the owned shop, their chats (a client's, a supplier's, a two-way one, an ended one), an
// incoming invitation, the chip's entry state per client and supplier, and a partner who answers
// a sent message a few seconds later with a realtime notice; and a chat with the second demo
// account's shop, kept on both sides, whose ledger cards are records of both shops' books. The
// chats are kept with the world.
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <functional>
#include <memory>

namespace devserver {

class DemoKit;
class DemoSupplierBook;
class DemoWorld;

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

// A record one shop sent the other in their two-sided chat, as the receiver's transaction
// confirmations show it.
struct DemoChatRecordView {
    qint64 recordId = 0;
    qint64 senderShopId = 0;
    qint64 senderUserId = 0;
    qint64 receiverShopId = 0;
    bool receiverBuys = false;  // the sender is the receiver's supplier
    qint64 counterpartyId = 0;  // in the receiver's book: the sender's supplier record or client
    bool buyerOwesMore = true;
    qint64 currencyId = 1;
    qint64 amount = 0;  // hundredths
    QString note;
    qint64 at = 0;
    QString state;  // "pending", "accepted", "rejected", "cancelled"
    QString reason;
};
// The chats' records, and the receiver's answer to one: false unless it waits. The answer is the
// one the chat's own buttons give, so the chat and the confirmations settle together.
struct DemoChatRecords {
    std::function<QList<DemoChatRecordView>(const DemoWorld&)> list;
    std::function<bool(DemoWorld&, qint64 recordId, bool accept, const QString& reason)> answer;
    // Whether the chat is one of the shop's (either side of a two-sided one): its realtime
    // channel is that shop's.
    std::function<bool(qint64 chatId, qint64 shopId)> onShop;
};

DemoChatRecords installDemoShopChat(DemoKit& kit, std::shared_ptr<DemoSupplierBook> suppliers);

}  // namespace devserver
