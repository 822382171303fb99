// The chats of two shops kept here: both sides see one conversation, and its ledger cards are
// records of both shops' books.
#include "devserver/demo/shop_chat_parts.h"

#include "devserver/demo/kit.h"
#include "devserver/demo/shops.h"

#include <cmath>
#include <stdexcept>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {

// A message of one side as the other side sees it: the same id, the other author.
void chatMirror(const Json& m, DemoChat& to, const DemoWorld& world) {
    // Working on a copy leaves the author's message untouched. A service message gets no side
    // swap, only the other side's author, and anything else specific to a side is left for the
    // caller to set.
    Json copy = m;
    copy.erase("client_id");
    copy["author"] = chatAuthor(to, false, world);
    if (!m.value("is_service", false)) {
        const bool wasMine = m.value("side", "") == "mine";
        copy["side"] = wasMine ? "theirs" : "mine";
        copy["author"] = chatAuthor(to, !wasMine, world);
        copy["read_at"] = wasMine ? Json() : m["delivered_at"];
        for (Json& a : copy["attachments"]) a["is_mine"] = !wasMine;
        if (copy.contains("reply_to") && copy["reply_to"].contains("side"))
            copy["reply_to"]["side"] = copy["reply_to"]["side"] == "mine" ? "theirs" : "mine";
    }
    to.messages.append(std::move(copy));
}

namespace {

// A record's card as one side sees it; only the receiver answers it while it waits.
void chatShowRecord(Json& m, const ChatRecord& r, const DemoChat& side, const DemoWorld& world) {
    // The record is stored once, without a point of view; each card is derived from it by
    // comparing the sender's shop with the side's shop.
    const bool mine = r.senderShopId == side.shopId;
    // A side whose link is a supplier is the one buying. With buyerOwesMore true, the buyer's card
    // is a supplier_income and the seller's card for the same record is a debt; with false they
    // are supplier_expense and repayment.
    const bool buyer = side.links.first().type == u"supplier";
    m["kind"] =
        buyer ? (r.buyerOwesMore ? "supplier_income" : "supplier_expense") : (r.buyerOwesMore ? "debt" : "repayment");
    m["side"] = mine ? "mine" : "theirs";
    m["author"] = chatAuthor(side, mine, world);
    m["amount"] = demoMoney(r.amount);
    m["currency"] = Json{{"code", demoCurrencyCode(r.currencyId)}};
    m["direction"] = Json{{"partner_role", chatU8(side.links.first().type)}};
    m["version"] = r.version;
    m["their_record_state"] = chatU8(r.state);
    m["actions"] = Json::array();
    // The same card is redrawn on later refreshes, so keys left by an earlier state must go before
    // the current state adds its own.
    for (const char* key : {"agreement", "dispute_reason", "rejected_by", "cancelled_by"}) m.erase(key);
    // A record is cancelled when its sender takes it back, so the card names the sender on both
    // sides, unlike a rejection, which names the receiver.
    if (r.state == u"cancelled") {
        m["status"] = "cancelled";
        m.erase("their_record_state");
        const Json by = chatAuthor(side, mine, world);
        m["cancelled_by"] = Json{
            {"side", mine ? "mine" : "theirs"}, {"shop_name", by["shop_name"]}, {"name", by["name"]}, {"is_me", mine}};
    }
    if (r.state == u"accepted") m["agreement"] = "agreed";
    if (r.state == u"rejected") {
        // Refused by the receiver: me when the record is the partner's.
        m["agreement"] = "disputed";
        m["dispute_reason"] = chatU8(r.reason);
        const Json by = chatAuthor(side, !mine, world);
        m["rejected_by"] = Json{
            {"side", mine ? "theirs" : "mine"}, {"shop_name", by["shop_name"]}, {"name", by["name"]}, {"is_me", !mine}};
    }
    if (r.state == u"pending" && !mine) m["actions"] = chatAnswerActions();
}

}  // namespace

// Redraws cards in place from the current records and can be repeated freely. Messages without a
// record_id, or whose record is not in the state, stay as they are.
void chatShowRecords(const ShopChatState& st, DemoChat& side, const DemoWorld& world) {
    for (Json& m : side.messages) {
        if (!m.contains("record_id")) continue;
        const auto r = st.records.find(m["record_id"].get<qint64>());
        if (r != st.records.end()) chatShowRecord(m, r->second, side, world);
    }
}

