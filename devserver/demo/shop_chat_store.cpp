// The shop chat as it is kept with the world: the chats of both sides, the records, the
// invitations and the photos sent.
#include "devserver/demo/shop_chat_parts.h"

#include "devserver/demo/kit.h"
#include "devserver/demo/shops.h"

#include <cmath>
#include <stdexcept>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {

namespace {

// Both steps throw: at() when the key is missing, get() when the value is null or not text. A text
// field therefore has to be present, even if it is empty.
QString chatText(const Json& j, const char* key) { return QString::fromStdString(j.at(key).get<std::string>()); }

Json chatLinkJson(const ChatLink& l) { return Json{{"type", chatU8(l.type)}, {"slot", l.slot}}; }
// The slot is read without a range check. ChatBooks::idOf answers nullopt for a slot below 0 or
// past the end of the book, so a link to a record that is gone still loads.
ChatLink chatLinkFrom(const Json& j) { return ChatLink{chatText(j, "type"), j.at("slot").get<int>()}; }

Json chatPartnerJson(const ChatPartner& p) {
    return Json{{"shop_id", p.shopId},
                {"name", chatU8(p.name)},
                {"person", chatU8(p.person)},
                {"telegram", p.telegram},
                {"user_id", p.userId}};
}
ChatPartner chatPartnerFrom(const Json& j) {
    return ChatPartner{j.at("shop_id").get<qint64>(), chatText(j, "name"), chatText(j, "person"),
                       j.at("telegram").get<bool>(), j.at("user_id").get<qint64>()};
}

// Messages go out as the Json they already are, in their stored order, oldest first. A chat
// without a proposed link writes null and keeps the key, because chatFrom looks it up with at()
// and would throw if it were absent.
Json chatJson(const DemoChat& c) {
    Json links = Json::array();
    for (const ChatLink& l : c.links) links.push_back(chatLinkJson(l));
    Json messages = Json::array();
    for (const Json& m : c.messages) messages.push_back(m);
    return Json{{"id", c.id},
                {"partner", chatPartnerJson(c.partner)},
                {"links", links},
                {"status", chatU8(c.status)},
                {"mode", chatU8(c.mode)},
                {"muted", c.muted},
                {"muted_until", c.mutedUntil},
                {"messages", messages},
                {"proposed_link", c.proposedLink ? Json(*c.proposedLink) : Json()},
                {"ledger_seen", c.ledgerSeen},
                {"shop_id", c.shopId},
                {"user_id", c.userId},
                {"two_sided", c.twoSided},
                {"seen_up_to", c.seenUpTo}};
}
// Fills a local chat, so a throw halfway hands nothing half-read to the caller. Every key is
// required: the defaults in DemoChat never stand in for a missing one, so a field added here also
// has to be written by chatJson.
DemoChat chatFrom(const Json& j) {
    DemoChat c;
    c.id = j.at("id").get<qint64>();
    c.partner = chatPartnerFrom(j.at("partner"));
    for (const Json& l : j.at("links")) c.links.append(chatLinkFrom(l));
    // The first link is the direction the chat began with, so a chat with none has no record to
    // stand for.
    if (c.links.isEmpty()) throw std::runtime_error("a chat without a direction");
    c.status = chatText(j, "status");
    c.mode = chatText(j, "mode");
    c.muted = j.at("muted").get<bool>();
    c.mutedUntil = j.at("muted_until").get<qint64>();
    for (const Json& m : j.at("messages")) {
        // The object test comes first because at() on a number or a text would throw the library's
        // own error instead of this one. An id of 12 passes, while "12" and 12.5 are refused.
        if (!m.is_object() || !m.at("id").is_number_integer()) throw std::runtime_error("a message without an id");
        c.messages.append(m);
    }
    // Null means that no second direction waits. Any other value has to be a number.
    if (!j.at("proposed_link").is_null()) c.proposedLink = j.at("proposed_link").get<qint64>();
    c.ledgerSeen = j.at("ledger_seen").get<int>();
    c.shopId = j.at("shop_id").get<qint64>();
    c.userId = j.at("user_id").get<qint64>();
    c.twoSided = j.at("two_sided").get<bool>();
    c.seenUpTo = j.at("seen_up_to").get<qint64>();
    return c;
}

// The amount is written as the DemoCents it is held in, with no decimal text between, so
// chatRecordFrom reads back the same count.
Json chatRecordJson(const ChatRecord& r) {
    return Json{{"id", r.id},
                {"chat_id", r.chatId},
                {"sender_shop_id", r.senderShopId},
                {"buyer_owes_more", r.buyerOwesMore},
                {"currency_id", r.currencyId},
                {"amount", r.amount},
                {"note", chatU8(r.note)},
                {"at", r.at},
                {"state", chatU8(r.state)},
                {"reason", chatU8(r.reason)},
                {"version", r.version},
                {"sender_ref", r.senderRef},
                {"receiver_ref", r.receiverRef}};
}
ChatRecord chatRecordFrom(const Json& j) {
    ChatRecord r;
    r.id = j.at("id").get<qint64>();
    r.chatId = j.at("chat_id").get<qint64>();
    r.senderShopId = j.at("sender_shop_id").get<qint64>();
    r.buyerOwesMore = j.at("buyer_owes_more").get<bool>();
    r.currencyId = j.at("currency_id").get<qint64>();
    r.amount = j.at("amount").get<DemoCents>();
    r.note = chatText(j, "note");
    r.at = j.at("at").get<qint64>();
    r.state = chatText(j, "state");
    r.reason = chatText(j, "reason");
    r.version = j.at("version").get<qint64>();
    r.senderRef = j.at("sender_ref").get<qint64>();
    r.receiverRef = j.at("receiver_ref").get<qint64>();
    return r;
}

}  // namespace

