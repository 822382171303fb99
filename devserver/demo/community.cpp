/*
 * Serves a demo chat room and a small member directory out of one in-memory room.
 * installDemoCommunity seeds the room, registers its kept part with the world, starts a timer and
 * adds the HTTP handlers, which share the room through a shared_ptr. The message list and the
 * unread count both filter through visibleTo, so a report or a block changes the two together. New
 * messages are appended with an id from nextId and a time from roomNow, so list order, id order
 * and time order agree. The member table is constant and stays outside the kept state.
 */
#include "devserver/demo/community.h"

#include "core/time/clock.h"
#include "devserver/demo/kept_json.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/world.h"
#include "devserver/realtime_server.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QTimeZone>

#include <map>
#include <memory>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

// One row of the fixed member table. An empty shop string means the member has no business; the
// code tests its first character, so the pointer must never be null.
struct Member {
    qint64 id;
    const char* name;
    const char* shop;
    const char* category;
};

// Built on the first call and never changed afterwards, so the pointers memberOf hands out stay
// valid for the rest of the run.
const QList<Member>& members() {
    static const QList<Member> list{{demoUserId, "Demo Egasi", "Demo do'kon", "Oziq-ovqat"},
                                    {201, "Aziz Karimov", "Aziz Market", "Oziq-ovqat"},
                                    {202, "Dilnoza Yusupova", "", "Kiyim"},
                                    {203, "Rustam Aliyev", "Rustam Qurilish", "Qurilish"},
                                    {204, "Reklama Bot", "", "Boshqa"}};
    return list;
}

// Returns null for an id outside the table. Callers either show "?" as the name or refuse the
// request.
const Member* memberOf(qint64 id) {
    for (const Member& m : members())
        if (m.id == id) return &m;
    return nullptr;
}

// A message as it is stored. The author and the quoted message are held as ids and looked up when
// the JSON is built, so hiding a message also changes how existing replies quote it.
struct RoomMessage {
    qint64 id = 0;
    qint64 authorId = 0;
    QString content;
    QDateTime at;
    std::optional<qint64> replyTo;
    // Hides the message from every user, unlike a block, which works for one reader only.
    bool hidden = false;
};
DEMO_KEPT_FIELDS(RoomMessage, id, authorId, content, at, replyTo, hidden)

// The room's messages, who read and blocked whom, and the shops' profiles: kept with the world.
struct RoomKept {
    QList<RoomMessage> messages;
    // Must stay above every id in messages. It is kept together with them, so a restored room goes
    // on numbering without reusing an id.
    qint64 nextId = 1;
    std::map<qint64, qint64> readUpTo;      // user -> last read message id
    std::map<qint64, QSet<qint64>> blocks;  // user -> blocked users
    // Keyed by the blocked user alone, so everyone who blocked the same member sees the same time.
    std::map<qint64, QDateTime> blockedAt;
    std::map<qint64, Json> profiles;  // shop -> community profile
    // How many messages the timer has written so far. Being kept, it makes the limit in
    // writeAsMember hold across a restore instead of starting again.
    int written = 0;
};
// Lists the fields of RoomKept only. The timer sits in the derived Room because a running timer is
// not state that can be written as JSON.
DEMO_KEPT_FIELDS(RoomKept, messages, nextId, readUpTo, blocks, blockedAt, profiles, written)

struct Room : RoomKept {
    Timer writer;  // a member's next message
};

// seededRoom picks from these with i % 10, so adding or removing a line means changing that number
// too.
const char* const lines[] = {
    "Assalomu alaykum, hamkasblar!",          "Kim **ulgurji** shakar sotadi? Narxi qancha?",
    "Bizda bor, _50 kg_ qop 620 000 so'm.",   "# Yangilik\nErtadan yangi mahsulotlar keladi.",
    "Yetkazib berish Chilonzorga ham bormi?", "Ha, har kuni ertalab.",
    "Rahmat, **katta** yordam bo'ldi!",       "Kassa apparatini qaysi printer bilan ulayapsizlar?",
    "Xprinter 80 mm yaxshi ishlaydi.",        "Oy oxirida hisobot qilishni unutmang.",
};