namespace {

// Whether an entry or supplier record of a side's book is a record of the chat already: the one
// it sent, or the one a confirmation wrote there.
bool chatRecordTaken(const ShopChatState& st, const DemoChat& side, qint64 ref) {
    // Both sides share one chat id, so the shop decides which reference to compare. Without the
    // receiverRef check, a confirmed record written into the receiver's book would be found there
    // as new and sent back to its sender.
    for (const auto& [id, r] : st.records)
        if (r.chatId == side.id && ((r.senderShopId == side.shopId && r.senderRef == ref) ||
                                    (r.senderShopId != side.shopId && r.receiverRef == ref)))
            return true;
    return false;
}

// What a side recorded in its book for the partner since the last look: sent in the chat, a
// card on both sides, waiting for the partner.
void chatTakeRecords(ShopChatState& st, DemoChat& side, DemoChat& twin, const DemoWorld& world,
                     const DemoSupplierBook& suppliers) {
    const ChatBooks books{world, suppliers, side.shopId};
    // No book entry behind the link means there is nothing to collect, and seenUpTo stays where it
    // was.
    const std::optional<qint64> id = books.idOf(side.links.first());
    if (!id) return;
    QList<ChatRecord> found;
    if (side.links.first().type == u"client") {
        for (qint64 e : world.ledger.entriesOf(*id)) {
            const DemoEntry* entry = world.ledger.entry(e);
            if (e <= side.seenUpTo || !entry) continue;
            // The mark moves before the cancelled and taken checks, so skipped entries are not
            // looked at again. Ids must come in ascending order: one listed after a higher id
            // would count as seen.
            side.seenUpTo = e;
            if (entry->cancelled || chatRecordTaken(st, side, e)) continue;
            found.append(
                {0, side.id, side.shopId, entry->debt, entry->currencyId, entry->amount, entry->note, entry->at});
            found.last().senderRef = e;
        }
    } else {
        // The map is ordered by id, so upper_bound starts at the first record past the mark. With
        // seenUpTo 7, record 7 is left out and 8 is the first candidate.
        for (auto it = suppliers.records.upper_bound(side.seenUpTo); it != suppliers.records.end(); ++it) {
            const DemoSupplierRecord& rec = it->second;
            if (rec.supplierId != *id) continue;
            side.seenUpTo = rec.id;
            if (rec.cancelled || chatRecordTaken(st, side, rec.id)) continue;
            // The supplier book keeps amounts as doubles while the chat uses whole cents. Rounding
            // matters: 19.99 * 100 falls just below 1999 and a plain cast would give 1998.
            found.append({0, side.id, side.shopId, rec.income, rec.currencyId,
                          DemoCents(std::llround(rec.amount * 100)), rec.description, rec.at});
            found.last().senderRef = rec.id;
        }
    }
    // Ids are given out only here, so the zero in the gathered records is a placeholder. Amounts
    // of zero or less get no card, and since the mark has already passed them they are not
    // retried.
    for (ChatRecord& r : found) {
        if (r.amount <= 0) continue;
        r.id = st.nextRecordId++;
        st.records[r.id] = r;
        // The "debt" kind is provisional; chatShowRecord replaces it with the one that fits each
        // side. The record_id and body must be set before chatMirror, which copies the card as it
        // stands at that moment.
        Json& card = chatAdd(st, side, world, "debt", true, r.at);
        card["record_id"] = r.id;
        if (!r.note.isEmpty()) card["body"] = chatU8(r.note);
        chatMirror(card, twin, world);
    }
}

// Whether the sender took a waiting record back out of its own book.
bool chatSenderCancelled(const ChatRecord& r, const DemoChat& sender, const DemoWorld& world,
                         const DemoSupplierBook& suppliers) {
    // An entry that is gone from the book counts the same as one marked cancelled.
    if (sender.links.first().type == u"client") {
        const DemoEntry* e = world.ledger.entry(r.senderRef);
        return !e || e->cancelled;
    }
    const auto it = suppliers.records.find(r.senderRef);
    return it == suppliers.records.end() || it->second.cancelled;
}

}  // namespace