// Maps are written as plain arrays, since each chat and record carries the id that is its key. The
// four next ids go along so that numbering continues after a read instead of handing out an id
// already in use. The waiting replies are timers and are left out; chatStateFrom keeps those of
// the running state.
Json chatStateJson(const ShopChatState& st) {
    Json chats = Json::array(), partnerChats = Json::array(), records = Json::array(), incoming = Json::array(),
         invited = Json::array(), files = Json::object();
    for (const auto& [id, c] : st.chats) chats.push_back(chatJson(c));
    for (const auto& [id, c] : st.partnerChats) partnerChats.push_back(chatJson(c));
    for (const auto& [id, r] : st.records) records.push_back(chatRecordJson(r));
    for (const DemoChatInvitation& i : st.incoming)
        incoming.push_back(Json{{"id", i.id}, {"host", chatPartnerJson(i.host)}, {"link", chatLinkJson(i.link)}});
    for (const ChatLink& l : st.invited) invited.push_back(chatLinkJson(l));
    // Photo bytes are not valid UTF-8, which JSON text has to be, so they travel as base64 under
    // their file name.
    for (const auto& [name, bytes] : st.files) files[chatU8(name)] = bytes.toBase64().toStdString();
    return Json{{"chats", chats},
                {"partner_chats", partnerChats},
                {"records", records},
                {"incoming", incoming},
                {"invited", invited},
                {"files", files},
                {"next_message_id", st.nextMessageId},
                {"next_chat_id", st.nextChatId},
                {"next_attachment_id", st.nextAttachmentId},
                {"next_record_id", st.nextRecordId}};
}

// Reads into a fresh state and touches st only at the end, which is how a throw from any at(),
// get() or chatFrom leaves the old state whole.
void chatStateFrom(ShopChatState& st, const Json& j) {
    ShopChatState next;
    for (const Json& c : j.at("chats")) {
        DemoChat chat = chatFrom(c);
        // emplace keeps the first chat of an id, so a second one with the same id is dropped.
        // Records below are assigned instead, and there the later one stays.
        next.chats.emplace(chat.id, std::move(chat));
    }
    for (const Json& c : j.at("partner_chats")) {
        DemoChat chat = chatFrom(c);
        next.partnerChats.emplace(chat.id, std::move(chat));
    }
    for (const Json& r : j.at("records")) {
        const ChatRecord record = chatRecordFrom(r);
        next.records[record.id] = record;
    }
    for (const Json& i : j.at("incoming"))
        next.incoming.append({i.at("id").get<qint64>(), chatPartnerFrom(i.at("host")), chatLinkFrom(i.at("link"))});
    for (const Json& l : j.at("invited")) next.invited.append(chatLinkFrom(l));
    for (const auto& [name, text] : j.at("files").items())
        next.files[QString::fromStdString(name)] =
            QByteArray::fromBase64(QByteArray::fromStdString(text.get<std::string>()));
    next.nextMessageId = j.at("next_message_id").get<qint64>();
    next.nextChatId = j.at("next_chat_id").get<qint64>();
    next.nextAttachmentId = j.at("next_attachment_id").get<qint64>();
    next.nextRecordId = j.at("next_record_id").get<qint64>();
    // Moved only after the last read that can throw; done earlier, a failed read would cost st its
    // waiting timers. Moving the list hands over its nodes, so the timers themselves stay where
    // they are in memory.
    next.replies = std::move(st.replies);
    // The state object keeps its address, but its chats are new ones: a DemoChat pointer taken
    // from the maps before this must not be used afterwards.
    st = std::move(next);
}

}  // namespace devserver