// Builds the same room on every call: ids 1 to 60, three hours apart. Message i gets id i + 1, so
// the last one (i = 59) has id 60 and falls 177 hours after the start, on 8 January at 18:00 UTC.
RoomKept seededRoom() {
    RoomKept room;
    const QDateTime start(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);
    const qint64 authors[] = {201, 202, 203, demoUserId};
    for (int i = 0; i < 60; ++i) {
        RoomMessage m;
        m.id = room.nextId++;
        m.authorId = authors[i % 4];
        m.content = QString::fromUtf8(lines[i % 10]);
        m.at = start.addSecs(qint64(i) * 3 * 3600);
        // The special cases overwrite what the cycles above chose. This one is id 21, hidden from
        // the start, and the next message quotes it to exercise a reply whose original cannot be
        // shown.
        if (i == 20) {
            m.authorId = 204;
            m.content = u"Arzon kredit! Hoziroq yozing: t.me/spam"_s;
            m.hidden = true;  // reported by others already
        }
        if (i == 21) m.replyTo = 21;  // the hidden one
        if (i == 40) {
            m.authorId = 204;
            m.content = u"**AKSIYA!!!** Faqat bugun 90% chegirma, havolaga o'ting"_s;
        }
        // Id 46 quotes id 2, a visible message far back in the room, so its excerpt is filled in.
        if (i == 45) m.replyTo = 2;
        if (i == 50) {
            m.authorId = 204;
            m.content = u"Kredit kerakmi? Pasportsiz, 5 daqiqada! Yozing: t.me/spam"_s;
        }
        room.messages.push_back(m);
    }
    // Leaves ids 56 to 60 above the read mark. Ids 56 and 60 are the demo user's own, so the
    // unread count starts at 3.
    room.readUpTo[demoUserId] = 55;
    return room;
}

Json authorJson(qint64 id) {
    const Member* m = memberOf(id);
    return Json{{"id", id}, {"name", m ? m->name : "?"}, {"avatar_url", nullptr}};
}

// Shapes one message for the list and for the reply to a send. The quoted message is searched by
// id on each call; if no message has that id, reply_to stays null.
Json messageJson(const Room& room, const RoomMessage& m) {
    Json j{{"id", m.id},
           {"content", m.content.toStdString()},
           {"created_at", m.at.toString(Qt::ISODate).toStdString()},
           {"author", authorJson(m.authorId)}};
    const Member* author = memberOf(m.authorId);
    // Becomes null both for an unknown author and for a member without a shop.
    j["shop"] = author && *author->shop ? Json{{"name", author->shop}} : Json(nullptr);
    j["reply_to"] = nullptr;
    if (m.replyTo)
        for (const RoomMessage& q : room.messages)
            if (q.id == *m.replyTo) {
                const Member* qa = memberOf(q.authorId);
                // A hidden original still yields its id and author, but its text is replaced by
                // null, so a reply cannot leak what a report removed. Otherwise the excerpt holds
                // at most 120 UTF-16 units.
                j["reply_to"] = Json{{"id", q.id},
                                     {"author_name", qa ? qa->name : "?"},
                                     {"excerpt", q.hidden ? Json(nullptr) : Json(q.content.left(120).toStdString())},
                                     {"hidden", q.hidden}};
            }
    return j;
}

const char* const chatterLines[] = {
    "Bugun bozorda narxlar qalay?",
    "Kimda **Artel** muzlatgichi bor? Mijoz so'rayapti.",
    "Yangi yil aksiyasi uchun *chegirma* qilyapsizlarmi?",
    "Omborga yangi mahsulot keldi, kimga kerak yozing.",
};