void chatTakeAllRecords(ShopChatState& st, const DemoWorld& world, const DemoSupplierBook& suppliers) {
    // Withdrawals are settled first, so the redraw below already shows them. Only pending records
    // are checked: once answered, a later cancellation in the sender's book doesn't change the
    // record here.
    for (auto& [rid, r] : st.records) {
        if (r.state != u"pending") continue;
        const auto sender = st.chats.find(r.chatId);
        // The lookup by chat id yields the side held in st.chats; if that shop isn't the sender,
        // the sender is its twin. With neither found, the record is left pending.
        DemoChat* side = sender == st.chats.end()                  ? nullptr
                         : r.senderShopId == sender->second.shopId ? &sender->second
                                                                   : chatTwinOf(st, sender->second);
        if (side && chatSenderCancelled(r, *side, world, suppliers)) {
            r.state = u"cancelled"_s;
            r.version += 1;
        }
    }
    for (auto& [id, side] : st.chats)
        if (DemoChat* twin = chatTwinOf(st, side)) {
            // Both books are collected before either side is redrawn, because each collection also
            // adds mirrored cards to the other side. Chats without a twin are skipped.
            chatTakeRecords(st, side, *twin, world, suppliers);
            chatTakeRecords(st, *twin, side, world, suppliers);
            chatShowRecords(st, side, world);
            chatShowRecords(st, *twin, world);
        }
}

// The receiver's answer: a confirmed record is written into its book as well; a refused one
// leaves the sender's, so neither book keeps it.
void chatSettleRecord(ChatRecord& r, bool accept, const QString& reason, DemoChat& receiver, DemoChat& sender,
                      DemoWorld& world, DemoSupplierBook& suppliers, qint64 now) {
    // Call this once per record, while it is still pending: each acceptance adds a new row to the
    // receiver's book. The version rises on either answer.
    r.version += 1;
    if (!accept) {
        r.state = u"rejected"_s;
        r.reason = reason;
        if (sender.links.first().type == u"client") {
            // An entry already cancelled keeps its first cancelledAt. The lookup gives read-only
            // access, so the edit goes through changeClient.
            if (const DemoEntry* e = world.ledger.entry(r.senderRef); e && !e->cancelled) {
                DemoEntry& edit = world.ledger.changeClient(e->clientId).entries[e->id];
                edit.cancelled = true;
                edit.cancelledAt = now;
            }
        } else if (const auto it = suppliers.records.find(r.senderRef); it != suppliers.records.end()) {
            suppliers.cancelRecord(it->second);
        }
        return;
    }
    r.state = u"accepted"_s;
    const std::optional<qint64> id = ChatBooks{world, suppliers, receiver.shopId}.idOf(receiver.links.first());
    // When the receiver's link leads to no book entry, the record stays accepted but nothing is
    // written and receiverRef is not set.
    if (!id) return;
    const auto user = world.users.constFind(receiver.userId);
    const QString userName = user != world.users.constEnd() ? user->name : QString();
    if (receiver.links.first().type == u"client") {
        DemoEntry e;
        e.shopId = receiver.shopId;
        e.clientId = *id;
        // A receiver linked to a client is the seller, so a buyer owing more is a debt in its
        // ledger; in the supplier branch the same flag becomes income.
        e.debt = r.buyerOwesMore;
        e.currencyId = r.currencyId;
        e.amount = r.amount;
        e.note = r.note;
        e.at = now;
        e.sellerName = userName;
        // Keeping the new id is what lets chatRecordTaken recognise this entry on the next
        // collection.
        r.receiverRef = world.ledger.addEntry(e).id;
        world.ledger.changeClient(*id).clients[*id].updatedAt = now;
    } else {
        DemoSupplierRecord rec;
        rec.supplierId = *id;
        rec.income = r.buyerOwesMore;
        rec.currencyId = r.currencyId;
        // Cents go back to the supplier book's units: 1250 becomes 12.5.
        rec.amount = double(r.amount) / 100;
        rec.description = r.note;
        rec.userName = userName;
        rec.at = now;
        r.receiverRef = suppliers.addRecord(rec).id;
    }
}

