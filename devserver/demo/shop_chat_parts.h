#pragma once
// The shop chat's pieces shared by its files: the chats of both sides, the records of a chat
// between two shops kept here, and the books they read.
#include "core/time/clock.h"
#include "devserver/demo/shop_chat.h"
#include "devserver/demo/suppliers.h"
#include "devserver/demo/world.h"
#include "devserver/fake_server.h"
#include "shared/models/json.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <list>
#include <map>
#include <optional>
#include <string>

namespace devserver {

// Who a partner shop stands for in the owned shop's books: the n-th client or supplier (by id)
// of that shop, so the links survive a world read back from its file.
struct ChatLink {
    QString type;  // "client" or "supplier"
    int slot = 0;
};

struct ChatPartner {
    qint64 shopId = 0;
    QString name;
    QString person;
    bool telegram = false;
    qint64 userId = 0;  // an account of this world; 0: one the demo keeps no account of
};

struct DemoChat {
    qint64 id = 0;
    ChatPartner partner;
    QList<ChatLink> links;  // the directions, first the one the chat began with
    QString status = QStringLiteral("active");
    QString mode;  // of a two-way chat
    bool muted = false;
    qint64 mutedUntil = 0;               // seconds; 0: none
    QList<Json> messages;                // oldest first
    std::optional<qint64> proposedLink;  // a second direction waiting for our answer
    int ledgerSeen = -1;                 // entries of the linked client already shown; -1: not looked
    // Whose side of the chat this is.
    qint64 shopId = demoOwnedShopId;
    qint64 userId = demoUserId;
    // With a shop kept here: the partner's side is a chat of the same id there, and the ledger
    // cards are records both books share.
    bool twoSided = false;
    qint64 seenUpTo = 0;  // the last entry or supplier record of my book taken into the chat
};

// A record sent in a two-sided chat: in the sender's book at once, in the receiver's once it is
// confirmed there; a refusal takes it out of the sender's book again.
struct ChatRecord {
    qint64 id = 0;
    qint64 chatId = 0;
    qint64 senderShopId = 0;
    bool buyerOwesMore = true;  // the buyer: the side whose partner is its supplier
    qint64 currencyId = demoSumId;
    DemoCents amount = 0;
    QString note;
    qint64 at = 0;
    QString state = QStringLiteral("pending");  // "accepted", "rejected", "cancelled" (by its sender, before an answer)
    QString reason;
    qint64 version = 1;
    qint64 senderRef = 0;    // the entry or supplier record in the sender's book
    qint64 receiverRef = 0;  // the one written into the receiver's, once accepted
};

struct DemoChatInvitation {
    qint64 id = 0;
    ChatPartner host;
    ChatLink link;
};

struct ShopChatState {
    std::map<qint64, DemoChat> chats;         // the owned shop's
    std::map<qint64, DemoChat> partnerChats;  // the partner shop's side of its chats
    std::map<qint64, ChatRecord> records;
    qint64 nextRecordId = 1;
    QList<DemoChatInvitation> incoming;
    QList<ChatLink> invited;  // ours, waiting
    qint64 nextMessageId = 1000;
    qint64 nextChatId = 10;
    qint64 nextAttachmentId = 500;
    std::map<QString, QByteArray> files;  // the photos sent, by their file name here
    std::list<Timer> replies;
};

std::string chatU8(const QString& v);
qint64 chatNow(FakeServer& server);

// A shop's chats: the owned shop's, the partner shop's; none for any other shop.
std::map<qint64, DemoChat>* chatsOf(ShopChatState& st, qint64 shopId);
const std::map<qint64, DemoChat>* chatsOf(const ShopChatState& st, qint64 shopId);
// The partner's side of a two-sided chat; null for any other.
DemoChat* chatTwinOf(ShopChatState& st, const DemoChat& c);
QList<qint64> chatClientIds(const DemoWorld& world, qint64 shopId);
QList<qint64> chatSupplierIds(const DemoSupplierBook& book, qint64 shopId);

// One shop's books.
struct ChatBooks {
    const DemoWorld& world;
    const DemoSupplierBook& suppliers;
    qint64 shopId = demoOwnedShopId;

    QList<qint64> idsOf(const QString& type) const {
        return type == u"client" ? chatClientIds(world, shopId) : chatSupplierIds(suppliers, shopId);
    }
    std::optional<qint64> idOf(const ChatLink& link) const {
        const QList<qint64> ids = idsOf(link.type);
        if (link.slot < 0 || link.slot >= ids.size()) return std::nullopt;
        return ids[link.slot];
    }
    std::optional<ChatLink> linkOf(const QString& type, qint64 id) const {
        const QList<qint64> ids = idsOf(type);
        const qsizetype at = ids.indexOf(id);
        if (at < 0) return std::nullopt;
        return ChatLink{type, int(at)};
    }
};

Json chatAuthor(const DemoChat& chat, bool mine, const DemoWorld& world);
// A message of the chat; the caller adds what its kind carries.
Json& chatAdd(ShopChatState& st, DemoChat& chat, const DemoWorld& world, const char* kind, bool mine, qint64 at);
Json& chatService(ShopChatState& st, DemoChat& chat, const DemoWorld& world, const char* kind, qint64 at);
Json chatAnswerActions();
std::map<qint64, DemoCents> chatBookCents(const ChatBooks& books, const ChatLink& link);

// Two-sided chats (shop_chat_two_sided.cpp).
void chatMirror(const Json& m, DemoChat& to, const DemoWorld& world);
void chatShowRecords(const ShopChatState& st, DemoChat& side, const DemoWorld& world);
void chatTakeAllRecords(ShopChatState& st, const DemoWorld& world, const DemoSupplierBook& suppliers);
void chatSettleRecord(ChatRecord& r, bool accept, const QString& reason, DemoChat& receiver, DemoChat& sender,
                      DemoWorld& world, DemoSupplierBook& suppliers, qint64 now);
void seedPartnerChat(ShopChatState& st, const DemoWorld& world, const DemoSupplierBook& suppliers, qint64 now);

// What is kept with the world (shop_chat_store.cpp).
Json chatStateJson(const ShopChatState& st);
// Replaces the state whole; throws on what it cannot read, leaving the state as it was.
void chatStateFrom(ShopChatState& st, const Json& j);

}  // namespace devserver