// The room's time for a new message: now, but never before the last one.
QDateTime roomNow(const Room& room, const Clock& clock) {
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(clock.nowMs(), Qt::UTC);
    // The seeded times are fixed, so the service's clock may well stand before them. With the
    // clock at noon on 8 January and the last message at 18:00:00, the new one gets 18:00:01.
    if (room.messages.isEmpty() || room.messages.last().at < now) return now;
    return room.messages.last().at.addSecs(1);
}

// A member of the room writes every 30 s and the room's event tells the open chats.
void writeAsMember(Room& room, FakeServer& server) {
    // An hour's worth: a test that moves the service's clock by days gets no flood.
    if (room.written >= 120) return;
    // The demo user is not among the authors, so each of these messages can raise that user's
    // unread count.
    const qint64 authors[] = {201, 202, 203};
    RoomMessage m;
    m.id = room.nextId++;
    m.authorId = authors[room.written % 3];
    m.content = QString::fromUtf8(chatterLines[room.written % 4]);
    m.at = roomNow(room, server.clock());
    ++room.written;
    room.messages.push_back(m);
    // The message is already in the room when the event goes out, so a client that fetches on the
    // event finds it. The event carries only the id; hiding and blocking are applied when the list
    // is read. Without a realtime server the message is still stored.
    const DemoShops* shops = DemoShops::of(server);
    if (RealtimeServer* realtime = shops ? shops->realtime() : nullptr)
        realtime->push(demoCommunityChannel, demoCommunityEvent, Json{{"message_id", m.id}});
}

// The shared filter for one reader: hidden messages drop out for everyone, blocked authors only
// for the user who blocked them.
bool visibleTo(const Room& room, const RoomMessage& m, qint64 userId) {
    return !m.hidden && !demoValueOf(room.blocks, userId).contains(m.authorId);
}

Reply ok(Json data) { return Reply::json(200, Json{{"success", true}, {"data", std::move(data)}}); }

}  // namespace