// The chat of the owned shop and the second demo account's shop: its supplier there, its
// client here. Both books open on the same figure.
void seedPartnerChat(ShopChatState& st, const DemoWorld& world, const DemoSupplierBook& suppliers, qint64 now) {
    const DemoShop* owned = world.shop(demoOwnedShopId);
    const DemoShop* partner = world.shop(demoPartnerShopId);
    if (!owned || !partner || partner->createdBy == 0) return;
    // Finds the partner's client that stands for the owned shop. It stays 0 when there is none,
    // and the last match wins if there are several.
    qint64 buyer = 0;
    for (const auto& [id, c] : world.ledger.data().clients)
        if (c.shopId == partner->id && c.targetShopId == owned->id) buyer = id;
    const std::optional<ChatLink> mine =
        ChatBooks{world, suppliers, owned->id}.linkOf(u"supplier"_s, demoSupplierPartner);
    const std::optional<ChatLink> theirs = ChatBooks{world, suppliers, partner->id}.linkOf(u"client"_s, buyer);
    // Both links must resolve before anything is added to the state, so a failed seed leaves no
    // half conversation.
    if (!mine || !theirs) return;
    const auto nameOf = [&world](qint64 user) {
        const auto u = world.users.constFind(user);
        return u != world.users.constEnd() ? u->name : QString();
    };
    DemoChat a{demoPartnerChatId,
               {partner->id, partner->name, nameOf(partner->createdBy), false, partner->createdBy},
               {*mine}};
    // The two halves carry the same chat id on purpose: records store only that id, and the shop
    // tells the sides apart.
    DemoChat b{demoPartnerChatId, {owned->id, owned->name, nameOf(demoUserId), false, demoUserId}, {*theirs}};
    b.shopId = partner->id;
    b.userId = partner->createdBy;
    a.twoSided = b.twoSided = true;
    // Everything already in the supplier book counts as seen, so only records added from now on
    // become cards for this side.
    a.seenUpTo = suppliers.nextRecord - 1;
    // What the partner recorded after the opening is the chat's first record.
    const QList<qint64> entries = world.ledger.entriesOf(buyer);
    // Only the first entry is treated as the opening, so later ones are collected at the end of
    // this function. With no entries, the mark is the last id handed out.
    b.seenUpTo = entries.isEmpty() ? world.ledger.data().nextEntryId - 1 : entries.first();
    const qint64 day = 24 * 3600;
    chatMirror(chatService(st, a, world, "chat_started", now - 20 * day), b, world);
    Json rows = Json::array();
    for (const auto& [currency, owes] : chatBookCents(ChatBooks{world, suppliers, owned->id}, *mine)) {
        // The buyer's own book has the opposite sign: -15000 cents there means the buyer owes
        // 15000. Both sides get the same figure, which is why the gap is fixed at zero.
        const std::string buyerOwes = demoMoney(-owes);
        rows.push_back(Json{{"currency_code", demoCurrencyCode(currency)},
                            {"host_buyer_owes", buyerOwes},
                            {"guest_buyer_owes", buyerOwes},
                            {"gap", "0.00"},
                            {"agreed_buyer_owes", buyerOwes}});
    }
    Json& opening = chatService(st, a, world, "opening_balance", now - 20 * day + 60);
    opening["preview"] = Json{{"currencies", rows}};
    opening["direction"] = Json{{"partner_role", "supplier"}};
    chatMirror(opening, b, world);
    // chatMirror copies a service message's direction unchanged, so the partner's copy needs its
    // own role set afterwards.
    b.messages.last()["direction"] = Json{{"partner_role", "client"}};
    Json& hello = chatAdd(st, b, world, "text", true, now - 2 * day);
    hello["body"] = "Assalomu alaykum! Yangi tovar keldi, kerak bo'lsa yozing.";
    chatMirror(hello, a, world);
    Json& answer = chatAdd(st, a, world, "text", true, now - 2 * day + 900);
    answer["body"] = "Rahmat! Ertaga buyurtma beramiz.";
    chatMirror(answer, b, world);
    // Mirrored messages start unread; this marks the whole opening conversation as read. It has to
    // run before the collection below, whose cards are not meant to be covered by it.
    for (DemoChat* side : {&a, &b})
        for (Json& m : side->messages)
            if (m["read_at"].is_null()) m["read_at"] = m["delivered_at"];
    // Only the partner's side is collected, since the owned side's mark already covers its whole
    // book. This must come before the moves, which empty both local chats.
    chatTakeRecords(st, b, a, world, suppliers);
    // One id can't hold two entries in a map, so each half goes into its own.
    st.chats.emplace(a.id, std::move(a));
    st.partnerChats.emplace(b.id, std::move(b));
}

}  // namespace devserver