void installDemoCommunity(DemoKit& kit) {
    auto room = std::make_shared<Room>();
    static_cast<RoomKept&>(*room) = seededRoom();
    // Both hooks go through the RoomKept base, so restoring replaces the data and leaves the
    // running timer alone. The JSON is converted completely before the assignment, so a conversion
    // that throws leaves the room as it was.
    kit.world().keepPart(
        u"community_room"_s, [room] { return Json(static_cast<const RoomKept&>(*room)); },
        [room](const Json& j) { static_cast<RoomKept&>(*room) = j.get<RoomKept>(); });
    FakeServer* server = &kit.server();
    // The room owns this timer, so a callback holding a shared_ptr to the room would keep both
    // alive forever. The weak pointer lets the room go once the handlers are gone. The server is
    // held as a plain pointer and must outlive the timer.
    room->writer = server->clock().every(demoCommunityWriterMs, [weak = std::weak_ptr<Room>(room), server] {
        if (const std::shared_ptr<Room> r = weak.lock()) writeAsMember(*r, *server);
    });

    kit.signedIn("GET", u"api/mobile/community/chat/messages"_s, [room](DemoWorld&, const Request& r, qint64 userId) {
        const QString after = r.queryValue(u"after_id"_s);
        // Ids start at 1, so 0 means the whole room. Text that is not a number also converts to 0.
        const qint64 afterId = after.isEmpty() ? 0 : after.toLongLong();
        Json list = Json::array();
        for (const RoomMessage& m : room->messages)
            if (m.id > afterId && visibleTo(*room, m, userId)) list.push_back(messageJson(*room, m));
        return ok(Json{{"messages", list},
                       {"room_key", "main"},
                       {"channel", demoCommunityChannel.toStdString()},
                       {"event", demoCommunityEvent.toStdString()}});
    });
    kit.signedIn("POST", u"api/mobile/community/chat/messages"_s,
                 [room, server](DemoWorld&, const Request& r, qint64 userId) {
                     const Json body = r.json();
                     const auto content = body.is_object() ? body.find("content") : body.end();
                     // The order of the tests matters: the iterator may be read only once the body
                     // is known to be an object that has the field. The trim is just for the
                     // emptiness test; the text is stored with its spaces.
                     if (!body.is_object() || content == body.end() || !content->is_string() ||
                         QString::fromStdString(content->get<std::string>()).trimmed().isEmpty())
                         return demoInvalid(r, "content", "Введите сообщение", "Xabarni kiriting");
                     RoomMessage m;
                     m.id = room->nextId++;
                     m.authorId = userId;
                     m.content = QString::fromStdString(content->get<std::string>());
                     m.at = roomNow(*room, server->clock());
                     // The id is stored without looking it up. One that matches nothing simply
                     // gives a null reply_to in messageJson.
                     if (auto reply = body.find("reply_to_id"); reply != body.end() && reply->is_number_integer())
                         m.replyTo = reply->get<qint64>();
                     room->messages.push_back(m);
                     return ok(messageJson(*room, m));
                 });
    kit.signedIn("POST", u"api/mobile/community/chat/messages/{id}/report"_s,
                 [room](DemoWorld&, const Request& r, qint64) {
                     const qint64 id = r.params.value(u"id"_s).toLongLong();
                     const Json body = r.json();
                     // Only the reason "spam" hides the message; a report with another text is
                     // answered with hidden false and changes nothing.
                     const bool spam = body.is_object() && body.value("reason", std::string()) == "spam";
                     for (RoomMessage& m : room->messages)
                         if (m.id == id) {
                             if (spam) m.hidden = true;
                             return ok(Json{{"hidden", spam}});
                         }
                     return demoMessage(r, 404, "Сообщение не найдено", "Xabar topilmadi");
                 });
    kit.signedIn("GET", u"api/mobile/community/chat/unread"_s, [room](DemoWorld&, const Request&, qint64 userId) {
        const qint64 read = demoValueOf(room->readUpTo, userId);
        qint64 count = 0;
        // The user's own messages never count. Blocking an author lowers the number at once, as
        // the count is worked out anew on each request.
        for (const RoomMessage& m : room->messages)
            if (m.id > read && m.authorId != userId && visibleTo(*room, m, userId)) ++count;
        return ok(Json{{"count", count},
                       {"channel", demoCommunityChannel.toStdString()},
                       {"event", demoCommunityEvent.toStdString()}});
    });
    kit.signedIn("POST", u"api/mobile/community/chat/read"_s, [room](DemoWorld&, const Request& r, qint64 userId) {
        const Json body = r.json();
        // The mark only moves forward: after 58, a late request with 55 leaves it at 58. A body
        // without an integer message_id changes nothing and still succeeds.
        if (body.is_object() && body.contains("message_id") && body["message_id"].is_number_integer())
            room->readUpTo[userId] = std::max(demoValueOf(room->readUpTo, userId), body["message_id"].get<qint64>());
        return ok(Json::object());
    });
    kit.signedIn("GET", u"api/mobile/community/chat/blocks"_s, [room](DemoWorld&, const Request&, qint64 userId) {
        Json list = Json::array();
        // The entries come in the set's order, which is not the order of blocking.
        for (qint64 id : demoValueOf(room->blocks, userId)) {
            const Member* m = memberOf(id);
            list.push_back(Json{{"user_id", id},
                                {"name", m ? m->name : "?"},
                                {"avatar_url", nullptr},
                                {"blocked_at", demoValueOf(room->blockedAt, id).toString(Qt::ISODate).toStdString()}});
        }
        return ok(list);
    });
    kit.signedIn("POST", u"api/mobile/community/chat/blocks/{id}"_s,
                 [room](DemoWorld&, const Request& r, qint64 userId) {
                     const qint64 id = r.params.value(u"id"_s).toLongLong();
                     // Only members of the table can be blocked, and never oneself, since
                     // visibleTo would then hide the user's own messages.
                     if (!memberOf(id) || id == userId)
                         return demoMessage(r, 422, "Нельзя заблокировать", "Bloklab bo'lmaydi");
                     room->blocks[userId].insert(id);
                     // A fixed time rather than the clock's, so the answer is the same on every
                     // run.
                     room->blockedAt[id] = QDateTime(QDate(2026, 1, 8), QTime(12, 0), Qt::UTC);
                     return ok(Json::object());
                 });
    kit.signedIn("DELETE", u"api/mobile/community/chat/blocks/{id}"_s,
                 [room](DemoWorld&, const Request& r, qint64 userId) {
                     // Removing an id that is not in the set does nothing, so repeating the
                     // request succeeds too. The time in blockedAt stays, but the list goes by
                     // blocks and no longer shows it.
                     room->blocks[userId].remove(r.params.value(u"id"_s).toLongLong());
                     return ok(Json::object());
                 });
    kit.signedIn("GET", u"api/mobile/community/members/{id}"_s, [room](DemoWorld&, const Request& r, qint64 userId) {
        const qint64 id = r.params.value(u"id"_s).toLongLong();
        const Member* m = memberOf(id);
        if (!m) return demoMessage(r, 404, "Участник не найден", "A'zo topilmadi");
        Json businesses = Json::array();
        if (*m->shop)
            businesses.push_back(Json{{"name", m->shop},
                                      {"category", m->category},
                                      {"address", "Toshkent"},
                                      {"phone", "+998901234567"},
                                      {"description", nullptr}});
        return ok(Json{{"id", id},
                       {"name", m->name},
                       {"avatar_url", nullptr},
                       {"businesses_count", businesses.size()},
                       {"businesses", businesses},
                       {"is_blocked", demoValueOf(room->blocks, userId).contains(id)}});
    });
    kit.signedIn("GET", u"api/mobile/community/categories"_s, [](DemoWorld&, const Request&, qint64) {
        // The outer braces become a JSON array, because their elements are objects and not key and
        // value pairs.
        return ok(Json{
            {{"id", 1}, {"name", "Oziq-ovqat"}}, {{"id", 2}, {"name", "Kiyim"}}, {{"id", 3}, {"name", "Qurilish"}}});
    });
    kit.signedIn("GET", u"api/mobile/community"_s, [](DemoWorld&, const Request&, qint64) {
        Json rows = Json::array();
        // Each member with a shop is one row, and the member's id serves as both the row's id and
        // owner_id. The table gives three rows, hence the single page.
        for (const Member& m : members())
            if (*m.shop)
                rows.push_back(Json{{"id", m.id}, {"name", m.shop}, {"category", m.category}, {"owner_id", m.id}});
        return Reply::json(200, Json{{"data", rows}, {"meta", {{"current_page", 1}, {"last_page", 1}}}});
    });
    kit.inShop("GET", u"api/mobile/shops/{shopId}/community-profile"_s,
               [room](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   if (shop.role != u"OWNER" && shop.role != u"owner")
                       return demoMessage(r, 403, "Нет доступа", "Ruxsat yo'q");
                   // A shop that has saved nothing gets a default made from its own name,
                   // unpublished; this default is not stored.
                   return ok(demoValueOf(room->profiles, shop.id,
                                         Json{{"title", shop.name.toStdString()}, {"published", false}}));
               });
    kit.inShop("PUT", u"api/mobile/shops/{shopId}/community-profile"_s,
               [room](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   const Json body = r.json();
                   if (!body.is_object()) return demoInvalid(r, "title", "Неверные данные", "Noto'g'ri ma'lumot");
                   // The body replaces the earlier profile whole; fields left out of it are not
                   // carried over.
                   room->profiles[shop.id] = body;
                   return ok(body);
               });
    kit.inShop("DELETE", u"api/mobile/shops/{shopId}/community-profile"_s,
               [room](DemoWorld&, DemoShop& shop, const Request&, qint64) {
                   room->profiles.erase(shop.id);
                   return ok(Json::object());
               });
}

}  // namespace devserver
